/*
 * Keeps a fixed pool of vote pills and shows as many as the roster needs. Build makes the
 * containers and pills once; each enable resets them, fills in the players, lays the pills out and
 * subscribes to the presses, and disable drops those subscriptions so that the next enable does
 * not double them. A press goes from the container's button to onVoteButton with the container as
 * argument, and PillOf turns that container back into its pill.
 */
#include "play/anonymous/PlayerVoteSystemAnonymous.h"

#include "app/core/CustomLog.h"
#include "engine/Engine.h"
#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "play/anonymous/AnonymousLook.h"
#include "setup/entry/widgets/PlayerPillData.h"
#include "state/DataManager.h"

#include <algorithm>
#include <cmath>

using namespace engine;
using anonymouslook::MAX_PLAYERS;

PlayerVoteSystemAnonymous* PlayerVoteSystemAnonymous::Create(Element* panel) {
    auto* system = panel->AddComponent<PlayerVoteSystemAnonymous>();
    system->Build();
    return system;
}

void PlayerVoteSystemAnonymous::Build() {
    Element* panel = GetElement();
    for (int i = 0; i < MAX_PLAYERS; ++i) {
        Element* container = panel->AddChild(QStringLiteral("rectPlayerProfileContainer%1").arg(i));
        container->SetAnchors({0.5, 1}, {0.5, 1});
        container->SetPivot({0.5, 0.5});
        container->SetSizeDelta({PlayerPillData::WIDTH, PlayerPillData::HEIGHT});
        container->AddComponent<Button>();
        PlayerPillData* pill = PlayerPillData::Create(container, QStringLiteral("btnVote%1").arg(i));
        // The press lands on the pill; the container's button takes it.
        auto* hit = pill->GetElement()->AddComponent<Image>();
        hit->SetColor(QColor(0, 0, 0, 0));
        hit->SetShape(ImageShape::Pill);
        pill->GetElement()->SetActive(false);
        // The two lists grow together: index i in one belongs to index i in the other, which
        // OnEnable, PillOf and Layout rely on.
        listPlayerProfileContainer.push_back(container);
        listPlayerPills.push_back(pill);
    }
}

void PlayerVoteSystemAnonymous::OnEnable() {
    // Hides the pills of the last showing first, so a smaller roster leaves none of them behind.
    ResetVoteSystem();
    DataManager* data = DataManager::Instance;
    const int count = data ? data->GetPlayerCount() : 0;
    if (count > MAX_PLAYERS)
        CustomLog::LogWarning("[Anonymous] ", "Room of " + std::to_string(count) + " players; the vote panel shows " +
                                                  std::to_string(MAX_PLAYERS));
    const int shown = std::min(count, MAX_PLAYERS);
    for (int i = 0; i < shown; ++i) {
        PlayerPtr player = data->GetPlayerFromIndex(i);
        // The pill of a missing player stays hidden but keeps its place, since Layout counts it in
        // `shown`.
        if (!player) continue;
        listPlayerPills[i]->GetElement()->SetActive(true);
        listPlayerPills[i]->SetPlayerDetails(player->playerName, player->playerID, player->playerProfileImageURL);
    }
    Layout(shown);
    for (Element* container : listPlayerProfileContainer) {
        Element* button = container;
        // onVoteButton is looked up at the press, so it may be set or changed after the panel is
        // enabled.
        _subscriptions += container->GetComponent<Button>()->OnClick.Subscribe([this, button] {
            if (onVoteButton) onVoteButton(button);
        });
    }
}

void PlayerVoteSystemAnonymous::OnDisable() { _subscriptions.Clear(); }

void PlayerVoteSystemAnonymous::ResetVoteSystem() {
    for (Element* container : listPlayerProfileContainer) container->SetScale(1);
    Engine* engine = GetEngine();
    for (PlayerPillData* pill : listPlayerPills) {
        Element* e = pill->GetElement();
        e->SetActive(false);
        if (engine) {
            // A tilt still running would turn the pill again after the reset, so it is stopped
            // before the rotation goes back to 0.
            engine->TweenManager().Kill(e);
            engine->TweenManager().Rotate(e, 0, 0);
        }
        e->SetRotationZ(0);
    }
}

void PlayerVoteSystemAnonymous::TiltAll(Sequence& sequence) {
    Engine* engine = GetEngine();
    if (!engine) return;
    for (size_t i = 0; i < listPlayerPills.size(); ++i) {
        Element* e = listPlayerPills[i]->GetElement();
        const double to = i % 2 == 0 ? TILT_EVEN : TILT_ODD;
        // Joined tweens run side by side, so the pills tilt together; hidden ones are included.
        sequence.Join(engine->TweenManager()
                          .Rotate(e, to, tweenDuration, RotateMode::Fast)
                          .SetEase(Ease::OutElastic));
    }
}

PlayerPillData* PlayerVoteSystemAnonymous::PillOf(const Element* objVoteButton) const {
    for (size_t i = 0; i < listPlayerProfileContainer.size(); ++i)
        if (listPlayerProfileContainer[i] == objVoteButton) return listPlayerPills[i];
    return nullptr;
}

// One column of pills up to ONE_COLUMN_MAX players, two beyond, scaled to fit the panel.
void PlayerVoteSystemAnonymous::Layout(int count) {
    // An empty room would give 0 rows and a division by zero in the height fit.
    if (count <= 0) return;
    const double panelW = GetElement()->Width();
    const double panelH = GetElement()->Height();
    const double gap = anonymouslook::PILL_GAP;
    const int columns = count > anonymouslook::ONE_COLUMN_MAX ? 2 : 1;
    // Rounds up: 7 players in two columns make (7 + 1) / 2 = 4 rows, the last with one pill.
    const int rows = (count + columns - 1) / columns;
    const double columnW = (panelW - (columns - 1) * gap) / columns;
    double scale = std::min(1.0, columnW / PlayerPillData::WIDTH);
    scale = std::min(scale, (panelH - (rows - 1) * gap) / (rows * PlayerPillData::HEIGHT));
    // The floor wins over the fit: a panel that would need a smaller scale gets a block larger
    // than itself.
    scale = std::max(scale, 0.3);
    const double w = PlayerPillData::WIDTH * scale, h = PlayerPillData::HEIGHT * scale;
    const double blockH = rows * h + (rows - 1) * gap;
    const double top = -(panelH - blockH) / 2; // the block sits in the middle of the panel
    for (int i = 0; i < int(listPlayerProfileContainer.size()); ++i) {
        Element* container = listPlayerProfileContainer[i];
        const int row = columns == 1 ? i : i / 2;
        const int column = columns == 1 ? 0 : i % 2;
        const double x = columns == 1 ? 0 : (column == 0 ? -(w + gap) / 2 : (w + gap) / 2);
        container->SetSizeDelta({w, h});
        // Positions are pill centres measured down from the panel's top edge. With a panel of 1000
        // and a block of 600, `top` is -200 and the first row's centre lies h / 2 below that.
        container->SetAnchoredPosition({x, top - row * (h + gap) - h / 2});
        Element* pill = listPlayerPills[i]->GetElement();
        pill->SetScale(scale);
    }
}
