/*
 * Checks where a picked picture's path comes from: a prepared answer, a dialog function handed in,
 * or a separate picker program. The fixture builds a picker that shares its permission object and
 * records opened addresses, and its Pick helper runs one request and waits for the answer. Two
 * results are kept apart throughout: the permission returned by the call itself, and the path
 * delivered later through the callback. A parameterized suite replaces the picker program with
 * short shell scripts to cover its ways of ending.
 */
#include "platform/qt/QtMediaPicker.h"

#include "QtTestApp.h"
#include "platform/qt/QtPermissions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using platform::Permission;
using platform::PermissionKind;
using platform::PickSource;
using platform::QtMediaPicker;

namespace {

using Answer = std::optional<std::optional<std::string>>; // none: no answer came
// An answer that came but holds no path, as after a cancel. The in-place form fills the outer
// optional with an empty inner one; a plain nullopt would empty the outer one and mean that no
// answer came, which is what Answer() stands for in the tests.
const Answer NOTHING{std::in_place, std::nullopt};
Answer PathAnswer(const char* path) { return Answer{std::in_place, path}; }

class QtMediaPickerTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::EnsureQtApp(); }
    // The picker keeps a pointer to the fixture's permissions and an opener that captures the
    // fixture, so it must not outlive the test. The opener only records the address and reports
    // success, so nothing is opened on the desktop.
    QtMediaPicker Make(bool dialogs, QtMediaPicker::FileDialog dialog = {}, std::string program = {}) {
        QtMediaPicker::Options o;
        o.permissions = &permissions;
        o.cacheFolder = "/tmp";
        o.settingsFolder = "/home/p/.config/whovote/default";
        o.opener = [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        o.allowDialogs = dialogs;
        o.fileDialog = std::move(dialog);
        o.pickerProgram = std::move(program);
        return QtMediaPicker(o);
    }
    // Waits for the pick's answer; nullopt inside: cancelled / nothing.
    Answer Pick(QtMediaPicker& picker, Permission expected, PickSource source) {
        Answer got;
        auto cb = [&](std::optional<std::string> path) { got = path; };
        const Permission p = source == PickSource::Gallery
                                 ? picker.PickImageFromGallery(cb, "", "image/*")
                                 : picker.TakePicture(cb, -1, true, platform::PreferredCamera::Default);
        EXPECT_EQ(p, expected);
        // The callback must not run before the request has returned, even when the answer is
        // already queued or the dialog replies immediately; callers may rely on having the
        // permission first.
        EXPECT_FALSE(got) << "answered inside the call";
        if (expected == Permission::Granted) EXPECT_TRUE(testsupport::WaitUntil([&] { return got.has_value(); }));
        else testsupport::WaitUntil([] { return false; }, 30);
        return got;
    }
    platform::QtPermissions permissions;
    std::vector<QUrl> opened;
};

TEST_F(QtMediaPickerTest, QueuedAnswersReplaceTheDialogAndCamera) {
    QtMediaPicker picker = Make(false);
    // The camera's answer is queued first but taken last: each source has its own order, and
    // within the gallery the path comes before the cancel.
    picker.QueueAnswer(PickSource::Camera, "/tmp/cam.jpg");
    picker.QueueAnswer(PickSource::Gallery, "/tmp/a.png");
    picker.QueueAnswer(PickSource::Gallery, std::nullopt);
    EXPECT_EQ(Pick(picker, Permission::Granted, PickSource::Gallery), PathAnswer("/tmp/a.png"));
    EXPECT_EQ(Pick(picker, Permission::Granted, PickSource::Gallery), NOTHING);
    EXPECT_EQ(Pick(picker, Permission::Granted, PickSource::Camera), PathAnswer("/tmp/cam.jpg"));
    EXPECT_FALSE(picker.IsCameraBusy());
}

TEST_F(QtMediaPickerTest, UnderAutomationARequestWaitsForTheNextAnswer) {
    QtMediaPicker picker = Make(false);
    Answer gallery, camera;
    picker.PickImageFromGallery([&](std::optional<std::string> p) { gallery = p; }, "", "image/*");
    picker.TakePicture([&](std::optional<std::string> p) { camera = p; }, -1, true, platform::PreferredCamera::Default);
    testsupport::WaitUntil([] { return false; }, 30);
    EXPECT_FALSE(gallery) << "nothing prepared: the request waits, it is not cancelled";
    EXPECT_FALSE(camera);

    picker.QueueAnswer(PickSource::Camera, "/tmp/cam.jpg");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return camera.has_value(); }));
    EXPECT_EQ(camera, PathAnswer("/tmp/cam.jpg"));
    EXPECT_FALSE(gallery) << "an answer for the camera is not the gallery's";

    // An answer for either source goes to the first waiting request, once.
    picker.QueueAnswerAny(std::nullopt);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return gallery.has_value(); }));
    EXPECT_EQ(gallery, NOTHING);

    // This time the answer is there before the request, and the camera takes it. The gallery
    // request that follows must find nothing left.
    picker.QueueAnswerAny("/tmp/any.png");
    EXPECT_EQ(Pick(picker, Permission::Granted, PickSource::Camera), PathAnswer("/tmp/any.png"));
    Answer later;
    picker.PickImageFromGallery([&](std::optional<std::string> p) { later = p; }, "", "image/*");
    testsupport::WaitUntil([] { return false; }, 30);
    EXPECT_FALSE(later) << "a source-free answer is used once, not twice";
}

TEST_F(QtMediaPickerTest, RefusedPermissionAnswersAtOnceAndPicksNothing) {
    QtMediaPicker picker = Make(false);
    picker.QueueAnswer(PickSource::Gallery, "/tmp/a.png");
    permissions.SetAnswer(PermissionKind::Photos, Permission::Denied);
    permissions.SetAnswer(PermissionKind::Camera, Permission::ShouldAsk);
    // An empty outer value means the callback never ran. A refused request must also leave the
    // queue untouched, or the permitted pick at the end would find no answer.
    EXPECT_EQ(Pick(picker, Permission::Denied, PickSource::Gallery), Answer());
    EXPECT_EQ(Pick(picker, Permission::ShouldAsk, PickSource::Camera), Answer());
    // The queued answer waits for a permitted pick.
    permissions.SetAnswer(PermissionKind::Photos, Permission::Granted);
    EXPECT_EQ(Pick(picker, Permission::Granted, PickSource::Gallery), PathAnswer("/tmp/a.png"));
}

TEST_F(QtMediaPickerTest, GalleryUsesTheGivenDialogWithAnImageFilter) {
    std::string filter;
    // The dialog function calls back before it returns, yet Pick still demands that the answer
    // arrive after the request, so the picker has to pass it on later.
    QtMediaPicker picker = Make(true, [&](const std::string&, const std::string& f, platform::PickCallback done) {
        filter = f;
        done("/home/p/Pictures/me.jpg");
    });
    EXPECT_EQ(Pick(picker, Permission::Granted, PickSource::Gallery),
              PathAnswer("/home/p/Pictures/me.jpg"));
    EXPECT_NE(filter.find("*.png"), std::string::npos);
}

// The gallery's dialog is a program of its own: what it prints is the pick.
struct PickerCase {
    const char* what;
    const char* script;  // the program's body (sh); null: no such program
    std::optional<std::string> picked;
    friend void PrintTo(const PickerCase& c, std::ostream* os) { *os << c.what; }
};

class PickerProgram : public QtMediaPickerTest, public ::testing::WithParamInterface<PickerCase> {};

TEST_P(PickerProgram, WhatItPrintsIsThePick) {
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("picker"));
    // Without a script the file is never created, which is the case of a program that cannot be
    // started.
    if (GetParam().script) {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("#!/bin/sh\n") + GetParam().script + "\n");
        // The script must be closed before it is run: that writes out what is buffered, and Linux
        // refuses to execute a file that is still open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QtMediaPicker picker = Make(true, {}, program.toStdString());
    EXPECT_EQ(Pick(picker, Permission::Granted, PickSource::Gallery), Answer(std::in_place, GetParam().picked));
}

// A path counts only if the program ends normally with code 0 and prints one line, whose line end
// is removed. An exit code of 3, a kill signal or a second line all turn into the same answer as a
// cancel, so the request never stays open.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickerProgram,
    ::testing::Values(
        PickerCase{"a chosen file, spaces and all", "printf '%s\\n' '/home/p/Pictures/me and mum \xc3\xa9.jpg'",
                   "/home/p/Pictures/me and mum \xc3\xa9.jpg"},
        PickerCase{"the image filter is its second argument", "printf '%s\\n' \"$2\"",
                   QtMediaPicker::FilterFor("image/*")},
        PickerCase{"cancelled: nothing printed", "exit 0", std::nullopt},
        PickerCase{"failed: what it printed is not taken", "echo /tmp/half.png; exit 3", std::nullopt},
        PickerCase{"killed", "kill -9 $$", std::nullopt},
        PickerCase{"more than one line is not a file", "printf '/tmp/a.png\\n/tmp/b.png\\n'", std::nullopt},
        PickerCase{"missing program", nullptr, std::nullopt}));

// The real picker program opens its dialog and answers with the file chosen in it.
TEST_F(QtMediaPickerTest, ThePickerProgramsDialogAnswers) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("me.png"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The content is no picture at all, and the path must still come back: choosing a file does
    // not include decoding it.
    f.write("not really a png");
    f.close();
    // Set before the picker starts its program, so that the program inherits it, and removed
    // before the check so that later tests in this process do not see it.
    qputenv("WHOVOTE_PICKER_SELECT", file.toUtf8());
    QtMediaPicker picker = Make(true, {}, WHOVOTE_PICKER_FILE);
    const Answer got = Pick(picker, Permission::Granted, PickSource::Gallery);
    qunsetenv("WHOVOTE_PICKER_SELECT");
    EXPECT_EQ(got, PathAnswer(file.toUtf8().constData()));
}

TEST_F(QtMediaPickerTest, SettingsOpenerOpensTheConfigFolder) {
    QtMediaPicker picker = Make(false);
    EXPECT_TRUE(picker.CanOpenSettings());
    EXPECT_TRUE(picker.OpenSettings());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile("/home/p/.config/whovote/default"));
}

} // namespace
