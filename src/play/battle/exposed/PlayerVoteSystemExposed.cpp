/*
 * Shows the room's players as a grid of pressable tiles and reports which one was pressed. Create
 * wires each button to the vote handler; OnEnable clears the previous look and fills the tiles
 * from the roster. A press does not lock the grid by itself: that is done by FadeOthers, which has
 * to be called separately, and the next OnEnable undoes it through ResetPlayerColors.
 */
#include "play/battle/exposed/PlayerVoteSystemExposed.h"

#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "engine/core/Element.h"
#include "engine/design/Theme.h"
#include "play/battle/exposed/ExposedVoter.h"
#include "setup/entry/widgets/CustomGridLayout.h"
#include "state/DataManager.h"

using namespace engine;

namespace {
constexpr double CAPTION_SIZE = design::type::caption;
constexpr double FADED_ALPHA = 0.25;

QColor WithAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}
} // namespace

PlayerVoteSystemExposed* PlayerVoteSystemExposed::Create(Element* parent, VoteHandler onVote) {
    auto* grid = CustomGridLayout::Create(parent, QStringLiteral("playerVoteSystem"), {TILE_SIZE, TILE_SIZE + CAPTION_SIZE * design::type::lineHeight + design::unit});
    grid->marginTop = grid->marginBottom = MARGIN_Y;
    Element* root = grid->GetElement();
    root->SetActive(false);
    auto* system = root->AddComponent<PlayerVoteSystemExposed>();
    system->customGridLayoutGroup = grid;
    for (int i = 0; i < TILE_COUNT; ++i) {
        auto* tile = ExposedVoter::Create(grid->Row1(), QStringLiteral("ExposedVoter%1").arg(i), TILE_SIZE, CAPTION_SIZE);
        Element* tileElement = tile->GetElement();
        // The subscription lives as long as the button: both go with the tile.
        tile->VoteButton()->OnClick.AddListener([onVote, tileElement] {
            if (onVote) onVote(tileElement);
        });
        system->_tiles.push_back(tile);
        system->listPlayerButtons.push_back(tile->VoteButton());
    }
    return system;
}

void PlayerVoteSystemExposed::OnEnable() {
    // Hides every tile first, so those beyond the current player count stay hidden, as does a slot
    // whose player is null.
    ResetPlayerColors();
    DataManager* data = DataManager::Instance;
    const int count = data ? data->GetPlayerCount() : 0;
    for (int i = 0; i < count && i < int(_tiles.size()); ++i) {
        PlayerPtr player = data->GetPlayerFromIndex(i);
        if (!player) continue;
        _tiles[i]->GetElement()->SetActive(true);
        _tiles[i]->SetPlayerDetails(player->playerName, player->playerID, player->playerProfileImageURL);
    }
    if (customGridLayoutGroup) customGridLayoutGroup->UpdateGrid();
}

void PlayerVoteSystemExposed::ResetPlayerColors() {
    for (ExposedVoter* tile : _tiles) {
        if (Button* button = tile->VoteButton()) {
            button->SetInteractable(true);
            // White is opaque, so this also undoes the 0.25 alpha left by FadeOthers.
            if (Graphic* picture = button->TargetGraphic()) picture->SetColor(Qt::white);
        }
        tile->PlayerPicture()->SetColor(Qt::white);
        tile->GetElement()->SetScale(1.0);
        tile->GetElement()->SetActive(false);
    }
}

void PlayerVoteSystemExposed::FadeOthers(Element* notThis) {
    Button* keep = nullptr;
    for (ExposedVoter* tile : _tiles) {
        if (tile->GetElement() == notThis) {
            keep = tile->VoteButton();
            continue;
        }
        // WithAlpha sets the alpha rather than multiplying it, so a second call still gives 0.25,
        // not 0.0625.
        tile->PlayerPicture()->SetColor(WithAlpha(tile->PlayerPicture()->Color(), FADED_ALPHA));
    }
    for (Button* button : listPlayerButtons) {
        // The kept button is disabled too, and merely spared the fading below. If notThis matches
        // no tile, keep stays null and all the discs fade.
        button->SetInteractable(false);
        if (button == keep) continue;
        if (Graphic* picture = button->TargetGraphic())
            picture->SetColor(WithAlpha(button->GetColors().normal, FADED_ALPHA));
    }
}
