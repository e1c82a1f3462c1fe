/*
 * Stands in for the device with fixed values, so tests get the same identity, paths and screen on
 * every run. The getters read the fields at the time of the call, so a change shows up at the next
 * call. Two counters record how often the code under test waited for the identity files or set the
 * screen switch.
 */
#pragma once

#include "platform/IDevice.h"

namespace platform {

// Every value is a public field a test sets before use.
class FakeDevice : public IDevice {
public:
    std::string deviceId = "0f8fad5b-d9cb-469f-a165-70867728950e";
    std::string seatSecret = "fake-seat-secret-0123456789abcdef";
    // How often someone waited for the identity files before sending them.
    mutable int keptWaits = 0;
    std::string operatingSystem = "Test OS 1.0";
    std::string systemLanguage = "en-US";
    RuntimePlatform platform = RuntimePlatform::Other;
    std::string appVersion = "0.1.0";
    // The three paths are only strings: nothing here creates the directories.
    std::string dataPath = "/tmp/whovote-test/data";
    std::string cachePath = "/tmp/whovote-test/cache";
    std::string configPath = "/tmp/whovote-test/config";
    int screenWidth = 1284;
    int screenHeight = 2778;
    // Covers the whole default screen. It is not derived from screenWidth and screenHeight, so a
    // test that changes the size must set this as well.
    PixelRect safeArea{0, 0, 1284, 2778};
    bool keepScreenOn = false;
    int keepScreenOnCalls = 0;

    std::string DeviceUniqueIdentifier() const override { return deviceId; }
    std::string SeatSecret() const override { return seatSecret; }
    // Reports success at once without waiting; the counter is mutable because the method is const.
    bool WaitKept() const override {
        ++keptWaits;
        return true;
    }
    std::string OperatingSystem() const override { return operatingSystem; }
    std::string SystemLanguage() const override { return systemLanguage; }
    RuntimePlatform Platform() const override { return platform; }
    std::string AppVersion() const override { return appVersion; }
    std::string PersistentDataPath() const override { return dataPath; }
    std::string TemporaryCachePath() const override { return cachePath; }
    std::string ConfigPath() const override { return configPath; }
    int ScreenWidth() const override { return screenWidth; }
    int ScreenHeight() const override { return screenHeight; }
    PixelRect SafeArea() const override { return safeArea; }
    // Counts each call, even one that repeats the current value, so a test can spot redundant
    // calls.
    void SetKeepScreenOn(bool on) override { keepScreenOn = on; ++keepScreenOnCalls; }
    bool KeepScreenOn() const override { return keepScreenOn; }
};

} // namespace platform
