/*
 * Runs a script's requests against the engine one at a time and writes the answers as lines.
 * Submit queues a line, Pump parses it and Run dispatches it; most commands return an Outcome that
 * is answered at once. A wait or a drag instead parks a pending state that holds the queue back
 * until PollFrames, stepping once a frame, or the deadline timer completes it. Completion writes
 * the answer and pumps again, so the requests behind it go on in order. When the input has ended
 * and nothing is queued or pending, the driver asks the app to quit.
 */
#include "automation/AutomationDriver.h"

#include "engine/Engine.h"
#include "engine/components/InputField.h"
#include "engine/core/Screen.h"
#include "engine/core/Waits.h"
#include "engine/render/RenderMemory.h"
#include "platform/ILocalization.h"
#include "platform/IPermissions.h"
#include "platform/IPreferences.h"
#include "platform/IReachability.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcAutomation, "whovote.automation")

namespace automation {

namespace {

using engine::Element;
using engine::KeyInput;

// Keeps two decimals for the answers: 12.3456 becomes 12.35.
double Round2(double v) { return std::round(v * 100) / 100; }

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

struct NamedKey {
    const char* name;
    KeyInput::Key key;
};
// Names are matched without regard to case. "Shift+Tab" and "BackTab" are two names for one key.
constexpr NamedKey KEYS[] = {
    {"Backspace", KeyInput::Key::Backspace}, {"Delete", KeyInput::Key::Delete}, {"Enter", KeyInput::Key::Enter},
    {"Escape", KeyInput::Key::Escape},       {"Left", KeyInput::Key::Left},     {"Right", KeyInput::Key::Right},
    {"Home", KeyInput::Key::Home},           {"End", KeyInput::Key::End},       {"Tab", KeyInput::Key::Tab},
    {"Shift+Tab", KeyInput::Key::BackTab},   {"BackTab", KeyInput::Key::BackTab}, {"Up", KeyInput::Key::Up},
    {"Down", KeyInput::Key::Down},           {"Space", KeyInput::Key::Space},
};

// Keys that only mean something to a field being edited.
bool EditsOnly(KeyInput::Key k) {
    return k == KeyInput::Key::Backspace || k == KeyInput::Key::Delete || k == KeyInput::Key::Home ||
           k == KeyInput::Key::End;
}

struct NamedPermission {
    const char* name;
    platform::PermissionKind kind;
};
// Unlike key names, these are compared exactly, so "Camera" is refused.
constexpr NamedPermission PERMISSIONS[] = {
    {"camera", platform::PermissionKind::Camera},
    {"photos", platform::PermissionKind::Photos},
    {"notifications", platform::PermissionKind::Notifications},
};

// Feeds the help answer and the unknown-command message. Run dispatches by its own chain of
// comparisons, so a new command needs an entry in both places.
const char* const COMMANDS[] = {"state", "find", "tree", "click", "tap", "drag", "type", "key", "wait", "screenshot",
                                "network", "pick", "permission", "prefs", "stats", "quit", "help"};

} // namespace

std::vector<std::string> AutomationDriver::CommandNames() { return {std::begin(COMMANDS), std::end(COMMANDS)}; }

// The engine must be set: it is dereferenced here and in the commands without a check. The probe,
// reachability, picks, permissions, preferences, localization, the quit callback and the writer
// may be empty, and the code that uses them tests for that.
AutomationDriver::AutomationDriver(DriverServices services, Writer writer)
    : _s(std::move(services)), _writer(std::move(writer)), _query(*_s.engine) {
    _deadline.setSingleShot(true);
    // Ends a wait even when no frames tick. The argument true tells CheckWait that the time is up,
    // whatever its own clock reads.
    QObject::connect(&_deadline, &QTimer::timeout, &_context, [this] { CheckWait(true); });
}

AutomationDriver::~AutomationDriver() {
    // Timer and poll routine both call back into this object, so they are stopped before its
    // members go. A wait or drag still pending gets no answer.
    _deadline.stop();
    _s.engine->Routines().Stop(_poll);
}

// ---- Queue ---------------------------------------------------------------------------------

void AutomationDriver::Submit(std::string line) {
    // Blank lines between requests are allowed (hand-written scripts).
    if (line.find_first_not_of(" \t\r") == std::string::npos) return;
    // The dropped line is parsed only for its id, so the sender can match the refusal to its
    // request. This error is written at once, ahead of the answers to the requests still queued.
    if (_queue.size() >= MAX_QUEUED) {
        const auto parsed = RequestParser::Parse(line);
        const nlohmann::json id = std::holds_alternative<Request>(parsed) ? std::get<Request>(parsed).id
                                                                          : std::get<RequestError>(parsed).id;
        Write(ErrorAnswer(id, "Too many requests are waiting (" + std::to_string(MAX_QUEUED) + "); this one was dropped."));
        return;
    }
    _queue.push_back({std::move(line), false});
    Pump();
}

// Queues a marker without text, so the error is written in its turn, after the answers to the
// lines that came before.
void AutomationDriver::SubmitOverlong() {
    _queue.push_back({{}, true});
    Pump();
}

// What is already queued or pending still runs; Pump quits once it is done.
void AutomationDriver::EndOfInput() {
    _inputEnded = true;
    Pump();
}

void AutomationDriver::Pump() {
    // Guards against re-entry. A drag of zero duration finishes inside Run and calls Pump from
    // there; that inner call returns here, and the outer loop goes on with the next request
    // instead of nesting deeper.
    if (_running) return;
    _running = true;
    // A request that leaves a wait or drag pending ends the loop. The lines behind it stay queued
    // until its completion calls Pump again.
    while (!_quitting && !_wait && !_drag && !_queue.empty()) {
        Queued next = std::move(_queue.front());
        _queue.pop_front();
        if (next.overlong) {
            Write(ErrorAnswer(nullptr, "The request is longer than " + std::to_string(RequestParser::MAX_LINE_BYTES) +
                                           " bytes and was dropped unread."));
            continue;
        }
        auto parsed = RequestParser::Parse(next.line);
        if (auto* bad = std::get_if<RequestError>(&parsed)) {
            qCInfo(lcAutomation) << "refused a request:" << bad->error.c_str();
            Write(ErrorAnswer(bad->id, bad->error));
            continue;
        }
        Run(std::get<Request>(parsed));
    }
    _running = false;
    // Also reached from the Pump that follows a finished wait or drag, so the last pending request
    // is answered before the app quits. Setting _quitting keeps a later Pump from asking twice.
    if (_inputEnded && !_quitting && !_wait && !_drag && _queue.empty()) {
        qCInfo(lcAutomation) << "end of input: quitting";
        _quitting = true;
        if (_s.quit) _s.quit(0);
    }
}

void AutomationDriver::Write(const std::string& line) {
    // Without a writer the answers are dropped, while the commands still take effect.
    if (_writer) _writer(line);
}

void AutomationDriver::Finish(const nlohmann::json& id, Outcome outcome) {
    if (outcome.ok) Write(OkAnswer(id, std::move(outcome.result)));
    else Write(ErrorAnswer(id, outcome.error));
}

void AutomationDriver::Run(const Request& r) {
    Fields f(r.fields);
    const std::string& c = r.cmd;
    Outcome out;
    // Wait and drag write their own answers, perhaps many frames later, so they return before the
    // common Finish at the end.
    if (c == "wait") {
        StartWait(r, f);
        return;
    }
    if (c == "drag") {
        StartDrag(r, f);
        return;
    }
    if (c == "state") out = State();
    else if (c == "find") out = FindCmd(f);
    else if (c == "tree") out = TreeCmd(f);
    else if (c == "click") out = Click(f);
    else if (c == "tap") out = Tap(f);
    else if (c == "type") out = Type(f);
    else if (c == "key") out = Key(f);
    else if (c == "screenshot") out = Screenshot(f);
    else if (c == "network") out = Network(r, f);
    else if (c == "pick") out = Pick(f);
    else if (c == "permission") out = Permission(f);
    else if (c == "prefs") out = Prefs();
    else if (c == "stats") out = Stats(f);
    else if (c == "help") out = Outcome::Ok({{"commands", CommandNames()}});
    else if (c == "quit") {
        // Answered before the quit callback, while the writer can still deliver it. _quitting then
        // stops Pump from taking the requests queued behind this one.
        Finish(r.id, Outcome::Ok(nlohmann::json::object()));
        qCInfo(lcAutomation) << "quit requested";
        _quitting = true;
        if (_s.quit) _s.quit(0);
        return;
    } else {
        std::string list;
        for (const auto& name : CommandNames()) list += (list.empty() ? "" : ", ") + name;
        out = Outcome::Fail("Unknown command " + Quote(c) + "; the commands are " + list + ".");
    }
    if (!out.ok) qCInfo(lcAutomation) << c.c_str() << "failed:" << out.error.c_str();
    Finish(r.id, std::move(out));
}

// ---- Commands ------------------------------------------------------------------------------

AutomationDriver::Outcome AutomationDriver::State() {
    if (!_s.probe) return Outcome::Fail("This build has no app frame to report on.");
    return Outcome::Ok(_s.probe->State());
}

AutomationDriver::Outcome AutomationDriver::FindCmd(Fields& f) {
    const auto path = f.String("path");
    if (!f.Ok()) return Outcome::Fail(f.Error());
    std::string error;
    Element* e = _query.Resolve(*path, &error);
    if (!e) return Outcome::Fail(error);
    return Outcome::Ok(_query.Find(e));
}

AutomationDriver::Outcome AutomationDriver::TreeCmd(Fields& f) {
    const auto path = f.String("path", false);
    if (!f.Ok()) return Outcome::Fail(f.Error());
    std::string error;
    Element* e = _query.Resolve(path.value_or(""), &error);
    if (!e) return Outcome::Fail(error);
    if (!e->ActiveInHierarchy()) return Outcome::Fail("Element " + Quote(*path) + " is not active.");
    return Outcome::Ok(_query.Tree(e));
}

// Resolves the path, asks for a point where the element can be tapped, and sends the click to that
// point through the input layer. An element that offers no such point gives an error with the
// reason instead of a click.
AutomationDriver::Outcome AutomationDriver::Click(Fields& f) {
    const auto path = f.String("path");
    const auto button = f.String("button", false);
    if (!f.Ok()) return Outcome::Fail(f.Error());
    const bool secondary = button && *button == "right";
    if (button && !secondary && *button != "left")
        return Outcome::Fail("Unknown button " + Quote(*button) + "; the buttons are left and right.");
    std::string error;
    Element* e = _query.Resolve(*path, &error);
    if (!e) return Outcome::Fail(error);
    auto tap = _query.TapPointOf(e, *path);
    if (auto* why = std::get_if<std::string>(&tap)) return Outcome::Fail("Cannot click: " + *why);
    const auto& point = std::get<ElementQuery::TapPoint>(tap);
    // Read before the click, because the click may remove the element it names.
    const std::string hit = ElementQuery::PathOf(point.hit);
    // The right button is the desktop's long press.
    if (secondary && !_s.engine->Input().SecondaryClick(point.point))
        return Outcome::Fail("Nothing at " + Quote(hit) + " takes a long press or right click.");
    // A left click is answered as ok whatever it sets off; "hit" tells the script which element
    // was at the point.
    if (!secondary) _s.engine->Input().Click(point.point);
    return Outcome::Ok({{"x", Round2(point.point.x())}, {"y", Round2(point.point.y())}, {"hit", hit}});
}

AutomationDriver::Outcome AutomationDriver::Tap(Fields& f) {
    const auto x = f.Number("x", -1e6, 1e6);
    const auto y = f.Number("y", -1e6, 1e6);
    if (!f.Ok()) return Outcome::Fail(f.Error());
    const int w = engine::Screen::Width(), h = engine::Screen::Height();
    // The far edges are outside: on a screen 1080 wide, x = 1079.5 passes and x = 1080 is refused.
    if (*x < 0 || *y < 0 || *x >= w || *y >= h) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "The point (%g, %g) is off the %dx%d screen.", *x, *y, w, h);
        return Outcome::Fail(buf);
    }
    const QPointF point(*x, *y);
    // Looked up before the click, which may change what lies there. With nothing at the point the
    // click is still sent, and "hit" is null.
    Element* hit = _s.engine->Input().Raycast(point);
    const nlohmann::json hitPath = hit ? nlohmann::json(ElementQuery::PathOf(hit)) : nlohmann::json(nullptr);
    _s.engine->Input().Click(point);
    return Outcome::Ok({{"x", *x}, {"y", *y}, {"hit", hitPath}});
}

// ---- drag ----------------------------------------------------------------------------------

bool AutomationDriver::StartDrag(const Request& r, Fields& f) {
    // Returns true once the request has been answered, by an error or by a finished drag, and
    // false while the drag goes on over later frames.
    const auto path = f.String("path", false);
    const auto from = f.Point("from", false);
    const auto to = f.Point("to");
    const auto duration = f.Number("duration", 0, MAX_DRAG_SECONDS, false);
    // Equal has_value() results mean both were given or neither, and both cases are refused. An
    // earlier field error is kept, since this check runs only while the fields are fine.
    if (f.Ok() && path.has_value() == from.has_value()) f.Fail("Give exactly one of \"path\" or \"from\" to start the drag.");
    if (!f.Ok()) {
        Finish(r.id, Outcome::Fail(f.Error()));
        return true;
    }
    QPointF start;
    if (path) {
        std::string error;
        Element* e = _query.Resolve(*path, &error);
        if (!e) {
            Finish(r.id, Outcome::Fail(error));
            return true;
        }
        auto tap = _query.TapPointOf(e, *path);
        if (auto* why = std::get_if<std::string>(&tap)) {
            Finish(r.id, Outcome::Fail("Cannot drag: " + *why));
            return true;
        }
        start = std::get<ElementQuery::TapPoint>(tap).point;
    } else {
        start = QPointF(from->first, from->second);
    }
    const QPointF end(to->first, to->second);
    const int w = engine::Screen::Width(), h = engine::Screen::Height();
    // Both ends are checked before anything is pressed, so a refused drag leaves the pointer
    // untouched.
    for (const QPointF& p : {start, end})
        if (p.x() < 0 || p.y() < 0 || p.x() >= w || p.y() >= h) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "The point (%g, %g) is off the %dx%d screen.", p.x(), p.y(), w, h);
            Finish(r.id, Outcome::Fail(buf));
            return true;
        }

    auto& input = _s.engine->Input();
    // Found before the press, which may already change the screen.
    Element* hit = input.Raycast(start);
    PendingDrag d;
    d.id = r.id;
    d.from = start;
    d.to = end;
    d.duration = duration.value_or(DEFAULT_DRAG_SECONDS);
    d.hit = hit ? nlohmann::json(ElementQuery::PathOf(hit)) : nlohmann::json(nullptr);
    // A finger that was still down (a window press) is lifted first.
    if (input.IsPointerDown()) input.Cancel();
    input.PointerDown(start);
    // Progress is measured in unscaled time, so changing the game's time scale does not change the
    // speed of the drag.
    d.startTime = _s.engine->Clock().UnscaledTime();
    _drag = std::move(d);
    // With a duration of 0 the press, move and release all happen within this call. StepDrag then
    // clears _drag, so no poll routine is started for it.
    if (_drag->duration <= 0) StepDrag();
    // Moved on every frame while it runs; with nothing running the frame clock may sleep.
    if (_drag && !_poll.IsRunning()) _poll = _s.engine->StartRoutine(PollFrames());
    return !_drag.has_value();
}

// One move per frame along the line, at the share of the duration that has passed; the release
// comes on the frame that reaches the end, so a scroll view sees a finger's speed.
void AutomationDriver::StepDrag() {
    if (!_drag) return;
    auto& input = _s.engine->Input();
    const double elapsed = _s.engine->Clock().UnscaledTime() - _drag->startTime;
    // The share of the way covered, kept within 0 to 1. For a drag from y = 800 to y = 300 over
    // 0.5 s, 0.2 s in gives t = 0.4 and y = 600. A late frame past the end is cut to 1, so the
    // pointer never overshoots.
    const double t = _drag->duration <= 0 ? 1.0 : std::clamp(elapsed / _drag->duration, 0.0, 1.0);
    const QPointF at = _drag->from + (_drag->to - _drag->from) * t;
    if (t < 1.0) {
        input.PointerMove(at);
        return;
    }
    // One last move to the exact end comes before the release, so the pointer is released where
    // the last move put it even when a slow frame skipped part of the line.
    input.PointerMove(_drag->to);
    input.PointerUp(_drag->to);
    // Taken out and cleared before the answer is written: Pump starts nothing while _drag is set,
    // and the next request may itself be a drag that fills it again.
    PendingDrag d = std::move(*_drag);
    _drag.reset();
    // "duration" is the measured time. It can exceed the requested one, because the drag ends on a
    // frame.
    Write(OkAnswer(d.id, {{"from", {Round2(d.from.x()), Round2(d.from.y())}},
                          {"to", {Round2(d.to.x()), Round2(d.to.y())}},
                          {"duration", Round2(elapsed)},
                          {"hit", d.hit}}));
    Pump();
}

AutomationDriver::Outcome AutomationDriver::Type(Fields& f) {
    const auto text = f.String("text");
    if (!f.Ok()) return Outcome::Fail(f.Error());
    // Without a path the text goes to the field that already has the focus, and nothing is tapped.
    if (!f.Has("path")) return TypeIntoFocused(*text);
    const auto path = f.String("path");
    if (!f.Ok()) return Outcome::Fail(f.Error());
    std::string error;
    Element* e = _query.Resolve(*path, &error);
    if (!e) return Outcome::Fail(error);
    // Held weakly, because the tap or any key may make the screen destroy the field. It is tested
    // again before each use from the tap on.
    engine::WeakRef<engine::InputField> field(_query.InputFieldOf(e));
    if (!field) return Outcome::Fail("Element " + Quote(*path) + " holds no input field.");
    // Focus it as a person does: a tap on the field, through the input path.
    Element* fieldElement = field->GetElement();
    const std::string fieldPath = ElementQuery::PathOf(fieldElement); // the element may go with the tap
    auto tap = _query.TapPointOf(fieldElement, fieldPath);
    if (auto* why = std::get_if<std::string>(&tap)) return Outcome::Fail("Cannot type: " + *why);
    auto& input = _s.engine->Input();
    const auto& point = std::get<ElementQuery::TapPoint>(tap);
    const std::string hit = ElementQuery::PathOf(point.hit);
    input.Click(point.point);
    // The tap can land on something else or be ignored, so focus is checked before any key is
    // sent; otherwise the text could go to another field.
    if (!field || !field->IsFocused())
        return Outcome::Fail("The input field " + Quote(fieldPath) +
                             " did not take the focus (not interactable, or the tap landed on " + Quote(hit) + ").");
    // Puts the caret behind the existing content, so the text is appended wherever the tap had set
    // it.
    input.Key(KeyInput::Named(KeyInput::Key::End));
    // One character (code point) at a time, so the field's limit and validation apply to each.
    const auto codepoints = QString::fromStdString(*text).toUcs4();
    // Counts the characters handed to the field, not those it kept. Typing "12345" into a field
    // that takes four gives sent = 5 if it keeps the focus, and sent = 4 if the fourth character
    // ends the edit.
    int sent = 0;
    for (char32_t c : codepoints) {
        if (!field || !field->IsFocused()) break; // the screen ended the edit (a full PIN, say)
        input.Key(KeyInput::Typed(QString::fromUcs4(&c, 1)));
        ++sent;
    }
    nlohmann::json result;
    // A field that has gone by now reports an empty text and "focused" false; the command still
    // succeeds.
    result["text"] = field ? field->GetText().toStdString() : std::string();
    result["focused"] = field && field->IsFocused();
    result["sent"] = sent;
    return Outcome::Ok(std::move(result));
}

// Keyboard only: the text goes to the field that has the focus (one Tab reached, say), as a
// person types without touching the screen.
AutomationDriver::Outcome AutomationDriver::TypeIntoFocused(const std::string& text) {
    // No End key is sent here, unlike in Type: typing starts where the caret already is.
    auto& input = _s.engine->Input();
    engine::WeakRef<engine::InputField> field(input.Focused());
    if (!field) return Outcome::Fail("No input field has the focus; give a path, or Tab to a field first.");
    int sent = 0;
    for (char32_t c : QString::fromStdString(text).toUcs4()) {
        if (!field || !field->IsFocused()) break;
        input.Key(KeyInput::Typed(QString::fromUcs4(&c, 1)));
        ++sent;
    }
    nlohmann::json result;
    result["text"] = field ? field->GetText().toStdString() : std::string();
    result["focused"] = field && field->IsFocused();
    result["sent"] = sent;
    return Outcome::Ok(std::move(result));
}

AutomationDriver::Outcome AutomationDriver::Key(Fields& f) {
    const auto name = f.String("name");
    if (!f.Ok()) return Outcome::Fail(f.Error());
    const NamedKey* key = nullptr;
    for (const auto& k : KEYS)
        if (QString::fromStdString(*name).compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) key = &k;
    if (!key) {
        std::string list;
        for (const auto& k : KEYS) list += (list.empty() ? "" : ", ") + std::string(k.name);
        return Outcome::Fail("Unknown key " + Quote(*name) + "; the keys are " + list + ".");
    }
    auto& input = _s.engine->Input();
    // Taken before the key, so if the key ends the edit, the answer can still give that field's
    // text, with "focused" false.
    engine::WeakRef<engine::InputField> field(input.Focused());
    // Editing keys without a field are refused, as they would do nothing. The others, such as Tab
    // or Enter, are sent anyway, and "taken" reports what the input layer returned.
    if (!field && EditsOnly(key->key)) return Outcome::Fail("No input field has the focus; type into one first.");
    const bool taken = input.Key(KeyInput::Named(key->key));
    if (!field && input.Focused()) field = engine::WeakRef<engine::InputField>(input.Focused()); // a Tab reached one
    // Where the keyboard focus is now: the field being edited, else the focused element.
    Element* focus = input.Focused() ? input.Focused()->GetElement() : input.Navigator().Current();
    nlohmann::json result;
    result["path"] = focus ? nlohmann::json(ElementQuery::PathOf(focus)) : nlohmann::json(nullptr);
    result["text"] = field ? field->GetText().toStdString() : std::string();
    result["focused"] = field && field->IsFocused();
    result["taken"] = taken;
    return Outcome::Ok(std::move(result));
}

AutomationDriver::Outcome AutomationDriver::Screenshot(Fields& f) {
    const auto file = f.String("file");
    // Without a scale, or with 1, the picture keeps its full size. A scale of 0.25 turns 1080 x
    // 2400 into 270 x 600, and neither side drops below one pixel.
    const auto scale = f.Number("scale", 0.05, 1, false);
    if (!f.Ok()) return Outcome::Fail(f.Error());
    if (file->empty()) return Outcome::Fail("The field \"file\" is empty.");
    // A relative name is taken from the process's working directory. The answer returns the
    // absolute path, so the script knows where the file went.
    const QString path = QFileInfo(QString::fromStdString(*file)).absoluteFilePath();
    // RGB32 has no alpha channel, so the saved picture is opaque.
    QImage image = _s.engine->RenderToImage().convertToFormat(QImage::Format_RGB32);
    // A smaller copy for documentation; the phone's pixels otherwise.
    if (scale && *scale < 1)
        image = image.scaled(std::max(1, int(std::lround(image.width() * *scale))),
                             std::max(1, int(std::lround(image.height() * *scale))), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    // QSaveFile writes to a temporary file and puts it in place on commit. A failed write
    // therefore leaves an earlier picture as it was, and a reader does not find half a file.
    // Returning without commit discards the new data.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return Outcome::Fail("Cannot write " + Quote(path.toStdString()) + ": " + out.errorString().toStdString() + ".");
    QImageWriter writer(&out, "png");
    if (!writer.write(image))
        return Outcome::Fail("Cannot write " + Quote(path.toStdString()) + ": " + writer.errorString().toStdString() + ".");
    if (!out.commit())
        return Outcome::Fail("Cannot write " + Quote(path.toStdString()) + ": " + out.errorString().toStdString() + ".");
    return Outcome::Ok({{"file", path.toStdString()}, {"width", image.width()}, {"height", image.height()}});
}

AutomationDriver::Outcome AutomationDriver::Network(const Request& r, Fields& f) {
    if (!_s.reachability) return Outcome::Fail("This build has no reachability service.");
    // null hands the answer back to the system (an addition to the boolean override).
    const bool clear = r.fields.contains("reachable") && r.fields["reachable"].is_null();
    // Stays empty for an explicit null, which removes the override. A missing field is not the
    // same as null: it goes to the Bool call below and is refused there.
    std::optional<bool> reachable;
    if (!clear) {
        reachable = f.Bool("reachable");
        if (!f.Ok()) return Outcome::Fail(f.Error());
    }
    _s.reachability->SetOverride(reachable);
    // Read back from the service after the change, so once the override is removed this shows the
    // service's own answer.
    return Outcome::Ok({{"reachable", _s.reachability->IsInternetReachable()}, {"overridden", !clear}});
}

AutomationDriver::Outcome AutomationDriver::Pick(Fields& f) {
    if (!_s.picks) return Outcome::Fail("This build has no automation picker.");
    const auto file = f.String("file", false);
    const auto cancel = f.Bool("cancel", false);
    const auto source = f.String("source", false);
    if (!f.Ok()) return Outcome::Fail(f.Error());
    // "cancel":false together with a file is accepted; it counts as not given.
    if (file && cancel.value_or(false)) return Outcome::Fail("Give either \"file\" or \"cancel\":true, not both.");
    // Without a source the answer is good for either kind of pick.
    IPickAnswers::Source from = IPickAnswers::Source::Any;
    if (source) {
        if (*source == "gallery") from = IPickAnswers::Source::Gallery;
        else if (*source == "camera") from = IPickAnswers::Source::Camera;
        else return Outcome::Fail("Unknown source " + Quote(*source) + "; the sources are gallery and camera.");
    }
    std::optional<std::string> answer;
    if (file) {
        const QFileInfo info(QString::fromStdString(*file));
        // Checked now, so a wrong path fails this command instead of surfacing later when the app
        // opens the picker.
        if (!info.exists()) return Outcome::Fail("There is no file " + Quote(*file) + ".");
        if (!info.isFile() || !info.isReadable()) return Outcome::Fail(Quote(*file) + " is not a readable file.");
        answer = info.absoluteFilePath().toStdString();
    } else if (!cancel.value_or(false)) {
        return Outcome::Fail("Give \"file\" (a picture to pick) or \"cancel\":true.");
    }
    // Nothing is picked yet: the answer is left for the next pick the app makes. An empty one
    // stands for a cancelled pick.
    _s.picks->AnswerNextPick(answer, from);
    nlohmann::json result;
    result["file"] = answer ? nlohmann::json(*answer) : nlohmann::json(nullptr);
    result["source"] = source.value_or("any");
    return Outcome::Ok(std::move(result));
}

AutomationDriver::Outcome AutomationDriver::Permission(Fields& f) {
    if (!_s.permissions) return Outcome::Fail("This build has no permission service.");
    const auto name = f.String("name");
    const auto granted = f.Bool("granted");
    if (!f.Ok()) return Outcome::Fail(f.Error());
    // Sets the answer the permission service will give; leaving the loop without a match means the
    // name is unknown.
    for (const auto& p : PERMISSIONS) {
        if (*name != p.name) continue;
        _s.permissions->SetAnswer(p.kind, *granted ? platform::Permission::Granted : platform::Permission::Denied);
        return Outcome::Ok({{"name", *name}, {"granted", *granted}});
    }
    return Outcome::Fail("Unknown permission " + Quote(*name) + "; the permissions are camera, photos and notifications.");
}

AutomationDriver::Outcome AutomationDriver::Prefs() {
    if (!_s.preferences) return Outcome::Fail("This build has no preferences store.");
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, text] : _s.preferences->All()) {
        // Entries the store can read as integers become JSON numbers; the rest stay text.
        if (const auto i = _s.preferences->GetInt(key)) out[key] = *i;
        else out[key] = text;
    }
    return Outcome::Ok(std::move(out));
}

// Resident memory from the kernel's own accounting; absent where /proc is not there.
AutomationDriver::Outcome AutomationDriver::Stats(Fields& f) {
    const auto reset = f.Bool("reset", false);
    if (!f.Ok()) return Outcome::Fail(f.Error());
    nlohmann::json out;
    out["frames"] = _s.engine->Clock().FrameCount();
    out["time"] = Round2(_s.engine->Clock().UnscaledTime());
    engine::FrameStats& stats = _s.engine->Stats();
    // Summarized before the optional reset below, so a request with "reset" still returns the
    // figures collected up to it, and the next request starts from fresh ones.
    const engine::FrameStats::Summary frames = stats.Summarize();
    out["paints"] = frames.paints;
    out["frameMs"] = {{"p50", Round2(frames.p50)}, {"p95", Round2(frames.p95)}, {"p99", Round2(frames.p99)},
                      {"max", Round2(frames.max)}};
    out["slow"] = frames.slow;
    out["frozen"] = frames.frozen;
    out["idlePaints"] = frames.idlePaints;
    out["ticks"] = frames.frames;
    // Zero means nothing has been painted yet; "firstPaint" is then left out, as "window" is while
    // no size is known.
    if (const std::int64_t at = stats.FirstPaintMonotonicNs()) {
        out["firstPaint"] = {{"monotonicNs", at}, {"rss", stats.FirstPaintRssBytes()}};
    }
    if (stats.PaintedWidth() > 0) out["window"] = {{"width", stats.PaintedWidth()}, {"height", stats.PaintedHeight()}};
    if (reset.value_or(false)) stats.Reset();
    // A live count taken at this moment, so "reset" does not affect it.
    const engine::Engine::Census census = _s.engine->Count();
    out["engine"] = {{"components", census.components}, {"activeComponents", census.activeComponents},
                     {"elements", census.elements},     {"tweens", census.tweens},
                     {"routines", census.routines}};
    const engine::RenderMemory::Bytes held = engine::RenderMemory::Held();
    out["cacheBytes"] = {{"sprites", held.sprites}, {"shadows", held.shadows}, {"gradients", held.gradients},
                         {"texts", held.texts},     {"masks", held.masks},     {"unpacked", held.unpacked},
                         {"total", held.Total()}};
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            long kb = 0;
            // VmRSS is the current resident size and VmHWM its peak. The kernel gives both in kB
            // and they are reported in bytes: 2048 kB becomes 2097152.
            if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) out["rss"] = kb * 1024;
            else if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) out["peakRss"] = kb * 1024;
        }
        std::fclose(status);
    }
    return Outcome::Ok(std::move(out));
}

// ---- wait ----------------------------------------------------------------------------------

bool AutomationDriver::StartWait(const Request& r, Fields& f) {
    // Returns true once the request has been answered and false while the wait is pending, as
    // StartDrag does.
    const auto view = f.String("view", false);
    const auto path = f.String("path", false);
    const auto text = f.String("text", false);
    const auto popup = f.String("popup", false);
    const auto frames = f.Number("frames", 1, 1e6, false);
    // Required, unlike the other fields, so a script cannot leave a wait without a limit.
    const auto timeout = f.Number("timeout", 0, MAX_WAIT_SECONDS);
    if (!f.Ok()) {
        Finish(r.id, Outcome::Fail(f.Error()));
        return true;
    }
    const int given = int(view.has_value()) + int(path.has_value()) + int(text.has_value()) + int(popup.has_value()) +
                      int(frames.has_value());
    if (given != 1) {
        Finish(r.id, Outcome::Fail("Give exactly one of \"view\", \"path\", \"text\", \"popup\" or \"frames\" to wait for."));
        return true;
    }
    // Only these two conditions need the probe; path, text and frames work without an app frame.
    if ((view || popup) && !_s.probe) {
        Finish(r.id, Outcome::Fail("This build has no app frame to wait on."));
        return true;
    }

    PendingWait w;
    w.id = r.id;
    w.timeout = *timeout;
    if (view) {
        w.what = "view " + Quote(*view);
        // VisibleView is empty when no view shows, and an empty optional never equals a name, so
        // the wait simply goes on.
        w.test = [this, v = *view] { return _s.probe->VisibleView() == v; };
    } else if (path) {
        w.what = "element " + Quote(*path) + " to be visible";
        // Resolved anew at each check, since the element may be built or replaced while the wait
        // runs.
        w.test = [this, p = *path] { return _query.IsVisible(_query.Resolve(p, nullptr)); };
    } else if (frames) {
        // Frames ticked from now on: lets a screen settle for a screenshot or a measurement.
        const std::uint64_t until = _s.engine->Clock().FrameCount() + std::uint64_t(*frames);
        // Counted from the current frame: asked at frame 500, a wait for 3 ends at 503. Fractions
        // are cut off, so 2.7 waits for 2.
        w.what = std::to_string(std::uint64_t(*frames)) + " frames";
        w.test = [this, until] { return _s.engine->Clock().FrameCount() >= until; };
    } else if (text) {
        w.what = "a visible text holding " + Quote(*text);
        w.test = [this, t = QString::fromStdString(*text)] { return _query.AnyVisibleTextContains(t); };
    } else {
        // The popup's shown text, or the translation of a term key ("NoInternet").
        std::string translated;
        // Translated once, when the wait starts; a language change during the wait is not
        // followed. Without localization only the literal text can match.
        if (_s.localization) translated = _s.localization->Translate(*popup);
        w.what = "a popup showing " + Quote(*popup);
        w.test = [this, p = *popup, translated] {
            const auto shown = _s.probe->ShownPopup();
            if (!shown) return false;
            // An empty translation must be left out, because searching for an empty string
            // succeeds in any text and would match whatever popup is open.
            return shown->text.find(p) != std::string::npos ||
                   (!translated.empty() && shown->text.find(translated) != std::string::npos);
        };
    }
    // Real time since the request, independent of the frame clock.
    w.started.start();
    _wait = std::move(w);
    // A condition that already holds is answered here, without waiting for a frame. With a timeout
    // of 0 this is the one check made: it either succeeds or times out at once.
    CheckWait(false);
    if (_wait) {
        // Rounded up to whole milliseconds so that the timer is not set short: 1.2345 s gives 1235
        // ms.
        _deadline.start(int(std::ceil(*timeout * 1000)));
        // Checked every frame while it runs; with no wait the frame clock may sleep.
        if (!_poll.IsRunning()) _poll = _s.engine->StartRoutine(PollFrames());
    }
    return !_wait.has_value();
}

void AutomationDriver::CheckWait(bool deadlineTimer) {
    if (!_wait) return;
    const double elapsed = _wait->started.nsecsElapsed() / 1e9;
    // Tested before the time is compared, so a condition that comes true just as the deadline
    // fires still counts as success.
    if (_wait->test()) {
        // Moved out and cleared before writing and pumping, because Pump takes no request while
        // _wait is set and the next one may store a new wait there.
        PendingWait w = std::move(*_wait);
        _wait.reset();
        _deadline.stop();
        nlohmann::json result;
        result["waited"] = Round2(elapsed);
        if (_s.probe) result["state"] = _s.probe->State();
        Write(OkAnswer(w.id, std::move(result)));
        Pump();
        return;
    }
    // A call from the poll goes on waiting until the time has passed. The timer's call skips the
    // comparison: it fires once, so returning here could leave the wait without its deadline.
    if (!deadlineTimer && elapsed < _wait->timeout) return;
    PendingWait w = std::move(*_wait);
    _wait.reset();
    _deadline.stop();
    nlohmann::json extra;
    std::string now;
    if (_s.probe) {
        extra["state"] = _s.probe->State();
        // The view on screen goes into the message, so a timeout in a log can be understood
        // without reading the attached state.
        if (const auto v = _s.probe->VisibleView()) now = " (the visible view is " + Quote(*v) + ")";
        else now = " (no main view is visible)";
    }
    char secs[32];
    std::snprintf(secs, sizeof secs, "%g", w.timeout);
    const std::string error = "Timed out after " + std::string(secs) + " s waiting for " + w.what + now + ".";
    qCInfo(lcAutomation) << error.c_str();
    Write(ErrorAnswer(w.id, error, &extra));
    Pump();
}

engine::Routine AutomationDriver::PollFrames() {
    // Runs while something is pending and then ends, which lets the frame clock rest. Finishing a
    // drag may start a queued wait through Pump; the loop then carries on for it, and the
    // IsRunning checks at the start of each keep a second poll from being added.
    while (_wait || _drag) {
        co_await engine::NextFrame{};
        // Both calls return at once when they have nothing pending. A wait that starts as this
        // drag ends is checked again in the same frame.
        StepDrag();
        CheckWait(false);
    }
}

} // namespace automation
