#pragma once

#include <QString>

namespace engine { class Element; }

// Parts the level and theme screens share.
namespace selectorkit {
// A round back button (icon-back on a veil disc) at the top left of `parent`.
engine::Element* MakeBackButton(engine::Element* parent, const QString& name = QStringLiteral("rectBtnBack"));
// A screen title of one term key, hung from the top of `parent` at `y`.
engine::Element* MakeTitle(engine::Element* parent, const QString& name, const char* key, double y, double height);
} // namespace selectorkit
