/*
 * Checks the crop window with a two-coloured picture, whose pixels tell which part was cut out.
 * Each test creates a cropper under the engine's root, opens it with a recording callback, then
 * confirms, pans, cancels or reopens it and reads from the record how often it answered and with
 * which images.
 */
#include "setup/entry/ImageCropper.h"

#include "EntryFixture.h"

#include <QColor>

using namespace engine;

class ImageCropperTest : public EngineTest {
protected:
    // Left half red, right half blue, 400 x 200.
    static QImage Picture() {
        QImage image(400, 200, QImage::Format_ARGB32);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x) image.setPixelColor(x, y, x < 200 ? Qt::red : Qt::blue);
        return image;
    }
    struct Answer {
        int calls = 0;
        bool result = false;
        QImage original, cropped;
    };
    ImageCropper::Done Record(Answer& a) {
        // The Answer is captured by reference, so it must still be alive whenever the cropper
        // calls back.
        return [&a](bool result, const QImage& original, const QImage& cropped) {
            ++a.calls;
            a.result = result;
            a.original = original;
            a.cropped = cropped;
        };
    }
};

TEST_F(ImageCropperTest, ConfirmAnswersASquareCutOfTheCentreTransparentOutsideTheOval) {
    auto* cropper = ImageCropper::Create(Root());
    Answer a;
    cropper->Open(Picture(), {}, Record(a));
    ASSERT_TRUE(cropper->IsOpen());
    const QRectF sel = cropper->Selection();
    // The largest square in 400 x 200 has side 200. Centred, it spans x 100 to 300, so the colour
    // border at 200 lies at 100 in the cut: pixel 50 is red and 150 blue.
    EXPECT_NEAR(sel.width(), 200, 1e-6);
    EXPECT_NEAR(sel.height(), 200, 1e-6);
    EXPECT_NEAR(sel.center().x(), 200, 1e-6);
    cropper->Confirm();
    EXPECT_EQ(a.calls, 1);
    EXPECT_TRUE(a.result);
    EXPECT_EQ(a.original.size(), QSize(400, 200));
    ASSERT_EQ(a.cropped.size(), QSize(200, 200));
    EXPECT_EQ(qAlpha(a.cropped.pixel(2, 2)), 0);            // corner: outside the oval
    EXPECT_EQ(QColor(a.cropped.pixel(50, 100)), QColor(Qt::red)); // left of centre
    EXPECT_EQ(QColor(a.cropped.pixel(150, 100)), QColor(Qt::blue));
    EXPECT_FALSE(cropper->GetElement()->ActiveSelf());
    cropper->Confirm(); // answered once only
    EXPECT_EQ(a.calls, 1);
}

TEST_F(ImageCropperTest, PanIsClampedSoTheSelectionStaysOnThePicture) {
    auto* cropper = ImageCropper::Create(Root());
    Answer a;
    cropper->Open(Picture(), {}, Record(a));
    cropper->Pan({5000, 5000}); // far right and up: the selection reaches the left edge
    // Moving the picture right moves the selection left over it, but only to 0. The cut then spans
    // x 0 to 200, all red.
    const QRectF sel = cropper->Selection();
    EXPECT_NEAR(sel.left(), 0, 1e-6);
    EXPECT_NEAR(sel.top(), 0, 1e-6);
    cropper->Confirm();
    EXPECT_EQ(QColor(a.cropped.pixel(100, 100)), QColor(Qt::red));
}

TEST_F(ImageCropperTest, CancelAndReopenAnswerTheEarlierOneAsCancelled) {
    auto* cropper = ImageCropper::Create(Root());
    Answer first, second;
    cropper->Open(Picture(), {}, Record(first));
    // Opening again answers the pending request with false, so its caller is not left waiting.
    cropper->Open(Picture(), {}, Record(second));
    EXPECT_EQ(first.calls, 1);
    EXPECT_FALSE(first.result);
    cropper->Cancel();
    EXPECT_EQ(second.calls, 1);
    EXPECT_FALSE(second.result);
    EXPECT_TRUE(second.cropped.isNull());
}
