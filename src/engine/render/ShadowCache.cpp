#include "engine/render/ShadowCache.h"

#include "engine/render/ImageCache.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

struct Key {
    int w, h, r, blur;
    QRgb color;
    int kind; // 0 the whole picture (smoothly scaled), 1 the blur's own, 2 the window's (filtered up)
    bool operator==(const Key& o) const {
        return w == o.w && h == o.h && r == o.r && blur == o.blur && color == o.color && kind == o.kind;
    }
};

struct KeyHash {
    size_t operator()(const Key& k) const {
        return ::qHash(k.w) ^ ::qHash(k.h << 1) ^ ::qHash(k.r << 2) ^ ::qHash(k.blur << 3) ^ ::qHash(k.color) ^
               ::qHash(k.kind << 4);
    }
};

ImageCache<Key, KeyHash, StretchedImage>& Cache() {
    static ImageCache<Key, KeyHash, StretchedImage> cache(ShadowCache::CACHE_BUDGET);
    return cache;
}

// Whole pictures of the shadows elements draw stretched while their size moves: a few sizes
// on the way, shared by every element of the size (a grid of tiles popping in).
ImageCache<Key, KeyHash>& Wholes() {
    static ImageCache<Key, KeyHash> cache(ShadowCache::CACHE_BUDGET);
    return cache;
}

// Three box passes approximate a Gaussian; done on the alpha channel only. Each output is the
// running sum of its line (edges repeated) over the box: the sums are kept for a whole row of
// columns at once, so the vertical pass reads memory in order, with the same additions in the
// same order as a column at a time.
void BoxBlurAlpha(std::vector<float>& a, int w, int h, int radius) {
    if (radius < 1) return;
    std::vector<float> tmp(a.size());
    std::vector<float> sums(static_cast<size_t>(w));
    const float box = float(2 * radius + 1);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            float sum = 0;
            const float* row = &a[size_t(y) * w];
            float* out = &tmp[size_t(y) * w];
            for (int x = -radius; x <= radius; ++x) sum += row[std::clamp(x, 0, w - 1)];
            // The edges clamp; in between both ends of the box lie inside the row.
            const int inner0 = std::min(w, radius), inner1 = std::max(inner0, w - radius - 1);
            int x = 0;
            for (; x < inner0; ++x) {
                out[x] = sum / box;
                sum += row[std::clamp(x + radius + 1, 0, w - 1)] - row[std::clamp(x - radius, 0, w - 1)];
            }
            for (; x < inner1; ++x) {
                out[x] = sum / box;
                sum += row[x + radius + 1] - row[x - radius];
            }
            for (; x < w; ++x) {
                out[x] = sum / box;
                sum += row[std::clamp(x + radius + 1, 0, w - 1)] - row[std::clamp(x - radius, 0, w - 1)];
            }
        }
        std::fill(sums.begin(), sums.end(), 0.f);
        for (int y = -radius; y <= radius; ++y) {
            const float* row = &tmp[size_t(std::clamp(y, 0, h - 1)) * w];
            for (int x = 0; x < w; ++x) sums[size_t(x)] += row[x];
        }
        float* __restrict running = sums.data();
        for (int y = 0; y < h; ++y) {
            float* __restrict out = &a[size_t(y) * w];
            const float* __restrict in = &tmp[size_t(std::clamp(y + radius + 1, 0, h - 1)) * w];
            const float* __restrict gone = &tmp[size_t(std::clamp(y - radius, 0, h - 1)) * w];
            for (int x = 0; x < w; ++x) {
                out[x] = running[x] / box;
                running[x] += in[x] - gone[x];
            }
        }
    }
}

} // namespace

namespace {

// The blur's own quarter-resolution picture: `blur` + 2 device pixels of margin (in quarter
// pixels) around the shape.
QImage Blurred(const Key& key, double blur, QColor color) {
    // Blurring is done at a quarter resolution: a soft shadow has no detail to lose.
    const int pad = key.blur + 2;
    const int w = std::max(1, (key.w + 2 * pad) / ShadowCache::DOWN);
    const int h = std::max(1, (key.h + 2 * pad) / ShadowCache::DOWN);
    QImage shape(w, h, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(1.0 / ShadowCache::DOWN, 1.0 / ShadowCache::DOWN);
        QPainterPath path;
        path.addRoundedRect(QRectF(pad, pad, key.w, key.h), key.r, key.r);
        p.fillPath(path, Qt::black);
    }
    std::vector<float> alpha(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = float(qAlpha(line[x])) / 255.f;
    }
    BoxBlurAlpha(alpha, w, h, std::max(1, int(std::lround(blur / 2.0 / ShadowCache::DOWN))));
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    const float opacity = float(color.alphaF());
    const int red = color.red(), green = color.green(), blue = color.blue();
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float a = alpha[size_t(y) * w + x] * opacity;
            line[x] = qPremultiply(qRgba(red, green, blue, int(std::lround(a * 255))));
        }
    }
    return out;
}

Key MakeKey(QSizeF size, double radius, double blur, QColor color, int kind) {
    return Key{int(std::lround(size.width())), int(std::lround(size.height())), int(std::lround(radius)),
               int(std::lround(blur)), color.rgba(), kind};
}

// Where each pixel of a line `full` long samples a line `coarse` long, pixel centres on pixel
// centres: the two source pixels and the second one's weight (of 256).
struct Taps {
    std::vector<int> i0, i1, f;
};
Taps TapsOf(int full, int coarse) {
    Taps t;
    t.i0.resize(size_t(full));
    t.i1.resize(size_t(full));
    t.f.resize(size_t(full));
    for (int x = 0; x < full; ++x) {
        const double u = std::clamp((x + 0.5) * coarse / full - 0.5, 0.0, double(coarse - 1));
        const int i = std::min(int(u), coarse - 1);
        t.i0[size_t(x)] = i;
        t.i1[size_t(x)] = std::min(i + 1, coarse - 1);
        t.f[size_t(x)] = int(std::lround((u - i) * 256));
    }
    return t;
}

// The full pixels whose two taps both fall in the coarse line's run of alike pixels
// [run0, run0 + runLength): their first and count (0 when none).
std::pair<int, int> AlikeRun(const Taps& t, int run0, int runLength) {
    if (runLength < 2) return {0, 0};
    int first = -1, last = -1;
    for (size_t x = 0; x < t.i0.size(); ++x)
        if (t.i0[x] >= run0 && t.i1[x] < run0 + runLength) {
            if (first < 0) first = int(x);
            last = int(x);
        }
    return first < 0 || last == first ? std::pair{0, 0} : std::pair{first, last - first + 1};
}

// `coarse` filtered up to `full` pixels (bilinear, premultiplied), kept compact: only the
// pixels outside its alike middle rows and columns are worked out.
StretchedImage Upscaled(const QImage& coarse, QSize full) {
    const StretchedImage runs = StretchedImage::Compress(coarse);
    const Taps tx = TapsOf(full.width(), coarse.width()), ty = TapsOf(full.height(), coarse.height());
    const auto [x0, spanX] = AlikeRun(tx, runs.x0, runs.spanX);
    const auto [y0, spanY] = AlikeRun(ty, runs.y0, runs.spanY);
    StretchedImage out;
    out.full = full;
    out.x0 = x0;
    out.spanX = std::max(1, spanX);
    out.y0 = y0;
    out.spanY = std::max(1, spanY);
    QImage compact(full.width() - out.spanX + 1, full.height() - out.spanY + 1, QImage::Format_ARGB32_Premultiplied);
    auto fullOf = [](int c, int start, int span) { return c <= start ? c : c + span - 1; };
    auto mix = [](quint32 a, quint32 b, int f) {
        // Per channel, a and b weighed 256 - f and f: 16 bits a channel, two channels a word.
        const quint32 rb = ((a & 0xff00ff) * quint32(256 - f) + (b & 0xff00ff) * quint32(f));
        const quint32 ag = (((a >> 8) & 0xff00ff) * quint32(256 - f) + ((b >> 8) & 0xff00ff) * quint32(f));
        return std::pair<quint32, quint32>{rb, ag};
    };
    for (int r = 0; r < compact.height(); ++r) {
        const size_t y = size_t(fullOf(r, out.y0, out.spanY));
        const auto* top = reinterpret_cast<const quint32*>(coarse.constScanLine(ty.i0[y]));
        const auto* bottom = reinterpret_cast<const quint32*>(coarse.constScanLine(ty.i1[y]));
        const quint32 fy = quint32(ty.f[y]);
        auto* line = reinterpret_cast<quint32*>(compact.scanLine(r));
        for (int c = 0; c < compact.width(); ++c) {
            const size_t x = size_t(fullOf(c, out.x0, out.spanX));
            const auto [rbT, agT] = mix(top[tx.i0[x]], top[tx.i1[x]], tx.f[x]);
            const auto [rbB, agB] = mix(bottom[tx.i0[x]], bottom[tx.i1[x]], tx.f[x]);
            // 16-bit channels weighed again by 256, back to 8 bits each; the fraction dropped keeps
            // closest to the smoothly scaled picture.
            auto channel = [&](quint32 t, quint32 b, int shift) {
                const quint32 v = ((t >> shift) & 0xffff) * (256 - fy) + ((b >> shift) & 0xffff) * fy;
                return std::min<quint32>(255, v >> 16);
            };
            line[c] = (channel(agT, agB, 16) << 24) | (channel(rbT, rbB, 16) << 16) | (channel(agT, agB, 0) << 8) |
                      channel(rbT, rbB, 0);
        }
    }
    out.compact = compact;
    return out;
}

} // namespace

StretchedImage ShadowCache::Get(QSizeF size, double radius, double blur, QColor color) {
    const Key key = MakeKey(size, radius, blur, color, 0);
    if (key.w <= 0 || key.h <= 0) return {};
    auto& cache = Cache();
    if (const StretchedImage* hit = cache.Find(key)) return *hit;
    const int pad = key.blur + 2;
    // Kept at full size: scaling it up on every draw would cost more than the memory.
    const QImage full = Blurred(key, blur, color).scaled(key.w + 2 * pad, key.h + 2 * pad, Qt::IgnoreAspectRatio,
                                                         Qt::SmoothTransformation);
    return cache.Insert(key, StretchedImage::Compress(full));
}

StretchedImage ShadowCache::GetFiltered(QSizeF size, double radius, double blur, QColor color) {
    const Key key = MakeKey(size, radius, blur, color, 2);
    if (key.w <= 0 || key.h <= 0) return {};
    auto& cache = Cache();
    if (const StretchedImage* hit = cache.Find(key)) return *hit;
    const int pad = key.blur + 2;
    return cache.Insert(key, Upscaled(GetCoarse(size, radius, blur, color), QSize(key.w + 2 * pad, key.h + 2 * pad)));
}

QImage ShadowCache::GetWhole(QSizeF size, double radius, double blur, QColor color) {
    const Key key = MakeKey(size, radius, blur, color, 0);
    if (key.w <= 0 || key.h <= 0) return {};
    if (const QImage* hit = Wholes().Find(key)) return *hit;
    return Wholes().Insert(key, Get(size, radius, blur, color).Expand());
}

QImage ShadowCache::GetCoarse(QSizeF size, double radius, double blur, QColor color) {
    const Key key = MakeKey(size, radius, blur, color, 1);
    if (key.w <= 0 || key.h <= 0) return {};
    if (const QImage* hit = Wholes().Find(key)) return *hit;
    return Wholes().Insert(key, Blurred(key, blur, color));
}

void ShadowCache::Clear() {
    Cache().Clear();
    Wholes().Clear();
}

qsizetype ShadowCache::CachedBytes() { return Cache().Bytes() + Wholes().Bytes(); }

void ShadowCache::Trim() {
    Cache().Trim();
    Wholes().Trim();
}

} // namespace engine
