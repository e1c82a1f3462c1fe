/*
 * Runs decoding, scaling, cropping and PNG writing on pictures built in memory. The helpers encode
 * real PNG and JPEG bytes, cut them short, or assemble a PNG chunk by chunk, so no sample files
 * are needed. A table drives Decode through acceptance and refusal, where a refusal must give a
 * null image, a telling error text and a single log line. The other tests go through a temporary
 * folder or feed one operation's result into the next.
 */
#include "platform/qt/QtImages.h"

#include "LogCapture.h"
#include "QtTestApp.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::ImageLimits;
using platform::QtImages;

namespace {

std::vector<std::uint8_t> Png(int w, int h, QColor colour = Qt::red) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {bytes.begin(), bytes.end()};
}

// The channels change at different rates across the picture, so the encoder has detail to store
// and a cut at half the file falls inside the picture data, not in the headers.
std::vector<std::uint8_t> Jpeg(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, (x * y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return {bytes.begin(), bytes.end()};
}

// Works on its own copy and truncates the new length towards zero: half of 1001 bytes keeps 500.
// The share must stay between 0 and 1, since a larger one would append zero bytes instead of
// cutting.
std::vector<std::uint8_t> FirstPart(std::vector<std::uint8_t> bytes, double share) {
    bytes.resize(std::size_t(double(bytes.size()) * share));
    return bytes;
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t n) {
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        // The mask is all ones when the lowest bit is set and zero otherwise, so the polynomial is
        // mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Appends length, type, data and checksum in the order PNG requires. The checksum covers type and
// data but not the length, so those two are joined first. The type needs at least four characters,
// as four are read.
void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    auto put32 = [&](std::uint32_t v) {
        // Highest byte first, as PNG stores numbers: 30000 is 0x7530 and becomes 00 00 75 30.
        for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(v >> s));
    };
    put32(std::uint32_t(data.size()));
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put32(Crc32(typed.data(), typed.size()));
}

// A tiny file whose header claims a huge picture: the shape of a decompression bomb.
std::vector<std::uint8_t> PngHeaderClaiming(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> ihdr;
    for (std::uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) ihdr.push_back(std::uint8_t(v >> s));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA
    PutChunk(out, "IHDR", ihdr);
    PutChunk(out, "IDAT", {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}); // an empty zlib stream
    PutChunk(out, "IEND", {});
    return out;
}

class QtImagesTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::EnsureQtApp(); }
    QtImages images;
};

struct DecodeCase {
    const char* what;
    std::vector<std::uint8_t> bytes;
    ImageLimits limits;
    bool ok;
    const char* reason; // part of the refusal
};

ImageLimits Limits(std::size_t bytes, int w, int h, std::int64_t pixels) {
    ImageLimits l;
    l.maxBytes = bytes;
    l.maxWidth = w;
    l.maxHeight = h;
    l.maxPixels = pixels;
    return l;
}

TEST_F(QtImagesTest, DecodeRefusesWhatIsOverALimitOrNotAPicture) {
    const ImageLimits roomy = Limits(1 << 20, 1000, 1000, 1'000'000);
    // Limits are inclusive: 40 x 25 is exactly 1000 pixels and passes, while 100 x 100 is 10000
    // and misses a limit of 9999 by one.
    const std::vector<DecodeCase> cases = {
        {"fits", Png(100, 50), roomy, true, ""},
        {"exactly at the limits", Png(40, 25), Limits(1 << 20, 40, 25, 1000), true, ""},
        {"too many bytes", Png(100, 50), Limits(100, 1000, 1000, 1'000'000), false, "bytes"},
        {"too wide", Png(101, 10), Limits(1 << 20, 100, 1000, 1'000'000), false, "pixels"},
        {"too tall", Png(10, 101), Limits(1 << 20, 1000, 100, 1'000'000), false, "pixels"},
        {"too many pixels", Png(100, 100), Limits(1 << 20, 1000, 1000, 9999), false, "pixels"},
        {"header claims 30000 x 30000", PngHeaderClaiming(30000, 30000), roomy, false, "pixels"},
        {"not a picture", {'h', 'e', 'l', 'l', 'o'}, roomy, false, "decode"},
        {"jpeg", Jpeg(200, 200), roomy, true, ""},
        // Cut files that the decoders would fill with grey.
        {"jpeg cut in half", FirstPart(Jpeg(200, 200), 0.5), roomy, false, "decode"},
        {"jpeg without its last two bytes", FirstPart(Jpeg(200, 200), 1.0 - 2.0 / double(Jpeg(200, 200).size())), roomy, false, "decode"},
        {"png cut short", FirstPart(Png(300, 300, Qt::green), 0.6), roomy, false, "decode"},
        {"nothing", {}, roomy, false, "no data"},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps refusals of earlier cases out of the count below.
        LogCapture logs;
        const auto result = images.Decode(c.bytes, c.limits);
        EXPECT_EQ(result.Ok(), c.ok) << c.what << ": " << result.error;
        if (c.ok) {
            EXPECT_FALSE(result.image.isNull()) << c.what;
        } else {
            EXPECT_TRUE(result.image.isNull()) << c.what;
            EXPECT_NE(result.error.find(c.reason), std::string::npos) << c.what << ": " << result.error;
            EXPECT_EQ(logs.Count("refused picture"), 1u) << c.what;
        }
    }
}

TEST_F(QtImagesTest, DecodeFileChecksTheFileSizeFirst) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/pick.png";
    const auto png = Png(64, 64);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(png.data()), qint64(png.size()));
    f.close();

    EXPECT_TRUE(images.DecodeFile(path.toStdString()).Ok());
    EXPECT_EQ(images.DecodeFile(path.toStdString()).image.size(), QSize(64, 64));
    // The limit is one byte below the file's size, while 64 x 64 fits the side and pixel limits,
    // so only the size can cause the refusal.
    const auto small = images.DecodeFile(path.toStdString(), Limits(png.size() - 1, 100, 100, 10000));
    EXPECT_FALSE(small.Ok());
    EXPECT_NE(small.error.find("bytes"), std::string::npos);
    EXPECT_FALSE(images.DecodeFile((dir.path() + "/none.png").toStdString()).Ok());
}

TEST_F(QtImagesTest, ScaleCropAndPngRoundTrip) {
    QImage source(1024, 768, QImage::Format_ARGB32);
    source.fill(Qt::blue);
    source.setPixelColor(0, 0, Qt::green);
    const QImage scaled = images.Scaled(source, 512, 512);
    EXPECT_EQ(scaled.size(), QSize(512, 512));
    EXPECT_TRUE(images.Scaled(QImage(), 512, 512).isNull());

    // 1024 - 1000 leaves 24 columns and 768 - 700 leaves 68 rows. A rectangle wholly outside gives
    // a null image instead.
    EXPECT_EQ(images.Cropped(source, 1000, 700, 100, 100).size(), QSize(24, 68)); // clipped
    EXPECT_TRUE(images.Cropped(source, 2000, 0, 10, 10).isNull());
    EXPECT_EQ(images.Cropped(source, 0, 0, 1, 1).pixelColor(0, 0), QColor(Qt::green));

    const auto png = images.EncodePng(scaled);
    const auto back = images.Decode(png);
    ASSERT_TRUE(back.Ok()) << back.error;
    EXPECT_EQ(back.image.size(), QSize(512, 512));
    EXPECT_TRUE(images.EncodePng(QImage()).empty());
}

// The pictures differ in size, so reading back 20 x 20 proves that the second write won. A missing
// folder is a failure; it is not created.
TEST_F(QtImagesTest, WritePngReplacesTheEarlierFile) {
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/shared img.png").toStdString();
    QImage a(10, 10, QImage::Format_RGB32);
    a.fill(Qt::red);
    QImage b(20, 20, QImage::Format_RGB32);
    b.fill(Qt::blue);
    ASSERT_TRUE(images.WritePng(a, path));
    ASSERT_TRUE(images.WritePng(b, path));
    EXPECT_EQ(QImage(QString::fromStdString(path)).size(), QSize(20, 20));
    EXPECT_FALSE(images.WritePng(a, (dir.path() + "/no/such/folder/x.png").toStdString()));
}

} // namespace
