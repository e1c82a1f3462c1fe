/*
 * Wires standard input to the automation driver and the driver's answers to standard output. Start
 * builds the probe and the pick queue first because the driver's services point at them, then the
 * driver, and last the reader, whose callbacks call the driver. Those callbacks hold a plain
 * pointer to this object, so it must outlive both.
 */
#include "automation/StdioAutomation.h"

#include "app/App.h"
#include "automation/AppProbe.h"
#include "automation/AutomationDriver.h"
#include "automation/PickQueue.h"
#include "automation/StdinLineReader.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <csignal>
#include <cstdio>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcStdio, "whovote.automation.stdio")

namespace automation {

std::unique_ptr<StdioAutomation> StdioAutomation::Start(App& app) {
    // A reader that went away must not kill the client mid-write; the write fails instead.
    std::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<StdioAutomation> self(new StdioAutomation);
    // Stays valid after the return: moving the unique_ptr does not move the object it owns.
    StdioAutomation* raw = self.get();
    const platform::Platform& platform = app.GetPlatform();
    self->_probe = std::make_unique<AppProbe>(app);
    self->_picks = std::make_unique<PickQueue>(platform.picker);

    DriverServices services;
    services.engine = &app.GetEngine();
    services.probe = self->_probe.get();
    services.reachability = platform.reachability;
    services.permissions = platform.permissions;
    services.preferences = platform.preferences;
    services.localization = platform.localization;
    services.picks = self->_picks.get();
    services.quit = [](int status) { QCoreApplication::exit(status); };
    self->_driver = std::make_unique<AutomationDriver>(std::move(services), [raw](const std::string& line) { raw->WriteLine(line); });

    StdinLineReader::Callbacks callbacks;
    callbacks.line = [raw](std::string line) { raw->_driver->Submit(std::move(line)); };
    callbacks.overlong = [raw] { raw->_driver->SubmitOverlong(); };
    callbacks.end = [raw] { raw->_driver->EndOfInput(); };
    self->_reader = std::make_unique<StdinLineReader>(STDIN_FILENO, RequestParser::MAX_LINE_BYTES, std::move(callbacks));
    qCInfo(lcStdio) << "automation: reading requests from standard input";
    return self;
}

StdioAutomation::~StdioAutomation() {
    // The reader first: no request may arrive while the driver goes.
    _reader.reset();
    // The probe and the picks go afterwards, as members, since the driver was given pointers to
    // them.
    _driver.reset();
}

void StdioAutomation::WriteLine(const std::string& line) {
    // exit() only asks the event loop to stop, so more answers may still come; they are dropped.
    if (_stdoutBroken) return;
    std::string out = line;
    out.push_back('\n');
    // The flush matters on a pipe, where stdout is normally block-buffered and a waiting reader
    // would not see the answer yet.
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        _stdoutBroken = true;
        qCWarning(lcStdio) << "standard output is gone; ending the client";
        QCoreApplication::exit(1);
    }
}

} // namespace automation
