/*
 * Fills a fixed pool of tiles with the players who voted for one player. ShowWhoVotedToPlayer
 * stores the id and activates the element; OnEnable then joins the result's votes with the roster
 * through VotersOf, and OnDisable hides the tiles again. CountShownVoters runs the same lookup, so
 * its number matches the tiles OnEnable would fill from the same data.
 */
#include "play/battle/exposed/ExposedWhoVotedMe.h"

#include "app/core/CustomLog.h"
#include "device/Extensions.h"
#include "engine/components/Button.h"
#include "engine/core/Element.h"
#include "engine/design/Theme.h"
#include "play/battle/exposed/ExposedVoter.h"
#include "setup/entry/widgets/CustomGridLayout.h"
#include "state/DataManager.h"

using namespace engine;

namespace {
constexpr double CAPTION_SIZE = 30;
constexpr const char* TAG = "[ExposedWhoVotedMe] ";
constexpr double MARGIN = 24;
} // namespace

ExposedWhoVotedMe* ExposedWhoVotedMe::Create(Element* parent) {
    auto* grid = CustomGridLayout::Create(parent, QStringLiteral("exposedWhoVotedMe"), {TILE_SIZE, TILE_SIZE + CAPTION_SIZE * design::type::lineHeight + design::unit});
    grid->marginLeft = grid->marginRight = grid->marginTop = grid->marginBottom = MARGIN;
    grid->maxColumns = COLUMNS;
    Element* root = grid->GetElement();
    root->SetActive(false);
    auto* panel = root->AddComponent<ExposedWhoVotedMe>();
    panel->customGridLayoutGroup = grid;
    for (int i = 0; i < TILE_COUNT; ++i) {
        auto* tile = ExposedVoter::Create(grid->Row1(), QStringLiteral("ExposedVoter%1").arg(i), TILE_SIZE, CAPTION_SIZE);
        // Pictures only: nothing to press here.
        tile->VoteButton()->SetInteractable(false);
        panel->_tiles.push_back(tile);
    }
    return panel;
}

void ExposedWhoVotedMe::ShowWhoVotedToPlayer(const std::string& playerID) {
    // The id must be stored before activation, because OnEnable reads it to choose the voters.
    _playerID = playerID;
    GetElement()->SetActive(true);
}

void ExposedWhoVotedMe::ResetAllVoters() {
    for (ExposedVoter* tile : _tiles) tile->GetElement()->SetActive(false);
}

std::vector<PlayerPtr> ExposedWhoVotedMe::VotersOf(const std::string& playerID, bool log) const {
    std::vector<PlayerPtr> out;
    DataManager* data = DataManager::Instance;
    if (!data || Extensions::IsNullOrEmpty(playerID)) return out;
    const auto entry = data->GetResultUserFromID(playerID);
    if (!entry) return out;
    // A negative count is treated as zero votes.
    const int voteCount = std::max(0, entry->voteCount);
    // Three limits hold: the reported count, the votes really listed and the tiles available. The
    // last is tested on out.size(), so a voter missing from the roster uses up no tile: with three
    // votes and the second voter gone, the first and third fill tiles 0 and 1.
    for (int i = 0; i < voteCount && i < int(entry->votes.size()) && out.size() < _tiles.size(); ++i) {
        const std::string& voterID = entry->votes[size_t(i)].userId;
        PlayerPtr voter = data->GetPlayerByID(voterID);
        // A voter who is no longer in the roster has no picture to show.
        if (!voter) {
            if (log) CustomLog::LogWarning(TAG, "voter " + voterID + " is not in the roster");
            continue;
        }
        out.push_back(std::move(voter));
    }
    return out;
}

int ExposedWhoVotedMe::CountShownVoters(const std::string& playerID) const {
    // Logging is off, so counting does not repeat the warnings OnEnable gives.
    return int(VotersOf(playerID, false).size());
}

void ExposedWhoVotedMe::OnEnable() {
    ResetAllVoters();
    const std::vector<PlayerPtr> voters = VotersOf(_playerID, true);
    for (size_t i = 0; i < voters.size(); ++i) {
        // VotersOf returns at most _tiles.size() players, so the index stays in range.
        ExposedVoter* tile = _tiles[i];
        tile->GetElement()->SetActive(true);
        tile->SetPlayerDetails(voters[i]->playerName, voters[i]->playerID, voters[i]->playerProfileImageURL);
    }
    Relayout();
}

void ExposedWhoVotedMe::OnDisable() {
    ResetAllVoters();
    Relayout();
}

void ExposedWhoVotedMe::Relayout() {
    if (customGridLayoutGroup) customGridLayoutGroup->UpdateGrid();
}
