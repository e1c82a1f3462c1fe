#include "app/App.h"

#include "app/PlaceholderView.h"
#include "engine/Engine.h"
#include "engine/core/FrameDriver.h"
#include "engine/render/EngineWindow.h"
#include "engine/render/Fonts.h"

#include <QImageWriter>
#include <QSaveFile>
#include <cstdio>

App::App(const CommandLineOptions& options) : _options(options) {
    engine::Fonts::RegisterAll();
    engine::EngineOptions eo;
    eo.screenWidth = options.screenWidth;
    eo.screenHeight = options.screenHeight;
    eo.safeArea = options.safeArea;
    _engine = std::make_unique<engine::Engine>(std::move(eo));
    _placeholder = PlaceholderView::Create(_engine->Root());
    _instance = this;
}

App::~App() {
    if (_driver) _driver->Stop();
    _driver.reset();
    _window.reset();
    _engine.reset();
    if (_instance == this) _instance = nullptr;
}

void App::Start() {
    if (!_options.headless) {
        _window = std::make_unique<engine::EngineWindow>(*_engine);
        _window->show();
    }
    _driver = std::make_unique<engine::FrameDriver>(*_engine);
    _driver->Start();
}

bool App::SaveScreenshot(const QString& path, double settleSeconds) {
    _engine->Advance(settleSeconds);
    const QImage image = _engine->RenderToImage().convertToFormat(QImage::Format_RGB32);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "whovote: cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    QImageWriter writer(&file, "png");
    if (!writer.write(image) || !file.commit()) {
        std::fprintf(stderr, "whovote: cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
        return false;
    }
    return true;
}
