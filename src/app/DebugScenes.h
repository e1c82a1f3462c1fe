#pragma once

#include <QString>
#include <QStringList>

class App;

// The debug --show and --popup options: put one screen and any popups up after start-up, so
// each state can be looked at in a screenshot. Not for the game's own flow.
namespace DebugScenes {

// "SplashView" ... "GameOverView", and "JoinGameView:PIN" for the PIN screen in host mode.
QStringList ViewNames();
// "info", "info-two", "info-extra", "common", "common-button", "loader", "result-arrived",
// "no-internet".
QStringList PopupNames();
bool IsKnownView(const QString& name);
bool IsKnownPopup(const QString& name);

// Answers false (with a message on standard error) for a name it does not know.
bool Show(App& app, const QString& view);
bool Raise(App& app, const QString& popup);

} // namespace DebugScenes
