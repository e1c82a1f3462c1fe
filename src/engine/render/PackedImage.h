#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <cstdint>
#include <memory>

namespace engine {

// A premultiplied picture kept as runs of equal pixels along its rows when that is at most
// half its bytes: drawn pictures are mostly runs (a text's empty space between glyphs, a
// flat fill, a ring's transparent middle), so a screen's worth of them holds a fraction of the
// pixels. Exact: unpacking gives every pixel back. Other pictures are kept as they are.
// Shared by copies, as a QImage is; sizeInBytes() and isDetached() as ImageCache wants them.
class PackedImage {
public:
    PackedImage() = default;
    // `whole` packed if that pays, else kept as it is (shared, not copied).
    static PackedImage Pack(const QImage& whole);

    bool isNull() const { return !_runs && _plain.isNull(); }
    QSize size() const;
    int width() const { return size().width(); }
    int height() const { return size().height(); }
    QImage::Format format() const;
    bool IsPacked() const { return bool(_runs); }
    qsizetype sizeInBytes() const;
    bool isDetached() const;

    // The whole picture again.
    QImage Unpack() const;
    // Columns [x, x + width) of rows [y, y + rows) into the top left of `out` (of the same
    // format, large enough).
    void UnpackRows(int x, int y, int width, int rows, QImage& out) const;
    // Equal for copies of one picture (a cache hit), as QImage::cacheKey().
    qint64 cacheKey() const;

    struct Runs;

private:
    QImage _plain;
    std::shared_ptr<const Runs> _runs;
};

// Draws `image` as BlitImage would draw the whole picture. On the copying path only what the
// painter's clip reaches is unpacked, a strip of rows at a time; a filtered draw takes the
// whole picture, kept for the next frame of an animation.
void BlitPacked(QPainter& p, const QRectF& target, const PackedImage& image, bool snap);

// Bytes of the whole pictures kept for filtered draws; letting them go (a quiet moment).
qsizetype UnpackedBytes();
void ReleaseUnpacked();
// Drawing frame `frame` (the engine's frame count): a whole picture neither this frame nor
// the one before drew goes (what stops moving or turning is copied again).
void UnpackedFrame(std::uint64_t frame);

} // namespace engine
