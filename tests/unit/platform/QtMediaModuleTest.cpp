#include "platform/qt/QtMediaModule.h"

#include "LogCapture.h"
#include "QtTestApp.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::QtMediaModule;
using platform::QtModuleSound;

TEST(QtMediaModuleTest, TheBuiltModuleLoadsOffTheUiThreadAndMakesTheSoundAndTheCamera) {
    testsupport::EnsureQtApp();
    QtMediaModule module(WHOVOTE_MEDIA_MODULE_FILE);
    module.Preload();
    module.Preload(); // a second call starts nothing more
    auto createSound = reinterpret_cast<platform::CreateSoundFunction>(module.Resolve(platform::MEDIA_MODULE_SOUND_ENTRY));
    auto createCamera = reinterpret_cast<platform::CreateCameraFunction>(module.Resolve(platform::MEDIA_MODULE_CAMERA_ENTRY));
    ASSERT_NE(createSound, nullptr);
    ASSERT_NE(createCamera, nullptr);
    EXPECT_TRUE(module.IsLoaded());
    const std::unique_ptr<platform::ICameraBackend> camera(createCamera());
    ASSERT_NE(camera, nullptr);
    camera->HasCamera(); // answers (none on a build machine) without a crash

    // Sounds reach the module's backend: its own checks answer.
    QtModuleSound sound(module, WHOVOTE_ASSETS_DIR "/sounds");
    LogCapture logs;
    sound.PlayOneShot("../secret.wav");
    EXPECT_EQ(logs.Count("not a sound name"), 1u);
}

TEST(QtMediaModuleTest, WithoutTheModuleEverySoundIsSilentAndTheFailureIsLoggedOnce) {
    testsupport::EnsureQtApp();
    QtMediaModule module("/nonexistent/whovote-media.so");
    QtModuleSound sound(module, WHOVOTE_ASSETS_DIR "/sounds");
    LogCapture logs;
    // Asked for before any preload: the module is looked for on the spot.
    sound.PlayOneShot("wrong_pin.wav");
    sound.PlayOneShot("wrong_pin.wav");
    EXPECT_TRUE(module.HasFailed());
    EXPECT_EQ(module.Resolve(platform::MEDIA_MODULE_CAMERA_ENTRY), nullptr);
    EXPECT_EQ(logs.Count("no media module"), 1u);
    EXPECT_EQ(logs.Count("not a sound name"), 0u);
}

} // namespace
