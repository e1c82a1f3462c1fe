/*
 * Shares files, text and links from the desktop through a QtShare whose opener is a lambda that
 * records each URL, so no outside program starts. SetUp writes a small source file into a
 * temporary folder, Make builds the share around the recorder, and Run sends one request and waits
 * for its answer. The tests then compare the answer, the copies made and the recorded URLs in
 * their order.
 */
#include "platform/qt/QtShare.h"

#include "QtTestApp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

using platform::QtShare;
using platform::ShareRequest;
using platform::ShareResult;

namespace {

class QtShareTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::EnsureQtApp();
        shot = dir.path() + "/cache/shared img.png";
        QDir().mkpath(dir.path() + "/cache");
        QFile f(shot);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG fake bytes");
    }
    ShareResult Run(QtShare& share, const ShareRequest& request) {
        std::optional<ShareResult> result;
        share.Share(request, [&](ShareResult r) { result = r; });
        // The answer has to come later through the event loop, so the optional must still be empty
        // when Share returns.
        EXPECT_FALSE(result) << "answered inside Share";
        EXPECT_TRUE(testsupport::WaitUntil([&] { return result.has_value(); }));
        // A timeout yields Cancelled, which no test here expects, so the caller's comparison fails
        // too instead of reading an empty optional.
        return result.value_or(ShareResult::Cancelled);
    }
    QtShare Make(bool openerWorks = true) {
        // The lambda keeps a pointer to the fixture, so the returned share must not outlive it.
        // Its return value tells QtShare whether opening worked.
        return QtShare((dir.path() + "/Pictures").toStdString(), [this, openerWorks](const QUrl& url) {
            opened.push_back(url);
            return openerWorks;
        });
    }
    QTemporaryDir dir;
    QString shot;
    std::vector<QUrl> opened;
};

TEST_F(QtShareTest, PlainShareCopiesIntoPicturesAndOpensTheCopy) {
    QtShare share = Make();
    ShareRequest request;
    request.files = {shot.toStdString()};
    EXPECT_EQ(Run(share, request), ShareResult::Done);
    ASSERT_EQ(share.LastCopies().size(), 1u);
    const QString copy = QString::fromStdString(share.LastCopies()[0]);
    // The copy's name gets a suffix between base name and extension, so just its two ends are
    // compared.
    EXPECT_TRUE(copy.startsWith(dir.path() + "/Pictures/Whovote/shared img "));
    EXPECT_TRUE(copy.endsWith(".png"));
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\x89PNG fake bytes"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(copy));
}

TEST_F(QtShareTest, AimedShareOpensTheWebPageWhereOneExists) {
    QtShare share = Make();
    EXPECT_TRUE(share.IsAppInstalled("com.whatsapp"));
    EXPECT_FALSE(share.IsAppInstalled("com.snapchat.android"));
    EXPECT_FALSE(share.IsAppInstalled("com.instagram.android"));

    ShareRequest request;
    request.files = {shot.toStdString()};
    request.text = "I won & you didn't";
    request.url = "https://example.org/get?x=1";
    request.targetPackage = "com.whatsapp";
    EXPECT_EQ(Run(share, request), ShareResult::Done);
    // The copied file opens first and the web page second, so the order in `opened` matters.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(opened[0].isLocalFile());
    EXPECT_EQ(opened[1].host(), "wa.me");
    // Text and link are joined by one space. The "&" in the text must not split the query, so the
    // value has to decode back whole.
    EXPECT_EQ(QUrlQuery(opened[1]).queryItemValue("text", QUrl::FullyDecoded),
              "I won & you didn't https://example.org/get?x=1");

    // An app without a web page gets the plain share.
    opened.clear();
    request.targetPackage = "com.snapchat.android";
    EXPECT_EQ(Run(share, request), ShareResult::Done);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].isLocalFile());
}

TEST_F(QtShareTest, FailuresAreReportedAsFailed) {
    QtShare share = Make();
    ShareRequest missing;
    missing.files = {(dir.path() + "/nope.png").toStdString()};
    EXPECT_EQ(Run(share, missing), ShareResult::Failed);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(Run(share, ShareRequest{}), ShareResult::Failed);

    // The source file exists this time, so the opener's false is what turns the answer into
    // Failed.
    QtShare refusing = Make(false);
    ShareRequest request;
    request.files = {shot.toStdString()};
    EXPECT_EQ(Run(refusing, request), ShareResult::Failed);
}

TEST_F(QtShareTest, LinkOnlyShareOpensTheLink) {
    QtShare share = Make();
    ShareRequest request;
    request.url = "https://example.org/whovote";
    EXPECT_EQ(Run(share, request), ShareResult::Done);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("https://example.org/whovote"));
    // A link with the file scheme must fail before the opener is called, hence the emptied list.
    request.url = "file:///etc/passwd";
    opened.clear();
    EXPECT_EQ(Run(share, request), ShareResult::Failed);
    EXPECT_TRUE(opened.empty());
}

} // namespace
