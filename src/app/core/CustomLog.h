#pragma once

#include <functional>
#include <string>
#include <string_view>

// The one logging facade of the game. Every diagnostic line of the game layers goes through it,
// prefixed with its component's tag ("[DataManager]", "[SocketHandler] ", ...).
//
// The compile-time switch `isShowLogs` decides whether any of it reaches the platform log; with
// it off every call compiles to nothing (the caller may still build its arguments). The shipped
// game has it off; developer builds turn it on with -DWHOVOTE_SHOW_LOGS=ON.

#ifndef WHOVOTE_SHOW_LOGS
#define WHOVOTE_SHOW_LOGS 0
#endif

enum class LogSeverity { Info, Warning, Error };

namespace customlog {
// Where enabled lines go. Default: the platform log (Qt's message handler, standard error).
// Tests swap it to capture lines; returns the previous sink.
using Sink = std::function<void(LogSeverity, std::string_view line)>;
Sink SetSink(Sink sink);
void Write(LogSeverity severity, std::string_view tag, std::string_view message);
// Tag and message as one line: a tag that does not end in white space gets one space.
std::string Compose(std::string_view tag, std::string_view message);
} // namespace customlog

template <bool Enabled>
struct BasicCustomLog {
    static void Log(std::string_view message) { Emit(LogSeverity::Info, {}, message); }
    static void Log(std::string_view tag, std::string_view message) { Emit(LogSeverity::Info, tag, message); }
    static void LogWarning(std::string_view message) { Emit(LogSeverity::Warning, {}, message); }
    static void LogWarning(std::string_view tag, std::string_view message) { Emit(LogSeverity::Warning, tag, message); }
    static void LogError(std::string_view message) { Emit(LogSeverity::Error, {}, message); }
    static void LogError(std::string_view tag, std::string_view message) { Emit(LogSeverity::Error, tag, message); }

private:
    static void Emit(LogSeverity severity, std::string_view tag, std::string_view message) {
        if constexpr (Enabled) customlog::Write(severity, tag, message);
        else { (void)severity; (void)tag; (void)message; }
    }
};

inline constexpr bool isShowLogs = WHOVOTE_SHOW_LOGS != 0;
using CustomLog = BasicCustomLog<isShowLogs>;
