#pragma once

#include "engine/core/Behaviour.h"
#include "state/GameState.h"

#include <QString>
#include <optional>

namespace engine { class Element; }

// A screen that is not built yet: a root named after the real view's class, in the design
// system's look, doing what the real view does to the shared state when it becomes visible
// (the game phase and its request for the language button). Navigation is complete with it;
// the real view replaces it in App.
class PlaceholderScreen : public engine::Behaviour {
public:
    // What the real view asks of the language button when it becomes visible.
    enum class LanguageRequest { Leave, VisibleAnimated, Visible, Hidden };

    struct Look {
        QString className;     // the root's name: "LobbyView"
        QString role;          // one line under the name: "Lobby"
        const char* icon = "ui/icon-star";
        std::optional<GameState> gameState; // none: left as it is
        LanguageRequest language = LanguageRequest::Leave;
        int colorIndex = 0;    // design::Bar(index) for the icon disc
    };

    // Builds the screen under `canvas`, hidden.
    static PlaceholderScreen* Create(engine::Element* canvas, const Look& look);

    const Look& GetLook() const { return _look; }
    // Times the screen became visible (each show runs its set-up again).
    int EnableCount() const { return _enableCount; }

protected:
    template <class T>
    static T* CreateAs(engine::Element* canvas, const Look& look) {
        engine::Element* root = canvas->AddChild(look.className);
        root->Stretch();
        root->SetActive(false);
        auto* view = root->AddComponent<T>();
        view->_look = look;
        view->Build();
        return view;
    }
    virtual void Build();
    void OnEnable() override;
    void OnDisable() override;

    engine::Element* _rectCard = nullptr;
    engine::Element* _txtDetail = nullptr;

private:
    Look _look;
    int _enableCount = 0;
    engine::Element* _imgIconDisc = nullptr;
};
