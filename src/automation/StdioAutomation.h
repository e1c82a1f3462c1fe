#pragma once

#include <memory>

class App;

namespace automation {

class AppProbe;
class AutomationDriver;
class IPickAnswers;
class StdinLineReader;

// `whovote --automation`: requests from standard input, answers on standard output (one JSON
// line each, flushed), logs on standard error. End of input ends the client (status 0) once
// the requests already read are answered; so does "quit".
class StdioAutomation {
public:
    // Starts reading at once; the app must be started (its frame loop ticking).
    static std::unique_ptr<StdioAutomation> Start(App& app);
    ~StdioAutomation();

private:
    StdioAutomation() = default;
    void WriteLine(const std::string& line);

    std::unique_ptr<AppProbe> _probe;
    std::unique_ptr<IPickAnswers> _picks;
    std::unique_ptr<AutomationDriver> _driver;
    std::unique_ptr<StdinLineReader> _reader;
    bool _stdoutBroken = false;
};

} // namespace automation
