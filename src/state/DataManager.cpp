/*
 * Keeps what this phone knows about its room: the roster, the current question, its vote result
 * and the players' pictures; it also writes the debug log and the screenshot file. The constructor
 * makes the object reachable through Instance and derives the player id from the device.
 * SetQuestionData discards the previous result, so a result has to be set after its question.
 * Lookups report a missing entry as null, nullopt or zero instead of failing, and callers have to
 * test for that.
 */
#include "state/DataManager.h"

#include "app/core/CustomLog.h"
#include "platform/IDevice.h"
#include "platform/IShare.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <cmath>

DataManager::DataManager(const platform::IDevice& device) : DataManager(device, Options{}) {}

DataManager::DataManager(const platform::IDevice& device, Options options)
    : _device(device), _isDubugMode(options.debugMode), _share(options.share), _utcNow(std::move(options.utcNow)) {
    Instance = this;
    reconnectionTime = RECONNECTION_TIME_NONE;
    _playerID = device.DeviceUniqueIdentifier();
    // An identifier "ab-12" becomes the player id "ab_12". The log header and the share text use
    // the device's identifier unchanged, so the two can differ.
    std::replace(_playerID.begin(), _playerID.end(), '-', '_');
    _pathToLogFile = device.PersistentDataPath() + LOG_FILE_NAME;
    // Needs _pathToLogFile, the debug flag and the clock, so it comes last.
    WriteLogHeaderIfNeeded();
}

DataManager::~DataManager() {
    // If a newer DataManager has taken over Instance, destroying the older one must leave that
    // pointer alone.
    if (Instance == this) Instance = nullptr;
}

bool DataManager::IsBlank(const std::string& text) {
    return QString::fromStdString(text).trimmed().isEmpty();
}

DataManager::TimePoint DataManager::Now() const {
    return _utcNow ? _utcNow() : std::chrono::system_clock::now();
}

// ---------------------------------------------------------------------------------------------
// Identity, roster

bool DataManager::IsHost() const { return !_hostID.empty() && _hostID == _playerID; }

// Returns false and leaves the roster as it was for a known id or a full room. The id is tested
// first, so a known player in a full room is reported as a duplicate.
bool DataManager::AddPlayer(const std::string& playerID, const std::string& playerName, const std::string& playerURL) {
    // Every caller tests GetPlayerByID first; refusing here too keeps a late duplicate event
    // from ever doubling a player in the lobby.
    if (GetPlayerByID(playerID)) {
        CustomLog::LogWarning(TAG, "AddPlayer: " + playerID + " is already in the roster");
        return false;
    }
    if (static_cast<int>(_listPlayers.size()) >= MAX_ROSTER) {
        CustomLog::LogWarning(TAG, "AddPlayer: the roster is full (" + std::to_string(MAX_ROSTER) + "); " + playerID + " left out");
        return false;
    }
    _listPlayers.push_back(std::make_shared<const PlayerDataClass>(playerID, playerName, playerURL));
    return true;
}

// Compares pointers, not ids: pass the pointer GetPlayerByID or GetPlayerFromIndex returned, since
// another object with the same id is not found. The player's picture stays in the dictionary.
bool DataManager::RemovePlayer(const PlayerPtr& player) {
    const auto it = std::find(_listPlayers.begin(), _listPlayers.end(), player);
    if (!player || it == _listPlayers.end()) return false;
    _listPlayers.erase(it);
    return true;
}

// Also drops the pictures and the host-away flag, which belong to the same room; question and
// result are left as they are.
void DataManager::ClearPlayerList() {
    _listPlayers.clear();
    _dictPlayerPFPSprites.clear();
    _hostAway = false;
}

// The result shares ownership of the entry, so it stays usable after the player has been removed
// from the roster.
PlayerPtr DataManager::GetPlayerByID(const std::string& playerID) const {
    for (const auto& p : _listPlayers)
        if (p->playerID == playerID) return p;
    return nullptr;
}

PlayerPtr DataManager::GetPlayerFromIndex(int playerIndex) const {
    if (playerIndex < 0 || playerIndex >= GetPlayerCount()) {
        CustomLog::LogError(TAG, "GetPlayerFromIndex: index " + std::to_string(playerIndex) + " outside a roster of " +
                                     std::to_string(GetPlayerCount()));
        return nullptr;
    }
    return _listPlayers[static_cast<std::size_t>(playerIndex)];
}

// ---------------------------------------------------------------------------------------------
// Question and result

void DataManager::SetQuestionData(std::int32_t queNo, const std::string& queText, const std::string& startedAt,
                                  const std::vector<std::string>& battlePlayers) {
    // Clears winner, votes and users first, so the old result cannot be read together with the new
    // question.
    ClearResultData();
    _queNo = queNo;
    _queText = queText;
    _startedAt = startedAt;
    _battleSelectedPlayers = battlePlayers;
}

// Not const, because a blank text (empty or only whitespace) is overwritten with the mock
// question, and later calls return that too. The reference is to the member itself, so its content
// changes with the next SetQuestionData.
const std::string& DataManager::GetQuestionText() {
    if (IsBlank(_queText)) _queText = MOCK_QUESTION_TEXT;
    return _queText;
}

// The total is stored as given, not summed from the users; the percentages below divide by it.
void DataManager::SetResultData(const std::string& winner, std::int32_t totalVotes, std::vector<SocketModels::Users> users) {
    _winner = winner;
    _totalVotes = totalVotes;
    _users = std::move(users);
}

void DataManager::ClearResultData() {
    _winner.clear();
    _users.clear();
    _totalVotes = 0;
}

std::optional<SocketModels::Users> DataManager::GetResultUserFromIndex(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _users.size()) return std::nullopt;
    return _users[static_cast<std::size_t>(index)];
}

std::optional<SocketModels::Users> DataManager::GetResultUserFromID(const std::string& ID) const {
    for (const auto& u : _users)
        if (u.id == ID) return u;
    return std::nullopt;
}

std::int32_t DataManager::GatMaxVoteCasted() const {
    if (_users.empty()) return 0;
    std::int32_t m = _users.front().voteCount;
    for (const auto& u : _users) m = std::max(m, u.voteCount);
    return m;
}

namespace {
// count / total * 100 in single precision, division first, as every phone of a room computes it.
float Percentage(std::int32_t count, std::int32_t total) {
    if (total <= 0) return 0.0f; // no votes cast (or a nonsense total): 0, never a division by zero
    // Both counts are converted before dividing, since an integer division would turn 1 of 3 into
    // 0; this way it gives about 0.333 and then 33.3.
    const float share = static_cast<float>(count) / static_cast<float>(total);
    return share * 100.0f;
}
} // namespace

float DataManager::GetMaxVotePercentage() const {
    if (_users.empty()) return 0.0f;
    return Percentage(GatMaxVoteCasted(), _totalVotes);
}

float DataManager::GetUserVotePercentageFromId(const std::string& playerID) const {
    const auto user = GetResultUserFromID(playerID);
    if (!user) return 0.0f;
    return Percentage(user->voteCount, _totalVotes);
}

// Only a sole leader is returned. Votes of 3, 2, 1 give the first user; 3, 3, 1 match the maximum
// twice and give nullopt, as do two users with 0 votes each and an empty result.
std::optional<SocketModels::Users> DataManager::GetUserWithMaxVotes() const {
    std::int32_t m = -1;
    for (const auto& u : _users) m = std::max(m, u.voteCount);
    const SocketModels::Users* top = nullptr;
    int matches = 0;
    for (const auto& u : _users) {
        if (u.voteCount == m) {
            ++matches;
            top = &u;
        }
    }
    if (matches != 1) return std::nullopt;
    return *top;
}

// Rounds down, so 66.67 shows as 66, 0.9 as 0 and 99.9 as 99; 100 appears only when it is really
// reached. Shown shares may therefore add up to less than 100: three equal ones give 33 each, 99
// in all.
int DataManager::ToDisplayPercentage(float percentage) {
    if (!(percentage > 0.0f)) return 0; // also NaN
    if (percentage >= 100.0f) return 100;
    return static_cast<int>(percentage); // cuts toward zero
}

// The scan does not stop at the first match, so if several awards have the same position the last
// one is returned.
std::optional<SocketModels::CeremonyDataObject> DataManager::GetCeremonyDataByPosition(std::int32_t position) const {
    const SocketModels::CeremonyDataObject* found = nullptr;
    for (const auto& award : _ceremonyDatas)
        if (award.position == position) found = &award;
    if (!found) return std::nullopt;
    return *found;
}

// ---------------------------------------------------------------------------------------------
// Avatar images

void DataManager::AddPlayerPFPToDictionary(const std::string& key, const QImage& sprite) {
    // The first picture stored for a key stays, and a repeated call skips the conversion and
    // packing. To replace a picture, call RemovePFPFromDictionary first.
    if (_dictPlayerPFPSprites.count(key)) return;
    _dictPlayerPFPSprites.emplace(key, engine::PackedImage::Pack(sprite.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
}

void DataManager::RemovePFPFromDictionary(const std::string& pfpURL) {
    if (IsBlank(pfpURL)) return;
    _dictPlayerPFPSprites.erase(pfpURL);
}

// On false the target is untouched, so the caller can keep its placeholder. The picture is set
// before the target is enabled.
bool DataManager::SetPFPFromDictionary(IPictureTarget* image, const std::string& key) const {
    const engine::PackedImage* stored = GetPFPFromDictionary(key);
    if (!image || !stored) return false;
    image->SetPicture(*stored);
    image->SetEnabled(true);
    return true;
}

// Points into the dictionary itself: do not keep it beyond RemovePFPFromDictionary for that key or
// ClearPlayerList.
const engine::PackedImage* DataManager::GetPFPFromDictionary(const std::string& key) const {
    const auto it = _dictPlayerPFPSprites.find(key);
    return it == _dictPlayerPFPSprites.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------------------------
// Debug log

void DataManager::WriteLogHeaderIfNeeded() {
    // An existing file already has its header, so later runs append below it. Outside debug mode
    // WriteDataToLog returns early and no file is created.
    if (QFile::exists(QString::fromStdString(_pathToLogFile))) return;
    WriteDataToLog("This is log from Device: " + _device.DeviceUniqueIdentifier() +
                   " and Operating System: " + _device.OperatingSystem() + "\n" +
                   std::string(LOG_HEADER_RULE_LENGTH, '-'));
}

void DataManager::WriteDataToLog(const std::string& data) {
    if (!_isDubugMode) return;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Now().time_since_epoch()).count();
    // The stamp is in UTC, so logs from phones in different time zones can be compared line by
    // line.
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), Qt::UTC).toString("yyyy-MM-dd HH:mm:ss");
    const std::string line = "[" + stamp.toStdString() + "] :  " + data + "\n";
    // Appended and closed line by line (QSaveFile would rewrite the whole file for every line), so
    // a crash loses at most the line being written.
    QFile file(QString::fromStdString(_pathToLogFile));
    // Has to be asked before open, which creates the file; the answer decides whether the
    // owner-only permissions are set below.
    const bool fresh = !file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        CustomLog::LogWarning(TAG, "debug log not writable: " + _pathToLogFile);
        return;
    }
    if (fresh) file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(line.data(), static_cast<qint64>(line.size()));
    file.close();
}

void DataManager::ShareLogFile() {
    QFile file(QString::fromStdString(_pathToLogFile));
    // Opened only to find out whether the log exists and can be read; the share request carries
    // its path, not its content.
    if (!file.open(QIODevice::ReadOnly)) {
        CustomLog::LogWarning(TAG, "no log file to share");
        return;
    }
    file.close();
    if (!_share) {
        CustomLog::LogWarning(TAG, "no share sheet to hand the log file to");
        return;
    }
    platform::ShareRequest request;
    request.files.push_back(_pathToLogFile);
    request.subject = "Share Log File";
    _device.WaitKept();
    request.text = "Log file from device " + _device.DeviceUniqueIdentifier();
    // The callback captures nothing, so it does not depend on this object still existing when the
    // share ends.
    _share->Share(request, [](platform::ShareResult result) {
        CustomLog::Log(TAG, std::string("log file share ") + platform::ToString(result));
    });
}

// ---------------------------------------------------------------------------------------------
// Screenshot

std::optional<std::string> DataManager::SaveScreenshot() { return SaveScreenshot(_screenCapture); }

// Gives the path of the written PNG, or nullopt after logging which step failed. The file name is
// fixed, so a new screenshot replaces the previous one.
std::optional<std::string> DataManager::SaveScreenshot(const ScreenCapture& capture) {
    if (!capture) {
        CustomLog::LogError(TAG, "screenshot: no screen capture set");
        return std::nullopt;
    }
    const QImage shot = capture();
    if (shot.isNull()) {
        CustomLog::LogError(TAG, "screenshot: the capture gave no picture");
        return std::nullopt;
    }
    const std::string path = _device.TemporaryCachePath() + "/" + SCREENSHOT_FILE_NAME;
    // Written whole or not at all: a share never picks up half a file.
    QSaveFile file(QString::fromStdString(path));
    // The steps run left to right and stop at the first failure. Without a successful commit,
    // QSaveFile discards its temporary file and an earlier screenshot at this path stays as it
    // was. RGB888 has no alpha channel, so the PNG is opaque.
    if (!file.open(QIODevice::WriteOnly) || !shot.convertToFormat(QImage::Format_RGB888).save(&file, "PNG") ||
        !file.commit()) {
        CustomLog::LogError(TAG, "screenshot: could not write " + path);
        return std::nullopt;
    }
    // The profile's files are the player's alone.
    QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner | QFile::WriteOwner);
    return path;
}
