/*
 * Checks the Extensions helpers: blank-text tests, positions and slides that take an element out
 * of its parent, square readable copies, and the loading of player pictures. Geometry tests build
 * a parent and child and move time by ticking the engine. Picture tests call LoadAvatar, which
 * leaves a request with the fake HTTP service; the test then answers it and looks at both the
 * DataManager table and the images that were waiting. Those tests depend on the device fixture
 * having bound Extensions to the fakes, while the blank-text and readable-copy tests need no
 * engine.
 */
#include "DeviceFixture.h"

#include "engine/components/Image.h"
#include "engine/render/Sprite.h"

#include <QBuffer>
#include <QPainter>

using engine::Element;
using engine::Vector2;

// ---------------------------------------------------------------------------------------------
// Blank text

TEST(ExtensionsBlank, NoneEmptyAndBlanksAreBlankTextIsNot) {
    EXPECT_TRUE(Extensions::IsNullOrEmpty(std::optional<std::string>()));
    // The cast gives the null a C-string type; building a std::string from it would be undefined
    // behaviour, so it has to be recognised before any conversion.
    EXPECT_TRUE(Extensions::IsNullOrEmpty(static_cast<const char*>(nullptr)));
    struct Case { const char* text; bool blank; };
    // The last case is a non-ASCII character in UTF-8, whose bytes must not be taken for blanks.
    // The padded letter shows that blanks around a text do not make it blank.
    for (const Case& c : {Case{"", true}, Case{" ", true}, Case{" \t\r\n ", true}, Case{"a", false},
                          Case{"  a  ", false}, Case{"\xE2\x9C\x93", false}}) {
        // The same text goes through the std::string, optional and QString forms, which have to
        // agree.
        EXPECT_EQ(Extensions::IsNullOrEmpty(std::string(c.text)), c.blank) << '"' << c.text << '"';
        EXPECT_EQ(Extensions::IsNullOrEmpty(std::optional<std::string>(c.text)), c.blank) << '"' << c.text << '"';
        EXPECT_EQ(Extensions::IsNullOrEmpty(QString::fromUtf8(c.text)), c.blank) << '"' << c.text << '"';
    }
}

// ---------------------------------------------------------------------------------------------
// Slide geometry

namespace {
// The defaults are centre anchors and a centre pivot, with a zero position and size.
struct Placement {
    Vector2 anchorMin{0.5, 0.5};
    Vector2 anchorMax{0.5, 0.5};
    Vector2 pivot{0.5, 0.5};
    Vector2 anchored;
    Vector2 sizeDelta;
};
// The last four vectors are the expected answers for the child as placed, with y growing upwards.
struct SlideCase {
    const char* name;
    Vector2 parentSize;
    Vector2 parentPivot;
    Placement child;
    Vector2 left, right, up, bottom;
};

// Anchors and pivot go in first because the size delta and anchored position are measured against
// them.
void Apply(Element* e, const Placement& p) {
    e->SetAnchors(p.anchorMin, p.anchorMax);
    e->SetPivot(p.pivot);
    e->SetSizeDelta(p.sizeDelta);
    e->SetAnchoredPosition(p.anchored);
}
} // namespace

class SlideGeometryTest : public DeviceTest {};

// Pins the outside positions as plain numbers and checks that asking for them has no side effect
// on the element.
TEST_F(SlideGeometryTest, OutsidePositionsForATableOfPlacements) {
    // Across an edge, the answer is the parent's edge plus half the child's size. In the first
    // case x is 1080/2 + 200/2 = 640 and y is 1920/2 + 100/2 = 1010. The stretched child is 1080 -
    // 80 = 1000 wide, giving 540 + 500 = 1040. With the bottom-left parent pivot the parent spans
    // 0 to 800, so left is 0 - 50 and right is 800 + 50, and the kept y of 300 is the parent's
    // centre seen from that pivot.
    const SlideCase cases[] = {
        // The reference example: 200 x 100 centred in 1080 x 1920 at (0, 50).
        {"centred 200x100 in 1080x1920", {1080, 1920}, {0.5, 0.5}, {{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0, 50}, {200, 100}},
         {-640, 50}, {640, 50}, {0, 1010}, {0, -1010}},
        // Off-centre: only the coordinate across the edge changes, the other is kept.
        {"off-centre 300x200", {1080, 1920}, {0.5, 0.5}, {{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {100, -30}, {300, 200}},
         {-690, -30}, {690, -30}, {100, 1060}, {100, -1060}},
        // Anchored to the top-left corner with a top-left pivot: the answers are still centre-anchored
        // positions carrying the current anchored coordinate along the edge.
        {"top-left anchored", {1080, 1920}, {0.5, 0.5}, {{0, 1}, {0, 1}, {0, 1}, {20, -40}, {200, 100}},
         {-640, -40}, {640, -40}, {20, 1010}, {20, -1010}},
        // Stretched with a margin: the size is the rect's (1000 x 1840), not the size delta.
        {"stretched with margins", {1080, 1920}, {0.5, 0.5}, {{0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {-80, -80}},
         {-1040, 0}, {1040, 0}, {0, 1880}, {0, -1880}},
        // The full phone canvas.
        {"button in the phone canvas", {1284, 2778}, {0.5, 0.5}, {{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {-42, 600}, {180, 180}},
         {-732, 600}, {732, 600}, {-42, 1479}, {-42, -1479}},
        // A parent whose pivot is not its centre: the positions are relative to that pivot, as the
        // rect transform defines local positions (they are outside only for a centred pivot).
        {"parent pivot bottom-left", {800, 600}, {0, 0}, {{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0, 0}, {100, 100}},
         {-50, 300}, {850, 300}, {400, 650}, {400, -50}},
    };
    for (const SlideCase& c : cases) {
        SCOPED_TRACE(c.name);
        Element* parent = Root()->AddChild("parent");
        parent->SetPivot(c.parentPivot);
        parent->SetSizeDelta(c.parentSize);
        Element* child = parent->AddChild("child");
        Apply(child, c.child);

        // The four calls run in a row on one child, so a call that disturbed the placement would
        // also spoil the answers after it.
        EXPECT_VEC_NEAR(Extensions::PositionOutLeft(child), c.left.x, c.left.y, 1e-9);
        EXPECT_VEC_NEAR(Extensions::PositionOutRight(child), c.right.x, c.right.y, 1e-9);
        EXPECT_VEC_NEAR(Extensions::PositionOutUp(child), c.up.x, c.up.y, 1e-9);
        EXPECT_VEC_NEAR(Extensions::PositionOutBottom(child), c.bottom.x, c.bottom.y, 1e-9);

        // The element is left exactly as it was found.
        EXPECT_EQ(child->AnchorMin(), c.child.anchorMin);
        EXPECT_EQ(child->AnchorMax(), c.child.anchorMax);
        EXPECT_EQ(child->Pivot(), c.child.pivot);
        EXPECT_EQ(child->AnchoredPosition(), c.child.anchored);
        EXPECT_EQ(child->SizeDelta(), c.child.sizeDelta);
        parent->Destroy();
        // A zero-length tick lets the engine run a frame after the destroy without moving time on,
        // before the next case adds a parent of the same name.
        engine->Tick(0);
    }
}

// Checks the same positions by their effect on screen instead of by number. At x = -640 the child
// covers -740 to -540, and -540 is the parent's left edge. Centre anchors on the child are what
// make the answer usable directly as its anchored position.
TEST_F(SlideGeometryTest, PositionOutPutsACentredElementJustOutsideTheParent) {
    Element* parent = Box(Root(), "parent", {0, 0}, {1080, 1920});
    Element* child = Box(parent, "child", {0, 50}, {200, 100});
    const auto parentRect = parent->WorldRect();
    child->SetAnchoredPosition(Extensions::PositionOutLeft(child));
    EXPECT_NEAR(child->WorldRect().XMax(), parentRect.XMin(), 1e-9);
    child->SetAnchoredPosition(Extensions::PositionOutRight(child));
    EXPECT_NEAR(child->WorldRect().XMin(), parentRect.XMax(), 1e-9);
    // The child still stands at x = 640 from the step before, and that coordinate is carried
    // along. This does no harm here, since the vertical checks compare y edges alone.
    child->SetAnchoredPosition(Extensions::PositionOutUp(child));
    EXPECT_NEAR(child->WorldRect().YMin(), parentRect.YMax(), 1e-9);
    child->SetAnchoredPosition(Extensions::PositionOutBottom(child));
    EXPECT_NEAR(child->WorldRect().YMax(), parentRect.YMin(), 1e-9);
}

// Follows each slide frame by frame, so that a jump at the start is caught as well as a wrong end
// position.
TEST_F(SlideGeometryTest, AnimateOutSlidesFromWhereItStandsWithoutAJump) {
    using Animate = void (*)(Element*, double);
    struct Case { const char* name; Animate animate; Vector2 end; bool horizontal; };
    const Case cases[] = {
        {"left", &Extensions::AnimateOutLeft, {-640, 50}, true},
        {"right", &Extensions::AnimateOutRight, {640, 50}, true},
        {"top", &Extensions::AnimateOutTop, {0, 1010}, false},
        {"bottom", &Extensions::AnimateOutBottom, {0, -1010}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Element* parent = Box(Root(), "parent", {0, 0}, {1080, 1920});
        Element* child = Box(parent, "child", {0, 50}, {200, 100});
        c.animate(child, 0.5);
        EXPECT_EQ(child->AnchoredPosition(), Vector2(0, 50)) << "nothing moves before the first frame";

        const double step = 1.0 / 60.0;
        Vector2 previous = child->AnchoredPosition();
        // A negative value marks the first step as not yet measured, since a measured distance
        // cannot be below zero.
        double firstStep = -1;
        // Forty frames of 1/60 s make about 0.67 s, which runs past the 0.5 s slide, so the final
        // checks see it finished.
        for (int frame = 0; frame < 40; ++frame) {
            engine->Tick(step);
            const Vector2 now = child->AnchoredPosition();
            const double moved = c.horizontal ? std::abs(now.x - previous.x) : std::abs(now.y - previous.y);
            // The horizontal slides start at x = 0 and the vertical ones at y = 50, so the way is
            // 640 for left and right, 1010 - 50 = 960 for top and 1060 for bottom.
            if (firstStep < 0) firstStep = moved;
            // Out-quad's steepest frame is its first: about 2 x (1/30) of the way, never a jump.
            const double way = c.horizontal ? std::abs(c.end.x) : std::abs(c.end.y - 50);
            // The slide takes 30 frames, so the first covers 1 - (29/30)^2, about 0.066 of the
            // way. The limit of 0.07 sits just above that: for a way of 640 it allows 44.8 units,
            // and the first frame moves about 42.
            EXPECT_LE(moved, 0.07 * way) << "frame " << frame;
            // Only the coordinate across the edge moves.
            if (c.horizontal) EXPECT_EQ(now.y, 50);
            else EXPECT_EQ(now.x, 0);
            previous = now;
        }
        EXPECT_GT(firstStep, 0) << "the slide starts on the first frame";
        EXPECT_VEC_NEAR(child->AnchoredPosition(), c.end.x, c.end.y, 1e-9);
        // A tween still registered after arrival could go on writing to the element and undo a
        // later placement.
        EXPECT_FALSE(engine->TweenManager().IsTweening(child));
        parent->Destroy();
        engine->Tick(0);
    }
}

// Samples the slide halfway in time, where a different ease would show up as a different position.
TEST_F(SlideGeometryTest, AnimateOutUsesTheDefaultEase) {
    Element* parent = Box(Root(), "parent", {0, 0}, {1080, 1920});
    Element* child = Box(parent, "child", {0, 50}, {200, 100});
    Extensions::AnimateOutLeft(child, 1.0);
    engine->Advance(0.5, 0.25);
    // The slide starts at x = 0, so the eased fraction times -640 is the whole expected position.
    // With an out-quad ease, half the time gives 0.75 and x = -480.
    const double expected = -640 * engine::EvaluateEase(engine::DEFAULT_EASE, 0.5);
    EXPECT_NEAR(child->AnchoredPosition().x, expected, 1e-6);
}

// ---------------------------------------------------------------------------------------------
// Readable copy

TEST(ExtensionsReadableTexture, EveryPictureBecomes512Square) {
    testsupport::EnsureQtApp();
    QImage source(1024, 768, QImage::Format_RGB32);
    source.fill(Qt::red);
    // The temporary painter is destroyed at the end of this statement, so painting has finished
    // before the source is read.
    QPainter(&source).fillRect(512, 0, 512, 768, Qt::blue);

    const QImage copy = Extensions::GetReadableTexture(source);
    ASSERT_EQ(copy.size(), QSize(512, 512));
    // Stretched, not cropped: the left half stays red, the right half blue, top to bottom.
    EXPECT_EQ(QColor(copy.pixel(64, 10)), QColor(Qt::red));
    EXPECT_EQ(QColor(copy.pixel(64, 500)), QColor(Qt::red));
    // Column 448 of the copy comes from about column 896 of the source, which is blue. A copy that
    // merely cut out the first 512 columns would be red here.
    EXPECT_EQ(QColor(copy.pixel(448, 256)), QColor(Qt::blue));
    EXPECT_EQ(source.size(), QSize(1024, 768)) << "the source is not touched";

    // The pixels of this image are uninitialised, so nothing but the size of its copy may be
    // compared.
    const QImage tiny = Extensions::GetReadableTexture(QImage(3, 7, QImage::Format_ARGB32));
    EXPECT_EQ(tiny.size(), QSize(512, 512));
    const QImage blank = Extensions::GetReadableTexture(QImage());
    EXPECT_EQ(blank.size(), QSize(512, 512));
    // A null image gives a fully transparent square, not another null image.
    EXPECT_EQ(qAlpha(blank.pixel(256, 256)), 0);
}

// ---------------------------------------------------------------------------------------------
// Player pictures

namespace {
// Builds a response body holding a real encoded picture of one colour. PNG is lossless, so the
// colour can be compared exactly after decoding.
std::string Png(int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}
} // namespace

// Adds a placeholder and a default address to the device fixture. The tests tell pictures apart by
// their size, so the sizes they send differ from the placeholder's 4 x 4.
class AvatarTest : public DeviceTest {
protected:
    void SetUp() override {
        // The base goes first because it prepares the Qt application and binds Extensions to the
        // fake HTTP service.
        DeviceTest::SetUp();
        QImage art(4, 4, QImage::Format_ARGB32);
        art.fill(Qt::gray);
        placeholder = engine::Sprite::FromImage(art);
    }
    engine::Image* NewImage(const char* name) {
        Element* e = Box(Root(), name, {0, 0}, {200, 200});
        return e->AddComponent<engine::Image>();
    }
    // This is the size of the picture itself, not of the 200 x 200 element that shows it.
    static QSizeF Shown(const engine::Image* image) { return image->GetSprite().NaturalSize(); }

    engine::Sprite placeholder;
    // The query part matters: the failure test searches the log for it to show that queries are
    // left out.
    const std::string url = "https://pictures.example.com/p/alice.png?size=512";
};

// The table is keyed by player id, so once an id has a picture the address passed with it no
// longer matters.
TEST_F(AvatarTest, AnAddressIsFetchedOnceAndTheTableServesEveryLaterCall) {
    engine::Image* first = NewImage("imgFirst");
    Extensions::LoadAvatar(first, url, "alice", &placeholder);
    EXPECT_TRUE(first->GetSprite() == placeholder) << "the placeholder goes in at once";
    ASSERT_EQ(fake.http.Count(), 1u);
    EXPECT_EQ(fake.http.Last().kind, platform::FakeHttp::Kind::Picture);
    EXPECT_EQ(fake.http.Last().request.url, url);
    // The byte limit travels with the request, so the HTTP side knows the cap before the body
    // arrives.
    EXPECT_EQ(fake.http.Last().maxBytes, platform::ImageLimits{}.maxBytes);

    fake.http.RespondLast(200, Png(30, 20, Qt::blue));
    EXPECT_EQ(Shown(first), QSizeF(30, 20));
    EXPECT_EQ(first->Shape(), engine::ImageShape::Circle);
    ASSERT_NE(data->GetPFPFromDictionary("alice"), nullptr);

    // Later calls for the id show the cached picture at once, whatever the address.
    engine::Image* second = NewImage("imgSecond");
    Extensions::LoadAvatar(second, url, "alice", &placeholder);
    // This image is given no placeholder and another address, so the picture it shows can come
    // from nowhere but the table.
    engine::Image* third = NewImage("imgThird");
    Extensions::LoadAvatar(third, "https://elsewhere.example.com/new.png", "alice");
    EXPECT_EQ(fake.http.Count(), 1u) << "no second request";
    EXPECT_EQ(Shown(second), QSizeF(30, 20));
    EXPECT_EQ(Shown(third), QSizeF(30, 20));
    EXPECT_TRUE(second->Enabled());
    EXPECT_TRUE(second->GetSprite() == first->GetSprite() && third->GetSprite() == first->GetSprite())
        << "every slot shares the table's one picture, so each size of it is rasterised once";
}

// An upload larger than any place draws it is kept at the largest size drawn, its shape kept.
TEST_F(AvatarTest, ALargePictureIsKeptAtTheSizeItIsDrawn) {
    struct Case {
        QSize sent, kept;
    };
    // The longer side is brought down to 512 and the other follows: 2048 x 1024 is divided by 4,
    // and 600 x 4000 gives 600 * 512 / 4000 = 76.8, kept as 76. Pictures already within 512 stay
    // as sent and are not enlarged.
    for (const Case& c : {Case{{2048, 1024}, {512, 256}}, Case{{600, 4000}, {76, 512}}, Case{{512, 512}, {512, 512}},
                          Case{{300, 200}, {300, 200}}}) {
        engine::Image* image = NewImage("imgLarge");
        // The id and address are built from the size, so no case is served the picture of the case
        // before it.
        const std::string id = "p" + std::to_string(c.sent.width()) + "x" + std::to_string(c.sent.height());
        Extensions::LoadAvatar(image, url + "&" + id, id, &placeholder);
        fake.http.RespondLast(200, Png(c.sent.width(), c.sent.height(), Qt::darkCyan));
        EXPECT_EQ(Shown(image), QSizeF(c.kept)) << c.sent.width() << "x" << c.sent.height();
        const engine::PackedImage* packed = data->GetPFPFromDictionary(id);
        ASSERT_NE(packed, nullptr);
        const QImage kept = packed->Unpack();
        EXPECT_EQ(kept.size(), c.kept);
        // The middle pixel shows that scaling and packing kept the content and not just the
        // dimensions.
        EXPECT_EQ(kept.pixelColor(kept.width() / 2, kept.height() / 2), QColor(Qt::darkCyan));
    }
}

// The second call joins the download already under way for the same address, and the single answer
// has to reach both waiting images.
TEST_F(AvatarTest, TwoCallsBeforeTheAnswerShareOneDownload) {
    engine::Image* a = NewImage("imgA");
    engine::Image* b = NewImage("imgB");
    Extensions::LoadAvatar(a, url, "alice", &placeholder);
    Extensions::LoadAvatar(b, url, "alice", &placeholder);
    ASSERT_EQ(fake.http.Count(), 1u);
    // Counts downloads, not the images waiting on them.
    EXPECT_EQ(Extensions::PendingDownloads(), 1);
    fake.http.RespondLast(200, Png(30, 20, Qt::blue));
    EXPECT_EQ(Shown(a), QSizeF(30, 20));
    EXPECT_EQ(Shown(b), QSizeF(30, 20));
    EXPECT_EQ(Extensions::PendingDownloads(), 0);
}

// Trouble on the way (no host, a time-out, a server error) is tried again on the next call; an
// answer the client refused (too large, not a picture, a client error status) is remembered for
// the session and not fetched again, however often a screen redraws.
TEST_F(AvatarTest, AFailedOrUnusableAnswerLeavesThePlaceholderAndALogLine) {
    // The logged text is a fragment expected in the log line; remembered tells whether later calls
    // must leave the address alone.
    struct Case {
        const char* name;
        std::function<void(platform::FakeHttp&)> answer;
        const char* logged;
        bool remembered;
    };
    // The status is judged before the body, so the 500 fails although it carries a valid picture.
    // The 9000 x 1 picture is small in bytes and fails on width alone, while the last body is one
    // byte over the limit.
    const Case cases[] = {
        {"dead address", [](platform::FakeHttp& h) { h.FailLast(platform::HttpState::Error, "host not found"); }, "error", false},
        {"timed out", [](platform::FakeHttp& h) { h.FailLast(platform::HttpState::TimedOut, "timeout"); }, "timed out", false},
        {"404", [](platform::FakeHttp& h) { h.RespondLast(404, "<html>Not Found</html>"); }, "HTTP 404", true},
        {"500 with a picture", [](platform::FakeHttp& h) { h.RespondLast(500, Png(8, 8, Qt::red)); }, "HTTP 500", false},
        {"200 with html", [](platform::FakeHttp& h) { h.RespondLast(200, "<html>hello</html>"); }, "not usable", true},
        {"200 truncated png", [](platform::FakeHttp& h) { h.RespondLast(200, Png(64, 64, Qt::red).substr(0, 40)); }, "not usable", true},
        {"304 without a body", [](platform::FakeHttp& h) { h.RespondLast(304, ""); }, "not usable", true},
        {"over the width limit", [](platform::FakeHttp& h) { h.RespondLast(200, Png(9000, 1, Qt::red)); }, "not usable", true},
        {"over the byte limit", [](platform::FakeHttp& h) { h.RespondLast(200, std::string(platform::ImageLimits{}.maxBytes + 1, 'x')); }, "larger than", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so a line logged by an earlier case cannot satisfy this one,
        // and the previous sink returns at the end of the pass.
        CustomLogCapture log;
        engine::Image* image = NewImage("imgPlayer");
        const std::string id = std::string("player-") + c.name;
        // A fresh address as well as a fresh id: a refusal remembered from one case would
        // otherwise stop the next from sending a request. The local name hides the fixture's
        // address, hence the explicit this.
        const std::string url = this->url + "&case=" + std::to_string(++n);
        Extensions::LoadAvatar(image, url, id, &placeholder);
        ASSERT_EQ(fake.http.PendingCount(), 1u);
        c.answer(fake.http);
        EXPECT_TRUE(image->GetSprite() == placeholder);
        EXPECT_EQ(data->GetPFPFromDictionary(id), nullptr) << "nothing cached";
        EXPECT_EQ(Extensions::PendingDownloads(), 0);
        if constexpr (isShowLogs) {
            EXPECT_TRUE(log.Contains(c.logged)) << "expected a log line with: " << c.logged;
            EXPECT_FALSE(log.Contains("size=512")) << "addresses are logged without their query";
        }
        const std::size_t requests = fake.http.Count();
        // For a failure worth retrying, the first of the eight calls starts a new request and the
        // other seven join it, so the count grows by one. For a remembered refusal it does not
        // grow.
        for (int redraw = 0; redraw < 8; ++redraw) Extensions::LoadAvatar(image, url, id, &placeholder);
        if (c.remembered) {
            EXPECT_EQ(fake.http.Count(), requests) << "a refused picture is not fetched again";
            EXPECT_TRUE(image->GetSprite() == placeholder);
        } else {
            EXPECT_EQ(fake.http.Count(), requests + 1) << "tried again, once for the eight calls";
            // The retry succeeds, which shows that the earlier failure left nothing behind to
            // block the id or the address.
            fake.http.RespondLast(200, Png(30, 20, Qt::blue));
            EXPECT_EQ(Shown(image), QSizeF(30, 20));
        }
        image->GetElement()->Destroy();
        engine->Tick(0);
    }
}

// Whatever is refused here behaves like a player without a picture: the placeholder is shown and
// no request leaves.
TEST_F(AvatarTest, OnlyAbsoluteHttpAddressesAreFetched) {
    // Covers blank text, relative paths, other schemes, http addresses without a host, and a host
    // with a space in it.
    for (const char* address : {"", "   ", "/uploads/alice.png", "uploads/alice.png", "ftp://example.com/a.png",
                                "file:///etc/passwd", "javascript:alert(1)", "data:image/png;base64,AAAA", "http://",
                                "https:///no-host.png", "http://exa mple.com/a.png", "not an address"}) {
        SCOPED_TRACE(address);
        engine::Image* image = NewImage("imgPlayer");
        Extensions::LoadAvatar(image, address, "alice", &placeholder);
        EXPECT_EQ(fake.http.Count(), 0u);
        EXPECT_TRUE(image->GetSprite() == placeholder);
        EXPECT_FALSE(Extensions::IsFetchableAddress(address));
    }
    // An explicit port and a numeric host are accepted, and the scheme is matched without regard
    // to case.
    for (const char* address : {"http://127.0.0.1:3000/uploads/a.png", "HTTPS://Example.com/a.png?x=1"})
        EXPECT_TRUE(Extensions::IsFetchableAddress(address)) << address;
}

// An image belongs to the id of its latest call, so an answer for an earlier id may fill the table
// but must not be drawn in it.
TEST_F(AvatarTest, ALateAnswerFillsTheTableButNotASlotGivenToAnotherPlayer) {
    engine::Image* image = NewImage("imgPlayer");
    Extensions::LoadAvatar(image, url, "alice", &placeholder);
    // The slot now shows bob, who has no picture yet.
    Extensions::LoadAvatar(image, "", "bob", &placeholder);
    fake.http.RespondLast(200, Png(30, 20, Qt::blue));
    EXPECT_NE(data->GetPFPFromDictionary("alice"), nullptr);
    EXPECT_TRUE(image->GetSprite() == placeholder);
}

// The download outlives the element that asked for it. The image pointer must not be used after
// the destroy, so the test looks at the table alone.
TEST_F(AvatarTest, AnImageDestroyedBeforeTheAnswerIsSkipped) {
    engine::Image* image = NewImage("imgPlayer");
    Extensions::LoadAvatar(image, url, "alice", &placeholder);
    image->GetElement()->Destroy();
    engine->Tick(0);
    fake.http.RespondLast(200, Png(30, 20, Qt::blue));
    EXPECT_NE(data->GetPFPFromDictionary("alice"), nullptr) << "the table still gets the picture";
}

// Downloads are shared by address, not by id, which is why two requests go out here.
TEST_F(AvatarTest, AnEarlierTableEntryStaysWhenASecondDownloadAnswers) {
    // Two different addresses for one id while neither has answered: both download; the first
    // answer fills the table and the second shows what the table holds.
    engine::Image* a = NewImage("imgA");
    engine::Image* b = NewImage("imgB");
    Extensions::LoadAvatar(a, url, "alice");
    Extensions::LoadAvatar(b, "https://pictures.example.com/p/alice-new.png", "alice");
    ASSERT_EQ(fake.http.Count(), 2u);
    fake.http.Respond(0, 200, Png(30, 20, Qt::blue));
    // The green 50 x 50 picture is dropped because the id already has an entry, so both images end
    // up with the same 30 x 20 picture.
    fake.http.Respond(1, 200, Png(50, 50, Qt::green));
    EXPECT_EQ(Shown(a), QSizeF(30, 20));
    EXPECT_EQ(Shown(b), QSizeF(30, 20));
}

// Leaving out the placeholder means the image is not touched, neither when the call is made nor
// when the download fails.
TEST_F(AvatarTest, WithoutAPlaceholderTheImageKeepsWhatItShowed) {
    engine::Image* image = NewImage("imgPlayer");
    image->SetSprite(placeholder);
    Extensions::LoadAvatar(image, url, "alice");
    fake.http.RespondLast(404);
    EXPECT_TRUE(image->GetSprite() == placeholder);
    Extensions::LoadAvatar(nullptr, url, "alice"); // no element: nothing to do, no crash
    // The count still stands at the one request from the first call, so the call without an image
    // sent nothing.
    EXPECT_EQ(fake.http.Count(), 1u);
}
