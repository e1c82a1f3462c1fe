#pragma once

#include "automation/ElementQuery.h"
#include "automation/IAppProbe.h"
#include "automation/IPickAnswers.h"
#include "automation/Request.h"
#include "engine/core/Routine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine { class Engine; }
namespace platform {
class ILocalization;
class IPermissions;
class IPreferences;
class IReachability;
} // namespace platform

namespace automation {

struct DriverServices {
    engine::Engine* engine = nullptr;               // required
    IAppProbe* probe = nullptr;                     // state, wait {view}, wait {popup}
    platform::IReachability* reachability = nullptr; // network
    platform::IPermissions* permissions = nullptr;   // permission
    platform::IPreferences* preferences = nullptr;   // prefs
    platform::ILocalization* localization = nullptr; // wait {popup} also matches a term key
    IPickAnswers* picks = nullptr;                   // pick
    // Ends the process with this status once the answer is out.
    std::function<void(int status)> quit;
};

// The automation protocol: one JSON request per line in, one JSON answer per line out. Requests
// run one after another in the order they came; a wait holds the ones behind it until it is
// answered. Every input problem is answered with ok:false and a sentence; nothing a request
// holds can stop the client.
class AutomationDriver {
public:
    using Writer = std::function<void(const std::string& line)>;

    // Requests that may wait behind a running wait; more are refused at once.
    static constexpr size_t MAX_QUEUED = 10000;
    static constexpr double MAX_WAIT_SECONDS = 3600;
    // A drag without a duration takes about as long as a quick swipe.
    static constexpr double DEFAULT_DRAG_SECONDS = 0.3;
    static constexpr double MAX_DRAG_SECONDS = 60;

    AutomationDriver(DriverServices services, Writer writer);
    ~AutomationDriver();
    AutomationDriver(const AutomationDriver&) = delete;
    AutomationDriver& operator=(const AutomationDriver&) = delete;

    // One line as read (without its newline).
    void Submit(std::string line);
    // The reader dropped a line that was too long.
    void SubmitOverlong();
    // No more input: the requests already here are answered, then the client quits (status 0).
    void EndOfInput();

    // The commands, for the README and the "help" answer.
    static std::vector<std::string> CommandNames();

private:
    struct Queued {
        std::string line;
        bool overlong = false;
    };
    struct PendingWait {
        nlohmann::json id;
        std::string what;
        std::function<bool()> test;
        double timeout = 0;
        QElapsedTimer started;
    };
    // A drag spread over the frames of its duration; answered when the pointer is released.
    struct PendingDrag {
        nlohmann::json id;
        QPointF from, to;
        double duration = 0;
        double startTime = 0;
        nlohmann::json hit;
    };
    // The outcome of a command that answers at once.
    struct Outcome {
        bool ok = true;
        nlohmann::json result;
        std::string error;
        static Outcome Ok(nlohmann::json r) { return {true, std::move(r), {}}; }
        static Outcome Fail(std::string e) { return {false, nullptr, std::move(e)}; }
    };

    void Pump();
    void Run(const Request& request);
    void Write(const std::string& line);
    void Finish(const nlohmann::json& id, Outcome outcome);

    Outcome State();
    Outcome FindCmd(Fields& f);
    Outcome TreeCmd(Fields& f);
    Outcome Click(Fields& f);
    Outcome Tap(Fields& f);
    Outcome Type(Fields& f);
    Outcome Key(Fields& f);
    Outcome TypeIntoFocused(const std::string& text);
    Outcome Screenshot(Fields& f);
    // Starts a drag; answers (and returns true) at once when it fails or has no duration.
    bool StartDrag(const Request& r, Fields& f);
    void StepDrag();
    Outcome Network(const Request& r, Fields& f);
    Outcome Pick(Fields& f);
    Outcome Permission(Fields& f);
    Outcome Prefs();
    Outcome Stats(Fields& f);
    // Starts a wait; answers (and returns true) at once when it fails to start or already holds.
    bool StartWait(const Request& r, Fields& f);
    void CheckWait(bool deadlineTimer);
    engine::Routine PollFrames();

    DriverServices _s;
    Writer _writer;
    ElementQuery _query;
    std::deque<Queued> _queue;
    std::optional<PendingWait> _wait;
    std::optional<PendingDrag> _drag;
    bool _running = false; // Pump is on the stack
    bool _inputEnded = false;
    bool _quitting = false;
    QObject _context;
    QTimer _deadline;
    engine::RoutineHandle _poll; // the per-frame routine that checks a running wait
};

} // namespace automation
