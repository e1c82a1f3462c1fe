/*
 * Decodes, scales, crops and writes pictures with QImage, and reports refusals as a null image
 * with an error text. DecodeFile reads the bytes and passes them to Decode, which checks the
 * test's switch and the byte limit before Qt sees the data; Check then judges the decoded size.
 * The counters and paths are mutable because the methods are const.
 */
#include "platform/fakes/FakeImages.h"

#include <QBuffer>
#include <QFile>

namespace platform {

namespace {
DecodedImage Check(QImage image, const ImageLimits& limits) {
    if (image.isNull()) return {QImage(), "not a picture"};
    // Values equal to a limit pass. The product is taken in 64 bits, since 50000 × 50000 would
    // overflow an int.
    if (image.width() > limits.maxWidth || image.height() > limits.maxHeight ||
        std::int64_t(image.width()) * image.height() > limits.maxPixels)
        return {QImage(), "picture too large"};
    return {std::move(image), {}};
}
} // namespace

DecodedImage FakeImages::Decode(const std::vector<std::uint8_t>& bytes, const ImageLimits& limits) const {
    ++decodeCalls;
    if (refuseAll) return {QImage(), "refused by the test"};
    if (bytes.size() > limits.maxBytes) return {QImage(), "file too large"};
    return Check(QImage::fromData(bytes.data(), int(bytes.size())), limits);
}

DecodedImage FakeImages::DecodeFile(const std::string& path, const ImageLimits& limits) const {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        // Decode is not reached on this path, so the attempt is counted here.
        ++decodeCalls;
        return {QImage(), "cannot open file"};
    }
    // One byte beyond the limit is enough to tell that a file is too large: with a limit of 10, a
    // 50-byte file yields 11 bytes and Decode refuses it.
    const QByteArray data = file.read(qint64(limits.maxBytes) + 1);
    return Decode(std::vector<std::uint8_t>(data.begin(), data.end()), limits);
}

QImage FakeImages::Scaled(const QImage& image, int width, int height) const {
    if (image.isNull() || width <= 0 || height <= 0) return {};
    // The result has exactly the requested size, so a picture of other proportions is stretched.
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage FakeImages::Cropped(const QImage& image, int x, int y, int width, int height) const {
    // Clipping keeps copy from padding the part outside the picture: 50 pixels from x = 80 in a
    // 100-pixel-wide image give 20.
    return image.copy(QRect(x, y, width, height).intersected(image.rect()));
}

std::vector<std::uint8_t> FakeImages::EncodePng(const QImage& image) const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool FakeImages::WritePng(const QImage& image, const std::string& path) const {
    // Noted before saving, so failed writes are listed too.
    writtenPaths.push_back(path);
    return image.save(QString::fromStdString(path), "PNG");
}

} // namespace platform
