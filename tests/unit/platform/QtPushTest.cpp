/*
 * Runs QtPush against a temporary folder and a shared QtPermissions object, checking readiness,
 * the token, the permission answer and message delivery. Questions to QtPush are answered through
 * a callback after the call has returned, so the tests ask through a helper that runs until the
 * answer arrives. Messages and token events come through subscriptions instead and are collected
 * in vectors.
 */
#include "platform/qt/QtPush.h"

#include "LogCapture.h"
#include "QtTestApp.h"
#include "platform/qt/QtPermissions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::PushDependencyStatus;
using platform::QtPush;

namespace {

class QtPushTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::EnsureQtApp(); }
    template <class T>
    T Await(const std::function<void(std::function<void(T)>)>& start) {
        // With T itself an optional, as for the token, the outer optional tells "not answered yet"
        // from "answered with no token". A timeout records a failure and returns T{}, so the test
        // goes on.
        std::optional<T> got;
        start([&](T v) { got = std::move(v); });
        EXPECT_FALSE(got) << "answered inside the call";
        EXPECT_TRUE(testsupport::WaitUntil([&] { return got.has_value(); }));
        return got.value_or(T{});
    }
    std::optional<std::string> Token(QtPush& push) {
        return Await<std::optional<std::string>>([&](auto cb) { push.GetToken(cb); });
    }
    QTemporaryDir dir;
    platform::QtPermissions permissions;
};

TEST_F(QtPushTest, EnabledStandInIsReadyAndKeepsOneTokenPerProfile) {
    LogCapture logs;
    QtPush push(dir.path().toStdString(), &permissions, true);
    EXPECT_EQ(Await<PushDependencyStatus>([&](auto cb) { push.CheckAndFixDependencies(cb); }),
              PushDependencyStatus::Available);
    std::vector<std::string> events;
    auto sub = push.OnTokenReceived().Subscribe([&](const std::string& t) { events.push_back(t); });
    const auto token = Token(push);
    ASSERT_TRUE(token);
    EXPECT_GE(token->size(), 40u);
    // Compared before the second request, so this shows that the first one announced the token
    // exactly once.
    EXPECT_EQ(events, std::vector<std::string>{*token});
    EXPECT_EQ(Token(push), token);

    // A second object on the same folder, while the first still lives, must give the same token.
    QtPush later(dir.path().toStdString(), &permissions, true);
    EXPECT_EQ(Token(later), token);
    EXPECT_EQ(QFile::permissions(dir.path() + "/" + QtPush::TOKEN_FILE) & (QFile::ReadOther | QFile::ReadGroup), 0);
    for (const auto& line : LogCapture::Lines()) EXPECT_EQ(line.find(*token), std::string::npos) << line;

    QTemporaryDir other;
    QtPush otherProfile(other.path().toStdString(), &permissions, true);
    EXPECT_NE(Token(otherProfile), token);
}

TEST_F(QtPushTest, DisabledStandInIsUnavailableWithoutToken) {
    QtPush push(dir.path().toStdString(), &permissions, false);
    // Any status other than Available passes.
    EXPECT_NE(Await<PushDependencyStatus>([&](auto cb) { push.CheckAndFixDependencies(cb); }),
              PushDependencyStatus::Available);
    EXPECT_EQ(Token(push), std::nullopt);
}

TEST_F(QtPushTest, PermissionFollowsTheSetting) {
    QtPush push(dir.path().toStdString(), &permissions, true);
    EXPECT_TRUE(Await<bool>([&](auto cb) { push.RequestPermission(cb); }));
    // Changed on the permissions object after push has already answered true, so a remembered
    // answer would fail the next check.
    permissions.SetAnswer(platform::PermissionKind::Notifications, platform::Permission::Denied);
    EXPECT_FALSE(Await<bool>([&](auto cb) { push.RequestPermission(cb); }));
}

TEST_F(QtPushTest, LocalMessagesReachListeners) {
    QtPush push(dir.path().toStdString(), &permissions, true);
    std::vector<std::string> ids;
    auto sub = push.OnMessageReceived().Subscribe([&](const platform::PushMessage& m) { ids.push_back(m.messageId); });
    push.DeliverLocalMessage({"m1", "server", "t", "b", {{"k", "v"}}});
    // No wait here: the listener has to run inside DeliverLocalMessage.
    EXPECT_EQ(ids, std::vector<std::string>{"m1"});
}

} // namespace
