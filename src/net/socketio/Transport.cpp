/*
 * Builds the request URL of a session and a shortened form of it for the log. BuildUrl starts from
 * the configured address, replaces its scheme, path and query, and adds the sid once one is set.
 * Redacted works on the finished URL and keeps the parameter names.
 */
#include "net/socketio/Transport.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

namespace socketio {

namespace {

QByteArray Encode(const QString& s) { return QUrl::toPercentEncoding(s); }

QByteArray CacheBuster() {
    // Tells apart two requests made within the same millisecond.
    static quint32 counter = 0;
    return QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36) + '.' + QByteArray::number(++counter, 36);
}

} // namespace

QUrl Transport::BuildUrl(bool webSocket, bool cacheBuster) const {
    QUrl url = _config.address;
    const QString scheme = url.scheme().toLower();
    const bool secure = scheme == QLatin1String("https") || scheme == QLatin1String("wss");
    url.setScheme(webSocket ? (secure ? QStringLiteral("wss") : QStringLiteral("ws"))
                            : (secure ? QStringLiteral("https") : QStringLiteral("http")));
    url.setPath(_config.path);
    url.setFragment({});

    QByteArray q;
    auto add = [&q](const QByteArray& key, const QByteArray& value) {
        if (!q.isEmpty()) q += '&';
        q += key;
        q += '=';
        q += value;
    };
    // Keys and values are percent-encoded before joining, so an & inside a value becomes %26 and
    // cannot split the query.
    for (const auto& [key, value] : _config.query) add(Encode(key), Encode(value));
    add("EIO", "4");
    add("transport", webSocket ? "websocket" : "polling");
    if (!_sid.empty()) add("sid", Encode(QString::fromStdString(_sid)));
    if (cacheBuster) add("t", CacheBuster());
    url.setQuery(QString::fromLatin1(q), QUrl::StrictMode);
    return url;
}

QString Transport::Redacted(const QUrl& url) {
    QUrl copy = url;
    QStringList parts = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (QString& part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        // A part without = counts as a key and also gets the placeholder.
        const QString key = eq < 0 ? part : part.left(eq);
        if (key == QLatin1String("EIO") || key == QLatin1String("transport")) continue;
        part = key + QStringLiteral("=…");
    }
    // The query is appended by hand below, because setQuery would have the … percent-encoded in
    // the output.
    copy.setQuery(QString());
    return copy.toString(QUrl::FullyEncoded) + (parts.isEmpty() ? QString() : QStringLiteral("?") + parts.join(QLatin1Char('&')));
}

} // namespace socketio
