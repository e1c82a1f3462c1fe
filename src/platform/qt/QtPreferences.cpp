#include "platform/qt/QtPreferences.h"

#include "platform/qt/OwnerOnly.h"
#include "platform/qt/PlatformLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>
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

// QSettings reads nearly anything without an error: binary bytes or plain prose come back as
// odd keys and stay in every rewrite. Our file is UTF-8 text of sections, comments and
// key=value lines; anything else is not ours to keep using.
bool IsGarbage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError()) return true;
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\n') && c != QLatin1Char('\r') &&
            c != QLatin1Char('\t'))
            return true;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) continue;
        if (line.indexOf(QLatin1Char('=')) > 0) continue;
        return true;
    }
    return false;
}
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
    const bool garbage = exists && !unreadable && IsGarbage(path);
    if (_settings->status() == QSettings::NoError && !unreadable && !garbage) return;

    qCWarning(lcPrefs) << "preferences file" << path
                       << (unreadable ? "cannot be read" : garbage ? "is corrupt (not a preferences file)" : "is corrupt")
                       << "- starting from defaults";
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
    // Only an access error is a failed write; a format error is what the last read found.
    if (_settings->status() == QSettings::AccessError) {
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
