/*
 * Shows a tile for each room player and, on request, closes a lock over the tiles outside the
 * server's pair. Create builds the tiles once, hidden; OnEnable clears the last showing and fills
 * tiles from the player list. SelectRandomTwoPlayers then starts a routine that waits, reads the
 * pair and reports the locked tiles through the caller's list.
 */
#include "play/battle/draw/SelectRandomTwoPlayer.h"

#include "engine/components/Image.h"
#include "engine/core/Element.h"
#include "engine/core/Waits.h"
#include "engine/design/Theme.h"
#include "play/battle/draw/WhoAreSelected.h"
#include "setup/entry/widgets/CustomGridLayout.h"
#include "state/DataManager.h"

#include <algorithm>

using namespace engine;

SelectRandomTwoPlayer* SelectRandomTwoPlayer::Create(Element* parent) {
    auto* grid = CustomGridLayout::Create(parent, QStringLiteral("rectSelectTwoPlayer"),
                                          {TILE_SIZE, WhoAreSelected::TileHeight(TILE_SIZE)});
    // Three rows of a full room stay clear of the screen's bottom.
    grid->marginTop = grid->marginBottom = MARGIN_Y;
    // Opaque: the wire waits behind the grid during the draw.
    grid->rectImageBG->GetComponent<Image>()->SetColor(QColor(design::surface.rgb()));
    grid->rectImageBG->GetComponent<Image>()->SetShadow(design::Shadow());
    Element* root = grid->GetElement();
    // The root is inactive before the component is added, because OnEnable needs the grid pointer
    // set just below.
    root->SetActive(false);
    auto* select = root->AddComponent<SelectRandomTwoPlayer>();
    select->customGridLayoutGroup = grid;
    for (int i = 0; i < TILE_COUNT; ++i)
        select->_tiles.push_back(WhoAreSelected::Create(grid->Row1(), QStringLiteral("WhoAreSelected%1").arg(i), TILE_SIZE));
    return select;
}

void SelectRandomTwoPlayer::OnEnable() {
    ResetLocks();
    DataManager* data = DataManager::Instance;
    const int count = data ? data->GetPlayerCount() : 0;
    // Tile index equals player index; a missing player leaves its tile hidden, and players beyond
    // the tile count get none.
    for (int i = 0; i < count && i < int(_tiles.size()); ++i) {
        PlayerPtr player = data->GetPlayerFromIndex(i);
        if (!player) continue;
        _tiles[size_t(i)]->GetElement()->SetActive(true);
        _tiles[size_t(i)]->SetPlayerDetails(player->playerName, player->playerID, player->playerProfileImageURL);
    }
    customGridLayoutGroup->UpdateGrid();
}

void SelectRandomTwoPlayer::ResetLocks() {
    for (WhoAreSelected* tile : _tiles) {
        tile->RemoveLock();
        tile->GetElement()->SetActive(false);
    }
}

void SelectRandomTwoPlayer::SelectRandomTwoPlayers(std::vector<Element*>& out) { StartRoutine(LockSequence(&out)); }

Routine SelectRandomTwoPlayer::LockSequence(std::vector<Element*>* out) {
    // The pair is read after this wait, so one stored during it still counts.
    co_await WaitForSeconds(LOCK_WAIT);
    out->clear();
    const std::vector<std::string> pair = DataManager::Instance ? DataManager::Instance->GetBattlePlayers()
                                                                : std::vector<std::string>{};
    std::vector<WhoAreSelected*> locked;
    // With tiles a, b, c, d and the pair a, c, tiles b and d are locked. An empty pair locks every
    // tile.
    for (WhoAreSelected* tile : _tiles)
        if (std::find(pair.begin(), pair.end(), tile->GetPlayerID()) == pair.end()) locked.push_back(tile);
    for (WhoAreSelected* tile : locked) {
        tile->LockPlayer();
        out->push_back(tile->GetElement());
    }
}
