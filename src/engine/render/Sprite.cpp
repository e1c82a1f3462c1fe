#include "engine/render/Sprite.h"

#include "engine/core/Assets.h"

#include <QFile>
#include <QLoggingCategory>
#include <QPainter>
#include <QSvgRenderer>
#include <list>

Q_LOGGING_CATEGORY(lcSprite, "whovote.engine.sprite")

namespace engine {

struct Sprite::Data {
    QString key;
    std::unique_ptr<QSvgRenderer> svg;
    QImage image;
    QSizeF natural;

    struct Entry {
        QSize size;
        QRgb tint;
        quint64 clip;
        QImage image;
    };
    // Sizes in use stay: an element drawn every frame at one size rasterises once. A small
    // cap keeps a sprite tweened through many sizes from growing without end.
    static constexpr size_t MAX_ENTRIES = 6;
    std::list<Entry> cache;
};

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
    auto renderer = std::make_unique<QSvgRenderer>(path);
    if (!renderer->isValid()) {
        qCWarning(lcSprite) << "unreadable SVG:" << path;
        return {};
    }
    Sprite s;
    s._data = std::make_shared<Data>();
    s._data->key = path;
    s._data->natural = renderer->viewBoxF().size();
    s._data->svg = std::move(renderer);
    return s;
}

Sprite Sprite::FromSvgData(const QByteArray& svg, const QString& key) {
    auto renderer = std::make_unique<QSvgRenderer>(svg);
    if (!renderer->isValid()) {
        qCWarning(lcSprite) << "unreadable SVG data:" << key;
        return {};
    }
    Sprite s;
    s._data = std::make_shared<Data>();
    s._data->key = key;
    s._data->natural = renderer->viewBoxF().size();
    s._data->svg = std::move(renderer);
    return s;
}

Sprite Sprite::FromImage(const QImage& image) {
    if (image.isNull()) return {};
    Sprite s;
    s._data = std::make_shared<Data>();
    s._data->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    s._data->natural = image.size();
    s._data->key = QStringLiteral("image:%1").arg(image.cacheKey());
    return s;
}

QSizeF Sprite::NaturalSize() const { return _data ? _data->natural : QSizeF(); }

QString Sprite::Key() const { return _data ? _data->key : QString(); }

QImage Sprite::Rasterize(QSize pixels, QColor tint, const QPainterPath* clip, quint64 clipKey) const {
    if (!_data || pixels.isEmpty()) return {};
    // Nothing rasterises beyond a phone screen's worth of pixels per side.
    pixels = pixels.boundedTo(QSize(4096, 4096));
    const QRgb tintKey = qRgb(tint.red(), tint.green(), tint.blue());
    auto& cache = _data->cache;
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->size == pixels && it->tint == tintKey && it->clip == (clip ? clipKey : 0)) {
            if (it != cache.begin()) cache.splice(cache.begin(), cache, it);
            return cache.front().image;
        }
    }
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (_data->svg) _data->svg->render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
        else p.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), _data->image);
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
                if (_data->svg) _data->svg->render(&a, QRectF(QPointF(0, 0), QSizeF(pixels)));
                else a.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), _data->image);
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
    cache.push_front({pixels, tintKey, clip ? clipKey : 0, out});
    while (cache.size() > Data::MAX_ENTRIES) cache.pop_back();
    return out;
}

} // namespace engine
