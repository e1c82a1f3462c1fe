/*
 * Stores a 32-bit picture as runs of equal pixels when that at least halves its bytes, and draws
 * it back from those runs. Pack chooses between runs and the plain image, and the accessors answer
 * from whichever is held. BlitPacked unpacks clipped strips into one shared buffer for a
 * whole-pixel copy, or takes a whole picture from a small list for a filtered draw. That list is
 * keyed by the runs' address and aged by frame number, so UnpackedFrame has to be told of a new
 * frame before its draws.
 */
#include "engine/render/PackedImage.h"

#include "engine/render/ImageBlit.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <list>
#include <vector>

namespace engine {

// lengths and colours are parallel, indexed through rowStart. A run never crosses into the next
// row, so the lengths of one row add up to the picture's width.
struct PackedImage::Runs {
    QSize size;
    QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    std::vector<quint32> rowStart; // first run of each row, and one past the last row's
    std::vector<quint16> lengths;
    std::vector<QRgb> colours;

    ~Runs();
    qsizetype Bytes() const {
        return qsizetype(sizeof(Runs) + rowStart.capacity() * sizeof(quint32) + lengths.capacity() * sizeof(quint16) +
                         colours.capacity() * sizeof(QRgb));
    }
};

namespace {

constexpr int STRIP_ROWS = 64;

// The strip only grows while the format stays the same, and it is shared by every draw, so its old
// pixels remain until overwritten.
QImage& Strip(int width, QImage::Format format) {
    static QImage strip;
    if (strip.width() < width || strip.format() != format) strip = QImage(std::max(width, strip.width()), STRIP_ROWS, format);
    return strip;
}

// Whole pictures made for filtered draws (a size or turn being animated draws the same one
// for many frames): all those the frame being drawn took, of the frame before only the most
// recent up to a spare budget, none older.
constexpr qsizetype UNPACKED_SPARE = 2 * 1024 * 1024;
// runs is compared, never dereferenced, and does not own: an entry here leaves the use count that
// isDetached() reads unchanged.
struct Unpacked {
    const PackedImage::Runs* runs;
    QImage whole;
    std::uint64_t frame;
};
std::uint64_t g_frame = 0;
std::list<Unpacked>& UnpackedList() {
    static std::list<Unpacked> list;
    return list;
}

// x + width must stay within the picture, since only width ends the inner loop. With lengths 5, 3,
// 4 and x = 6, width = 4, the 5 is skipped, then 2 pixels come from the second run and 2 from the
// third.
void UnpackInto(const PackedImage::Runs& r, int x, int y, int width, int rows, QImage& out) {
    for (int row = 0; row < rows; ++row) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(row));
        quint32 i = r.rowStart[size_t(y + row)];
        int px = 0;
        // Up to the run holding column x.
        while (px + r.lengths[i] <= x) px += r.lengths[i++];
        int done = 0;
        while (done < width) {
            const int n = std::min(px + int(r.lengths[i]) - x - done, width - done);
            std::fill(line + done, line + done + n, r.colours[i]);
            done += n;
            px += r.lengths[i++];
        }
    }
}

} // namespace

// A later Runs may be allocated at the same address; an entry left behind would then be found for
// the wrong picture.
PackedImage::Runs::~Runs() {
    auto& list = UnpackedList();
    list.remove_if([this](const Unpacked& u) { return u.runs == this; });
}

PackedImage PackedImage::Pack(const QImage& whole) {
    PackedImage out;
    out._plain = whole;
    // A run can be as long as a row and its length is held in 16 bits, hence the width limit.
    if (whole.isNull() || whole.depth() != 32 || whole.width() > 65535) return out;
    const int w = whole.width(), h = whole.height();
    size_t count = 0;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
        ++count;
        for (int x = 1; x < w; ++x) count += line[x] != line[x - 1];
    }
    // Six bytes a run and four a row start: a 100 x 100 picture (40000 bytes) is packed up to 3266
    // runs, which with 404 bytes of row starts make exactly half.
    const qsizetype packed = qsizetype(count * (sizeof(quint16) + sizeof(QRgb)) + (size_t(h) + 1) * sizeof(quint32));
    if (packed * 2 > whole.sizeInBytes()) return out;
    auto runs = std::make_shared<Runs>();
    runs->size = whole.size();
    runs->format = whole.format();
    runs->rowStart.reserve(size_t(h) + 1);
    runs->lengths.reserve(count);
    runs->colours.reserve(count);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
        runs->rowStart.push_back(quint32(runs->lengths.size()));
        int x = 0;
        while (x < w) {
            int e = x + 1;
            while (e < w && line[e] == line[x]) ++e;
            runs->lengths.push_back(quint16(e - x));
            runs->colours.push_back(line[x]);
            x = e;
        }
    }
    runs->rowStart.push_back(quint32(runs->lengths.size()));
    out._plain = QImage();
    out._runs = std::move(runs);
    return out;
}

QImage::Format PackedImage::format() const { return _runs ? _runs->format : _plain.format(); }

QSize PackedImage::size() const { return _runs ? _runs->size : _plain.size(); }

qsizetype PackedImage::sizeInBytes() const { return _runs ? _runs->Bytes() : _plain.sizeInBytes(); }

// A count of one means that only this object holds the runs, which ImageCache takes as free to
// drop.
bool PackedImage::isDetached() const { return _runs ? _runs.use_count() == 1 : _plain.isDetached(); }

// Copies share the runs, so their address serves as the key; BlitPacked turns it back into the
// pointer Whole looks up.
qint64 PackedImage::cacheKey() const { return _runs ? qint64(quintptr(_runs.get())) : _plain.cacheKey(); }

QImage PackedImage::Unpack() const {
    if (!_runs) return _plain;
    QImage whole(_runs->size, _runs->format);
    UnpackInto(*_runs, 0, 0, _runs->size.width(), _runs->size.height(), whole);
    return whole;
}

void PackedImage::UnpackRows(int x, int y, int width, int rows, QImage& out) const {
    if (!_runs) {
        for (int row = 0; row < rows; ++row)
            std::copy_n(reinterpret_cast<const QRgb*>(_plain.constScanLine(y + row)) + x, width,
                        reinterpret_cast<QRgb*>(out.scanLine(row)));
        return;
    }
    UnpackInto(*_runs, x, y, width, rows, out);
}

namespace {

// The list runs from most to least recently drawn. The reference stays good only while its entry
// is in the list.
const QImage& Whole(const PackedImage& image, const PackedImage::Runs* key) {
    auto& list = UnpackedList();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->runs == key) {
            list.splice(list.begin(), list, it);
            list.front().frame = g_frame;
            return list.front().whole;
        }
    list.push_front({key, image.Unpack(), g_frame});
    qsizetype bytes = 0;
    for (auto it = list.begin(); it != list.end();) {
        if (it->frame == g_frame) {
            ++it;
            continue;
        }
        // Erased pictures still count, so once the budget is passed every older one from earlier
        // frames goes too: after 1.5 MiB kept, one of 1 MiB is dropped.
        bytes += it->whole.sizeInBytes();
        if (bytes > UNPACKED_SPARE) it = list.erase(it);
        else ++it;
    }
    return list.front().whole;
}

} // namespace

void BlitPacked(QPainter& p, const QRectF& target, const PackedImage& image, bool snap) {
    if (image.isNull()) return;
    if (!image.IsPacked()) {
        BlitImage(p, target, image.Unpack(), snap);
        return;
    }
    const QSize size = image.size();
    const std::optional<QPoint> at = BlitOrigin(p, target, size, snap);
    if (!at) {
        BlitImage(p, target, Whole(image, reinterpret_cast<const PackedImage::Runs*>(image.cacheKey())), snap);
        return;
    }
    const double dpr = p.device() ? p.device()->devicePixelRatio() : 1.0;
    p.save();
    p.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Only what the clip lets through (and a pixel more either way), in the picture's pixels.
    int x0 = 0, y0 = 0, x1 = size.width(), y1 = size.height();
    if (p.hasClipping()) {
        // The clip comes back in the painter's current coordinates, so this has to follow the
        // switch to device pixels. With the picture at x = 100, a clip from 130.5 starts at its
        // column 29.
        const QRectF clip = p.clipBoundingRect();
        x0 = std::max(x0, int(std::floor(clip.left())) - 1 - at->x());
        x1 = std::min(x1, int(std::ceil(clip.right())) + 1 - at->x());
        y0 = std::max(y0, int(std::floor(clip.top())) - 1 - at->y());
        y1 = std::min(y1, int(std::ceil(clip.bottom())) + 1 - at->y());
    }
    if (x1 > x0 && y1 > y0) {
        const int width = x1 - x0;
        QImage& strip = Strip(width, image.format());
        for (int y = y0; y < y1; y += STRIP_ROWS) {
            const int rows = std::min(STRIP_ROWS, y1 - y);
            image.UnpackRows(x0, y, width, rows, strip);
            // The source rectangle is needed because the strip may be wider than this draw and the
            // last step shorter: 150 rows go as 64, 64 and 22.
            p.drawImage(QPointF(at->x() + x0, at->y() + y), strip, QRectF(0, 0, width, rows));
        }
    }
    p.restore();
}

qsizetype UnpackedBytes() {
    qsizetype bytes = 0;
    for (const Unpacked& u : UnpackedList()) bytes += u.whole.sizeInBytes();
    return bytes;
}

void ReleaseUnpacked() { UnpackedList().clear(); }

void UnpackedFrame(std::uint64_t frame) {
    // Parts of one frame may each call this; only a new number ages the list. At frame 10,
    // pictures last drawn in frame 9 stay and those of frame 8 go.
    if (frame == g_frame) return;
    g_frame = frame;
    UnpackedList().remove_if([frame](const Unpacked& u) { return u.frame + 1 < frame; });
}

} // namespace engine
