/*
 * Checks through captured log lines that QtSound refuses names that are not plain file names, and
 * that a machine without audio output logs the lack once, however many sounds are asked for.
 */
#include "platform/qt/QtSound.h"

#include "LogCapture.h"
#include "QtTestApp.h"

#include <QAudioDevice>
#include <QMediaDevices>

#include <gtest/gtest.h>

namespace {

TEST(QtSoundTest, NamesOutsideTheSoundFolderAreRefused) {
    testsupport::EnsureQtApp();
    platform::QtSound sound("/nonexistent/sounds");
    LogCapture logs;
    // Five names, five refusals: a parent path, an absolute path, a backslash, a leading dot and
    // an empty name.
    for (const char* name : {"../secret.wav", "/etc/passwd", "a\\b.wav", ".hidden.wav", ""}) sound.PlayOneShot(name);
    EXPECT_EQ(logs.Count("not a sound name"), 5u);
}

TEST(QtSoundTest, WithoutAudioDeviceEveryPlayIsSilentWithOneLogLine) {
    testsupport::EnsureQtApp();
    if (!QMediaDevices::audioOutputs().isEmpty()) GTEST_SKIP() << "this machine has an audio output";
    platform::QtSound sound(WHOVOTE_ASSETS_DIR "/sounds");
    LogCapture logs;
    sound.PlayOneShot("wrong_pin.wav");
    sound.PlayOneShot("wrong_pin.wav");
    sound.PlayOneShot("other.wav");
    EXPECT_EQ(logs.Count("no audio output device"), 1u);
}

} // namespace
