#include "engine/render/Sprite.h"

#include "engine/core/Assets.h"
#include "engine/render/ImageCache.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QPainter>
#include <QSvgRenderer>
#include <atomic>
#include <mutex>
#include <unordered_map>

Q_LOGGING_CATEGORY(lcSprite, "whovote.engine.sprite")

namespace engine {

namespace {

struct RasterKey {
    const void* art;
    int w, h;
    QRgb tint;
    Sprite::ClipKey clip;
    bool operator==(const RasterKey&) const = default;
};

struct RasterKeyHash {
    size_t operator()(const RasterKey& k) const {
        size_t h = qHash(quintptr(k.art)) ^ qHash(k.w) ^ (qHash(k.h) << 1) ^ (qHash(k.tint) << 2);
        for (double v : k.clip) h = h * 31 + size_t(qHash(v));
        return h;
    }
};

ImageCache<RasterKey, RasterKeyHash, PackedImage>& Rasters() {
    static ImageCache<RasterKey, RasterKeyHash, PackedImage> cache(Sprite::CACHE_BUDGET);
    return cache;
}

std::atomic<int> g_parses = 0;

} // namespace

struct Sprite::Data {
    QString key;
    std::unique_ptr<QSvgRenderer> svg;
    PackedImage image;
    QSizeF natural;
    // An SVG file is parsed when its art is first needed (its size, its pixels, whether it
    // reads at all): the views built hidden at start parse nothing until they show.
    QString file;
    std::once_flag parse;
    bool unreadable = false;

    // Takes the parsed art (its size and renderer); false, with a warning that starts
    // `unreadable`, when it did not read.
    bool TakeSvg(std::unique_ptr<QSvgRenderer> renderer, const char* unreadable);
    ~Data();
};

bool Sprite::Data::TakeSvg(std::unique_ptr<QSvgRenderer> renderer, const char* unreadableArt) {
    ++g_parses;
    if (!renderer->isValid()) {
        qCWarning(lcSprite) << unreadableArt << key;
        return false;
    }
    natural = renderer->viewBoxF().size();
    svg = std::move(renderer);
    return true;
}

namespace {

// Files parsed and still held somewhere: loading one again shares it.
std::unordered_map<QString, std::weak_ptr<Sprite::Data>>& Parsed() {
    static std::unordered_map<QString, std::weak_ptr<Sprite::Data>> parsed;
    return parsed;
}

// The art parsed under `key` if something still holds it.
std::shared_ptr<Sprite::Data> HeldArt(const QString& key) {
    auto& parsed = Parsed();
    const auto it = parsed.find(key);
    return it == parsed.end() ? nullptr : it->second.lock();
}

} // namespace

Sprite::Data::~Data() {
    const void* self = this;
    Rasters().EraseIf([self](const RasterKey& k) { return k.art == self; });
    // The entry may already belong to a newer load of the same file.
    auto& parsed = Parsed();
    if (auto it = parsed.find(key); it != parsed.end() && it->second.expired()) parsed.erase(it);
}

int Sprite::ParseCount() { return g_parses; }

qsizetype Sprite::CachedBytes() { return Rasters().Bytes(); }

void Sprite::TrimCache() { Rasters().Trim(); }

Sprite Sprite::Load(const QString& name) {
    const QString svg = Assets::Path(QStringLiteral("sprites/%1.svg").arg(name));
    if (QFile::exists(svg)) return FromSvgFile(svg);
    const QString png = Assets::Path(QStringLiteral("sprites/%1.png").arg(name));
    if (QFile::exists(png)) {
        QImage img(png);
        if (!img.isNull()) return FromImage(img);
    }
    qCWarning(lcSprite) << "sprite not found:" << name;
    return {};
}

Sprite Sprite::FromSvgFile(const QString& path) {
    Sprite s;
    if ((s._data = HeldArt(path))) return s;
    s._data = std::make_shared<Data>();
    s._data->key = path;
    s._data->file = path;
    Parsed()[path] = s._data;
    return s;
}

const Sprite::Data* Sprite::Art() const {
    if (!_data) return nullptr;
    Data& d = *_data;
    if (!d.file.isEmpty()) {
        std::call_once(d.parse, [&d] { d.unreadable = !d.TakeSvg(std::make_unique<QSvgRenderer>(d.file), "unreadable SVG:"); });
    }
    return d.unreadable ? nullptr : &d;
}

bool Sprite::IsNull() const { return !Art(); }

Sprite Sprite::FromSvgData(const QByteArray& svg, const QString& key) {
    return FromSvg(std::make_unique<QSvgRenderer>(svg), key, "unreadable SVG data:");
}

Sprite Sprite::FromSvg(std::unique_ptr<QSvgRenderer> renderer, const QString& key, const char* unreadable) {
    Sprite s;
    s._data = std::make_shared<Data>();
    s._data->key = key;
    if (!s._data->TakeSvg(std::move(renderer), unreadable)) return {};
    return s;
}

Sprite Sprite::FromImage(const QImage& image) {
    if (image.isNull()) return {};
    // A player's picture shown in many places is one art: its sizes are rasterised once.
    const QString key = QStringLiteral("image:%1").arg(image.cacheKey());
    Sprite s;
    if ((s._data = HeldArt(key))) return s;
    return FromArt(PackedImage::Pack(image.convertToFormat(QImage::Format_ARGB32_Premultiplied)), key);
}

Sprite Sprite::FromPacked(const PackedImage& image) {
    if (image.isNull()) return {};
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return FromImage(image.Unpack()); // not as the data layer keeps it: converted once
    const QString key = QStringLiteral("packed:%1").arg(image.cacheKey());
    Sprite s;
    if ((s._data = HeldArt(key))) return s;
    return FromArt(image, key);
}

Sprite Sprite::FromArt(const PackedImage& image, const QString& key) {
    Sprite s;
    s._data = std::make_shared<Data>();
    s._data->image = image;
    s._data->natural = image.size();
    s._data->key = key;
    Parsed()[key] = s._data;
    return s;
}

QSizeF Sprite::NaturalSize() const {
    const Data* art = Art();
    return art ? art->natural : QSizeF();
}

QString Sprite::Key() const { return _data ? _data->key : QString(); }

PackedImage Sprite::Rasterize(QSize pixels, QColor tint, const QPainterPath* clip, ClipKey clipKey) const {
    const Data* art = Art();
    if (!art || pixels.isEmpty()) return {};
    // Nothing rasterises beyond a phone screen's worth of pixels per side.
    pixels = pixels.boundedTo(QSize(4096, 4096));
    const QRgb tintKey = qRgb(tint.red(), tint.green(), tint.blue());
    const RasterKey key{art, pixels.width(), pixels.height(), tintKey, clip ? clipKey : ClipKey{}};
    if (const PackedImage* hit = Rasters().Find(key)) return *hit;
    // A packed picture is unpacked only while a size of it is drawn.
    const QImage picture = art->svg ? QImage() : art->image.Unpack();
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (art->svg) art->svg->render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
        else p.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), picture);
        if (tintKey != qRgb(255, 255, 255)) {
            // Multiply the art by the tint, keeping its alpha.
            p.setCompositionMode(QPainter::CompositionMode_Multiply);
            p.fillRect(out.rect(), QColor(tint.red(), tint.green(), tint.blue()));
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            QImage alpha(pixels, QImage::Format_ARGB32_Premultiplied);
            alpha.fill(Qt::transparent);
            {
                QPainter a(&alpha);
                a.setRenderHint(QPainter::SmoothPixmapTransform);
                if (art->svg) art->svg->render(&a, QRectF(QPointF(0, 0), QSizeF(pixels)));
                else a.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), picture);
            }
            p.drawImage(0, 0, alpha);
        }
        if (clip) {
            // Cut with an antialiased edge: clip paths of the raster engine are hard-edged.
            QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
            mask.fill(Qt::transparent);
            {
                QPainter m(&mask);
                m.setRenderHint(QPainter::Antialiasing);
                m.fillPath(*clip, Qt::black);
            }
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(0, 0, mask);
        }
    }
    return Rasters().Insert(key, PackedImage::Pack(out));
}

} // namespace engine
