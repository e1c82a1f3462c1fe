#include "platform/qt/QtAnalytics.h"

#include "platform/qt/PlatformLog.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include "platform/qt/OwnerOnly.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace platform {

QtAnalytics::QtAnalytics(std::string dataFolder) : _path(std::move(dataFolder) + "/" + FILE_NAME) {}

std::string QtAnalytics::ToJsonLine(const AnalyticsEvent& event, const std::string& isoTime) {
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (const auto& [key, value] : event.values) {
        if (const auto* text = std::get_if<std::string>(&value)) {
            values[key] = *text;
        } else {
            const double number = std::get<double>(value);
            // Whole numbers are written as integers ("3", not "3.0"); NaN and infinity as null.
            if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 9.0e15)
                values[key] = static_cast<long long>(number);
            else if (std::isfinite(number))
                values[key] = number;
            else
                values[key] = nullptr;
        }
    }
    nlohmann::ordered_json line = {{"time", isoTime}, {"event", event.name}, {"values", values}};
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void QtAnalytics::Send(const AnalyticsEvent& event) {
    const QString path = QString::fromStdString(_path);
    const std::string line =
        ToJsonLine(event, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()) + "\n";
    QByteArray existing;
    {
        QFile in(path);
        if (in.exists() && in.size() > MAX_FILE_BYTES) {
            QFile::remove(path + ".1");
            if (!QFile::rename(path, path + ".1")) qCWarning(lcAnalytics) << "cannot rotate" << path;
        } else if (in.open(QIODevice::ReadOnly)) {
            existing = in.readAll();
            if (!existing.isEmpty() && !existing.endsWith('\n')) existing += '\n';
        }
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(existing) != existing.size() ||
        out.write(line.data(), qint64(line.size())) != qint64(line.size()) || !out.commit()) {
        qCWarning(lcAnalytics) << "could not record event" << QString::fromStdString(event.name) << "in" << path;
        return;
    }
    OwnerOnly::Restrict(path);
    qCDebug(lcAnalytics) << "event" << QString::fromStdString(event.name);
}

} // namespace platform
