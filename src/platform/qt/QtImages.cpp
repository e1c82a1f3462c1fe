/*
 * Decodes untrusted-size pictures under limits, and scales, crops and encodes them. Decode and
 * DecodeFile check the byte count and pass the data to DecodeBytes, which checks the announced
 * size, decodes, looks for the format's end mark and checks the real size. A refusal is logged and
 * returned as a null image with its reason. WritePng builds on EncodePng, whose empty result means
 * failure.
 */
#include "platform/qt/QtImages.h"

#include "platform/qt/PlatformLog.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include "platform/qt/OwnerOnly.h"

namespace platform {

namespace {

DecodedImage Refuse(const std::string& why) {
    qCWarning(lcImages) << "refused picture:" << QString::fromStdString(why);
    return {QImage(), why};
}

std::string SizeProblem(QSize size, const ImageLimits& limits) {
    // A size equal to a limit passes. The product is taken in 64 bits: 50000 x 50000 is
    // 2,500,000,000, more than a 32-bit int holds.
    if (size.width() > limits.maxWidth || size.height() > limits.maxHeight ||
        std::int64_t(size.width()) * size.height() > limits.maxPixels)
        return std::to_string(size.width()) + "x" + std::to_string(size.height()) + " pixels is over the limit of " +
               std::to_string(limits.maxWidth) + "x" + std::to_string(limits.maxHeight) + " / " +
               std::to_string(limits.maxPixels) + " pixels";
    return {};
}

// The decoders fill what a cut file lacks (a JPEG's lower part turns grey) and call it a
// success. A file is whole when its format's end mark follows its last image data: a JPEG's
// end of image after its last scan (0xFF 0xDA cannot occur inside scan data, where every
// 0xFF is stuffed), a PNG's IEND chunk after its last IDAT.
bool IsWhole(const QByteArray& format, const QByteArray& data) {
    if (format == "jpeg" || format == "jpg") {
        // Searching from the last scan skips the end mark of a thumbnail embedded in the header,
        // which would make a cut file look whole. Bytes after the end mark do no harm.
        const qsizetype lastScan = data.lastIndexOf(QByteArray("\xFF\xDA", 2));
        return lastScan >= 0 && data.indexOf(QByteArray("\xFF\xD9", 2), lastScan + 2) >= 0;
    }
    if (format == "png") {
        const qsizetype lastData = data.lastIndexOf("IDAT");
        return lastData >= 0 && data.indexOf("IEND", lastData + 4) >= 0;
    }
    // For other formats the decoder's own verdict stands.
    return true;
}

DecodedImage DecodeBytes(const QByteArray& data, const ImageLimits& limits) {
    QBuffer device;
    device.setData(data);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    // Read from the header, so an oversized picture is refused before memory is taken for its
    // pixels. A format that announces no size is caught by the second check, after decoding.
    const QSize announced = reader.size();
    if (announced.isValid())
        if (auto problem = SizeProblem(announced, limits); !problem.empty()) return Refuse(problem);
    const QByteArray format = reader.format(); // known before the read, not after it
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return Refuse("does not decode (" + reader.errorString().toStdString() + ")");
    if (!IsWhole(format, data)) return Refuse("does not decode completely: the file is cut short");
    if (auto problem = SizeProblem(image.size(), limits); !problem.empty()) return Refuse(problem);
    return {std::move(image), {}};
}

} // namespace

// The limit is static in Qt: it holds for every QImageReader in the process, not just for this
// object. A picture that needs more fails in read().
QtImages::QtImages() { QImageReader::setAllocationLimit(ALLOCATION_LIMIT_MB); }

DecodedImage QtImages::Decode(const std::vector<std::uint8_t>& bytes, const ImageLimits& limits) const {
    if (bytes.empty()) return Refuse("no data");
    if (bytes.size() > limits.maxBytes)
        return Refuse(std::to_string(bytes.size()) + " bytes is over the limit of " + std::to_string(limits.maxBytes));
    // fromRawData does not copy; `bytes` stays valid because decoding ends before this call
    // returns.
    return DecodeBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())),
                       limits);
}

DecodedImage QtImages::DecodeFile(const std::string& path, const ImageLimits& limits) const {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return Refuse("cannot open " + path);
    // Checked before readAll, so a huge file is never loaded into memory.
    if (std::size_t(file.size()) > limits.maxBytes)
        return Refuse(path + " has " + std::to_string(file.size()) + " bytes, over the limit of " +
                      std::to_string(limits.maxBytes));
    const QByteArray data = file.readAll();
    if (data.isEmpty()) return Refuse(path + " is empty");
    return DecodeBytes(data, limits);
}

QImage QtImages::Scaled(const QImage& image, int width, int height) const {
    if (image.isNull() || width <= 0 || height <= 0) return {};
    // Stretches to exactly the size asked for: 200x100 scaled to 50x50 loses its proportions.
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage QtImages::Cropped(const QImage& image, int x, int y, int width, int height) const {
    // The part outside the picture is cut off, so the result can be smaller than asked: x 80 and
    // width 50 on a picture 100 wide give 20 columns.
    const QRect rect = QRect(x, y, width, height).intersected(image.rect());
    // Needed because copy() with a null rectangle returns the whole picture.
    if (rect.isEmpty()) return {};
    return image.copy(rect);
}

std::vector<std::uint8_t> QtImages::EncodePng(const QImage& image) const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (image.isNull() || !writer.write(image)) {
        qCWarning(lcImages) << "PNG encoding failed:" << writer.errorString();
        return {};
    }
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool QtImages::WritePng(const QImage& image, const std::string& path) const {
    const std::vector<std::uint8_t> png = EncodePng(image);
    QSaveFile file(QString::fromStdString(path));
    // QSaveFile writes to a temporary file and commit() puts it in place, so a failure at any of
    // these steps leaves an existing file as it was. A short write counts as a failure.
    if (png.empty() || !file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(png.data()), qint64(png.size())) != qint64(png.size()) || !file.commit()) {
        qCWarning(lcImages) << "could not write" << QString::fromStdString(path) << file.errorString();
        return false;
    }
    OwnerOnly::Restrict(QString::fromStdString(path));
    return true;
}

} // namespace platform
