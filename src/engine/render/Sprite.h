#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QSize>
#include <QString>
#include "engine/render/PackedImage.h"
#include <array>
#include <memory>

class QSvgRenderer;

namespace engine {

// A picture to draw in an Image: an SVG drawn by us (rasterised by QtSvg per size and cached)
// or a decoded raster (a player's picture). Cheap to copy: copies share the art. A file (or a
// picture) is parsed once while anything holds it, however many elements load it; the
// rasterised sizes of every sprite share one cache.
class Sprite {
public:
    Sprite() = default;
    // "avatar_placeholder" → assets/sprites/avatar_placeholder.svg. Null (with a warning) when
    // missing or unreadable. The file is parsed when its art is first needed (IsNull,
    // NaturalSize, Rasterize), once, by whichever thread asks first.
    static Sprite Load(const QString& name);
    static Sprite FromSvgFile(const QString& path);
    static Sprite FromSvgData(const QByteArray& svg, const QString& key);
    // A decoded picture, kept packed (PackedImage) when that pays: a cartoon avatar is mostly runs.
    static Sprite FromImage(const QImage& image);
    // A picture already packed (a player's picture as the data layer keeps it): shared, not copied.
    static Sprite FromPacked(const PackedImage& image);

    bool IsNull() const;
    QSizeF NaturalSize() const;
    QString Key() const;

    // The sprite rasterised at this pixel size (packed as the cache keeps it), tinted by `tint` (white keeps it as drawn),
    // optionally cut by an antialiased `clip` path in pixels (a round avatar). `clipKey`
    // identifies the clip in the cache exactly: every element showing the sprite shares it, so
    // a hash of the clip would let two clips share one picture.
    using ClipKey = std::array<double, 6>;
    PackedImage Rasterize(QSize pixels, QColor tint = Qt::white, const QPainterPath* clip = nullptr, ClipKey clipKey = {}) const;

    bool operator==(const Sprite& o) const { return _data == o._data; }

    // SVG files and data parsed since start (a test sees each asset parsed once).
    static int ParseCount();
    // Bytes the rasterised sizes hold now. Those an element still draws stay; of the rest, the
    // most recently used are kept up to CACHE_BUDGET (TrimCache lets the others go).
    static qsizetype CachedBytes();
    // The spare is what a screen coming in finds of the one going out, on top of its own art:
    // the room's creation (the theme cards going, the PIN coming) was the game's highest memory
    // mark, and 1 MiB of spare still holds an animation's passing sizes.
    static constexpr qsizetype CACHE_BUDGET = 1024 * 1024;
    static void TrimCache();

    struct Data; // the parsed art, shared by copies and by loads of the same file

private:
    // One parse of SVG art; `unreadable` starts the warning for art that is not SVG.
    static Sprite FromSvg(std::unique_ptr<QSvgRenderer> renderer, const QString& key, const char* unreadable);
    // The art, its file parsed now if it was not yet; null when there is none or it did not read.
    const Data* Art() const;
    // A premultiplied picture held under `key` while anything holds it.
    static Sprite FromArt(const PackedImage& image, const QString& key);

    std::shared_ptr<Data> _data;
};

} // namespace engine
