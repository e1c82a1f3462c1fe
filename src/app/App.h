#pragma once

#include "app/CommandLine.h"

#include <QString>
#include <memory>

namespace engine {
class Engine;
class EngineWindow;
class FrameDriver;
} // namespace engine

class PlaceholderView;

// The running game: the engine with its canvas, the fonts, the window (unless headless) and
// the frame driver. One at a time; Instance() is it, cleared when it goes, so a test can build
// a fresh App.
class App {
public:
    explicit App(const CommandLineOptions& options);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    static App* Instance() { return _instance; }

    engine::Engine& GetEngine() { return *_engine; }
    bool IsHeadless() const { return _options.headless; }

    // Shows the window (unless headless) and starts ticking in real time.
    void Start();
    // Lets the current screen settle for `settleSeconds` of hand-ticked frames, then writes it
    // at the virtual size as a PNG. Answers false (with a message) when the file cannot be
    // written.
    bool SaveScreenshot(const QString& path, double settleSeconds = 2.0);

private:
    static inline App* _instance = nullptr;

    CommandLineOptions _options;
    std::unique_ptr<engine::Engine> _engine;
    std::unique_ptr<engine::EngineWindow> _window;
    std::unique_ptr<engine::FrameDriver> _driver;
    PlaceholderView* _placeholder = nullptr;
};
