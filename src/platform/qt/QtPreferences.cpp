#include "platform/qt/QtPreferences.h"

#include "platform/qt/OwnerOnly.h"
#include "platform/qt/PlatformLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

namespace platform {

namespace {
constexpr const char* INT_GROUP = "int/";
constexpr const char* TEXT_GROUP = "text/";

// "/" would open a sub-group and "\\" is special in INI keys: encode everything but the plain set.
QString EncodeKey(const std::string& key) {
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(key), "_-."));
}
std::string DecodeKey(const QString& encoded) {
    return QUrl::fromPercentEncoding(encoded.toLatin1()).toStdString();
}
QString IntKey(const std::string& key) { return INT_GROUP + EncodeKey(key); }
QString TextKey(const std::string& key) { return TEXT_GROUP + EncodeKey(key); }
} // namespace

QtPreferences::QtPreferences(const std::string& iniPath) : _path(iniPath) { Open(); }

QtPreferences::~QtPreferences() {
    if (_settings) _settings->sync();
}

void QtPreferences::Open() {
    const QString path = QString::fromStdString(_path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    _settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    const bool exists = QFileInfo::exists(path);
    // The file holds the push token: the player's alone (an older build left it 0644).
    if (exists) _ownerOnly = OwnerOnly::Restrict(path);
    const bool unreadable = exists && !QFileInfo(path).isReadable();
    if (_settings->status() == QSettings::NoError && !unreadable) return;

    qCWarning(lcPrefs) << "preferences file" << path
                       << (unreadable ? "cannot be read" : "is corrupt") << "- starting from defaults";
    _settings.reset();
    const QString aside = path + ".corrupt-" + QDateTime::currentDateTimeUtc().toString("yyyyMMdd-hhmmss");
    if (QFile::rename(path, aside)) {
        _movedAside = aside.toStdString();
        qCWarning(lcPrefs) << "moved the unreadable file to" << aside;
    } else if (!QFile::remove(path)) {
        qCWarning(lcPrefs) << "could neither move nor remove" << path << "; writes may fail";
    }
    _settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

void QtPreferences::Sync() {
    _settings->sync();
    if (_settings->status() != QSettings::NoError) {
        if (!_reportedWriteFailure)
            qCWarning(lcPrefs) << "could not write the preferences to" << QString::fromStdString(_path);
        _reportedWriteFailure = true;
    } else {
        _reportedWriteFailure = false;
        // Once narrowed, every later rewrite keeps the mode.
        const QString path = QString::fromStdString(_path);
        if (!_ownerOnly && QFileInfo::exists(path)) _ownerOnly = OwnerOnly::Restrict(path);
    }
}

bool QtPreferences::HasKey(const std::string& key) const {
    return _settings->contains(IntKey(key)) || _settings->contains(TextKey(key));
}

std::optional<int> QtPreferences::GetInt(const std::string& key) const {
    const QVariant v = _settings->value(IntKey(key));
    if (!v.isValid()) return std::nullopt;
    bool ok = false;
    const int value = v.toString().toInt(&ok);
    if (!ok) {
        qCWarning(lcPrefs) << "stored value of" << QString::fromStdString(key) << "is not an integer";
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> QtPreferences::GetString(const std::string& key) const {
    const QVariant v = _settings->value(TextKey(key));
    if (!v.isValid()) return std::nullopt;
    return v.toString().toStdString();
}

void QtPreferences::SetInt(const std::string& key, int value) {
    _settings->remove(TextKey(key));
    _settings->setValue(IntKey(key), QString::number(value));
    Sync();
}

void QtPreferences::SetString(const std::string& key, const std::string& value) {
    _settings->remove(IntKey(key));
    _settings->setValue(TextKey(key), QString::fromStdString(value));
    Sync();
}

void QtPreferences::DeleteKey(const std::string& key) {
    _settings->remove(IntKey(key));
    _settings->remove(TextKey(key));
    Sync();
}

void QtPreferences::DeleteAll() {
    _settings->clear();
    Sync();
}

void QtPreferences::Save() { Sync(); }

std::map<std::string, std::string> QtPreferences::All() const {
    std::map<std::string, std::string> all;
    for (const QString& full : _settings->allKeys()) {
        if (full.startsWith(INT_GROUP) || full.startsWith(TEXT_GROUP)) {
            const QString encoded = full.mid(full.indexOf('/') + 1);
            all[DecodeKey(encoded)] = _settings->value(full).toString().toStdString();
        }
    }
    return all;
}

} // namespace platform
