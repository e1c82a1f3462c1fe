#pragma once

#include "net/protocol/SocketModels.h"
#include "state/IPictureTarget.h"
#include "state/PlayerDataClass.h"
#include "engine/render/PackedImage.h"

#include <QImage>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class IDevice;
class IShare;
} // namespace platform

#ifndef WHOVOTE_DEBUG_LOG
#define WHOVOTE_DEBUG_LOG 0
#endif

// The one in-memory store of the current room and game: own id, host, room PIN, roster, current
// question and result with the vote statistics, final awards, avatar images; and the optional
// debug log file. Nothing here is persisted. Records from the server are replaced whole, never
// edited. UI thread only.
//
// A singleton component: Instance is set when the store is built and cleared when it is
// destroyed, so every test builds a fresh one.
class DataManager {
public:
    static constexpr const char* TAG = "[DataManager]";
    static constexpr const char* LOG_FILE_NAME = "/WhovoteLogs.txt";
    static constexpr const char* SCREENSHOT_FILE_NAME = "shared img.png";
    static constexpr const char* MOCK_QUESTION_TEXT = "This is a mock question";
    static constexpr int LOG_HEADER_RULE_LENGTH = 112;
    // The most players a room holds (the screens are laid out for it): a roster from the server
    // that lists more is cut here, so a hostile or broken server cannot grow it without end.
    static constexpr int MAX_ROSTER = 12;

    using TimePoint = std::chrono::system_clock::time_point;
    using UtcClock = std::function<TimePoint()>;
    // Paints the current screen into a picture (the renderer's capture), for the share sequence.
    using ScreenCapture = std::function<QImage()>;

    // No reconnection pending.
    static constexpr TimePoint RECONNECTION_TIME_NONE = TimePoint::min();
    // When the last "reconnectionData" arrived; RECONNECTION_TIME_NONE otherwise.
    static inline TimePoint reconnectionTime = RECONNECTION_TIME_NONE;

    static inline DataManager* Instance = nullptr;

    struct Options {
        // The debug log file's switch; the shipped game has it off (build with
        // -DWHOVOTE_DEBUG_LOG=ON to turn it on).
        bool debugMode = WHOVOTE_DEBUG_LOG != 0;
        platform::IShare* share = nullptr; // for ShareLogFile; none: nothing is shared
        UtcClock utcNow;                   // default: the system clock
    };

    explicit DataManager(const platform::IDevice& device);
    DataManager(const platform::IDevice& device, Options options);
    ~DataManager();
    DataManager(const DataManager&) = delete;
    DataManager& operator=(const DataManager&) = delete;

    // --- identity and host ---
    // The device identifier with every "-" replaced by "_".
    const std::string& GetCurrentPlayerID() const { return _playerID; }
    void SetHostID(const std::string& hostID) { _hostID = hostID; }
    const std::string& GetHostID() const { return _hostID; }
    // Exact comparison with the own id; false while no host id is known.
    bool IsHost() const;
    // Whether the host's connection is down (the server said so); cleared by a new host, by
    // the host's return and when the roster is cleared.
    void SetHostAway(bool away) { _hostAway = away; }
    bool IsHostAway() const { return _hostAway; }

    // --- roster ---
    // Appends a new entry; refuses (false, logged) an id that is already in the roster.
    bool AddPlayer(const std::string& playerID, const std::string& playerName, const std::string& playerURL);
    // Removes that very entry; false when it is not in the roster.
    bool RemovePlayer(const PlayerPtr& player);
    // Empties the roster and the avatar images.
    void ClearPlayerList();
    PlayerPtr GetPlayerByID(const std::string& playerID) const;
    // None (logged) for an index outside the roster.
    PlayerPtr GetPlayerFromIndex(int playerIndex) const;
    std::vector<PlayerPtr> GetPlayerArray() const { return _listPlayers; }
    int GetPlayerCount() const { return static_cast<int>(_listPlayers.size()); }

    // --- room ---
    const std::string& GetRoomPin() const { return _roomPin; }
    void SetRoomPin(const std::string& roomPin) { _roomPin = roomPin; }

    // --- current question ---
    // Clears the current result first, then stores the question.
    void SetQuestionData(std::int32_t queNo, const std::string& queText, const std::string& startedAt,
                         const std::vector<std::string>& battlePlayers);
    // A blank text is replaced by MOCK_QUESTION_TEXT, which then stays stored.
    const std::string& GetQuestionText();
    // The number in decimal: the "queNo" text of the "answer" event.
    std::string GetQuestionNumber() const { return std::to_string(_queNo); }
    const std::string& GetQuestionStartedAt() const { return _startedAt; }
    const std::vector<std::string>& GetBattlePlayers() const { return _battleSelectedPlayers; }
    void SetTotalQuestions(std::int32_t totalQuestions) { _totalQuestions = totalQuestions; }
    std::int32_t GetTotalQuestions() const { return _totalQuestions; }

    // --- result of the current question ---
    void SetResultData(const std::string& winner, std::int32_t totalVotes, std::vector<SocketModels::Users> users);
    void ClearResultData();
    const std::vector<SocketModels::Users>& GetResultData() const { return _users; }
    const std::string& GetWinner() const { return _winner; }
    // None for an index outside the result.
    std::optional<SocketModels::Users> GetResultUserFromIndex(int index) const;
    // The first user with that id; none when absent.
    std::optional<SocketModels::Users> GetResultUserFromID(const std::string& ID) const;
    std::int32_t GetTotalVoteCasted() const { return _totalVotes; }
    // The highest voteCount; 0 for an empty result.
    std::int32_t GatMaxVoteCasted() const;
    // highest voteCount / total * 100 in 32-bit float arithmetic; 0 when the total is not above 0.
    float GetMaxVotePercentage() const;
    // voteCount / total * 100 in 32-bit float arithmetic; 0 when the total is not above 0 or the
    // player is not in the result.
    float GetUserVotePercentageFromId(const std::string& playerID) const;
    // The single top-voted user; none on a tie for the top and for an empty result.
    std::optional<SocketModels::Users> GetUserWithMaxVotes() const;
    // A percentage as players see it: cut toward zero (42.857143 -> 42), clamped to 0..100.
    static int ToDisplayPercentage(float percentage);

    // --- awards ---
    void SetCeremonyData(std::vector<SocketModels::CeremonyDataObject> cerObj) { _ceremonyDatas = std::move(cerObj); }
    const std::vector<SocketModels::CeremonyDataObject>& GetCeremonyData() const { return _ceremonyDatas; }
    // The last award with that position; none when there is none.
    std::optional<SocketModels::CeremonyDataObject> GetCeremonyDataByPosition(std::int32_t position) const;

    // --- avatar images, by player id ---
    // Adds only when the key is absent; an existing image is never replaced. Kept premultiplied
    // and packed into runs when that pays (a drawn avatar is mostly flat colour): twelve
    // decoded pictures would hold megabytes for the whole game.
    void AddPlayerPFPToDictionary(const std::string& key, const QImage& sprite);
    // Removes the entry unless the key is blank.
    void RemovePFPFromDictionary(const std::string& pfpURL);
    // Puts the stored image into the element and enables it; false (nothing changed) when the
    // key is absent or there is no element.
    bool SetPFPFromDictionary(IPictureTarget* image, const std::string& key) const;
    const engine::PackedImage* GetPFPFromDictionary(const std::string& key) const;

    // --- debug log ---
    bool IsDebugMode() const { return _isDubugMode; }
    const std::string& GetLogFilePath() const { return _pathToLogFile; }
    // One line "[date-time] :  data" when the switch is on; nothing when it is off.
    void WriteDataToLog(const std::string& data);
    // Hands the log file to the share sheet; nothing when it cannot be opened.
    void ShareLogFile();

    // --- screenshot for sharing ---
    void SetScreenCapture(ScreenCapture capture) { _screenCapture = std::move(capture); }
    // Captures the screen into an 8-bit RGB picture and writes it as PNG to "shared img.png" in
    // the cache folder, replacing any earlier file. The file's path, or none (logged).
    std::optional<std::string> SaveScreenshot();
    std::optional<std::string> SaveScreenshot(const ScreenCapture& capture);

    // Blank: empty, or only white space.
    static bool IsBlank(const std::string& text);

private:
    TimePoint Now() const;
    void WriteLogHeaderIfNeeded();

    const platform::IDevice& _device;
    std::string _playerID;
    std::string _hostID;
    bool _hostAway = false;
    std::vector<PlayerPtr> _listPlayers;
    std::map<std::string, engine::PackedImage> _dictPlayerPFPSprites;
    std::string _roomPin;
    std::string _queText;
    std::int32_t _queNo = 0;
    std::string _startedAt;
    std::vector<std::string> _battleSelectedPlayers;
    std::int32_t _totalQuestions = 0;
    std::string _winner;
    std::int32_t _totalVotes = 0;
    std::vector<SocketModels::Users> _users;
    std::vector<SocketModels::CeremonyDataObject> _ceremonyDatas;
    bool _isDubugMode = false;
    std::string _pathToLogFile;
    platform::IShare* _share = nullptr;
    UtcClock _utcNow;
    ScreenCapture _screenCapture;
};
