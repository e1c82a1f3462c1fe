#include "platform/qt/QtPreferences.h"

#include "platform/qt/OwnerOnly.h"
#include "platform/qt/PlatformLog.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QObject>
#include <QSettings>
#include <QStringDecoder>
#include <QTimer>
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

QtPreferences::QtPreferences(const std::string& iniPath) : QtPreferences(iniPath, Options{}) {}

QtPreferences::QtPreferences(const std::string& iniPath, Options options)
    : _path(iniPath), _options(std::move(options)), _context(std::make_unique<QObject>()) {
    const bool ownerOnly = Open();
    _writer = std::make_unique<PreferencesWriter>(QString::fromStdString(_path), ownerOnly, _options.writeGate);
    _writer->SetShutdownWait(_options.flushWait);

    // What is set must be in the file before the app may be ended: at quit, and when it leaves
    // the foreground (a phone may end a background app without a word).
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QObject::connect(app, &QCoreApplication::aboutToQuit, _context.get(), [this] { Flush(); });
    if (auto* gui = qobject_cast<QGuiApplication*>(app)) {
        QObject::connect(gui, &QGuiApplication::applicationStateChanged, _context.get(),
                         [this](Qt::ApplicationState state) {
                             if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) Flush();
                             else if (state == Qt::ApplicationInactive) Handover();
                         });
    }
}

QtPreferences::~QtPreferences() {
    const bool written = Flush();
    // A writer that did not finish in time is not waited for twice.
    if (!written && !_writer->Failing()) _writer->SetShutdownWait(std::chrono::milliseconds(0));
    _writer.reset();
}

// Reads the file into memory; true when it is (already) owner-only.
bool QtPreferences::Open() {
    const QString path = QString::fromStdString(_path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    bool ownerOnly = false;
    {
        QSettings settings(path, QSettings::IniFormat);
        const bool exists = QFileInfo::exists(path);
        // The file holds the push token: the player's alone (an older build left it 0644).
        if (exists) ownerOnly = OwnerOnly::Restrict(path);
        const bool unreadable = exists && !QFileInfo(path).isReadable();
        const bool garbage = exists && !unreadable && IsGarbage(path);
        if (settings.status() == QSettings::NoError && !unreadable && !garbage) {
            for (const QString& key : settings.allKeys()) _values[key] = settings.value(key);
            return ownerOnly;
        }
        qCWarning(lcPrefs) << "preferences file" << path
                           << (unreadable ? "cannot be read"
                               : garbage  ? "is corrupt (not a preferences file)"
                                          : "is corrupt")
                           << "- starting from defaults";
    }
    const QString aside = path + ".corrupt-" + QDateTime::currentDateTimeUtc().toString("yyyyMMdd-hhmmss");
    if (QFile::rename(path, aside)) {
        _movedAside = aside.toStdString();
        qCWarning(lcPrefs) << "moved the unreadable file to" << aside;
    } else if (!QFile::remove(path)) {
        qCWarning(lcPrefs) << "could neither move nor remove" << path << "; writes may fail";
    }
    return false;
}

void QtPreferences::Change(PreferenceChange change) {
    _pending.push_back(std::move(change));
    if (_handoverQueued) return;
    _handoverQueued = true;
    // Everything set in this turn of the event loop goes out in one write. Without an event
    // loop in this thread there is no turn to wait for.
    if (QAbstractEventDispatcher::instance())
        QTimer::singleShot(0, _context.get(), [this] { Handover(); });
    else
        Handover();
}

void QtPreferences::Handover() {
    _handoverQueued = false;
    if (_pending.empty()) return;
    _writer->Submit(std::move(_pending));
    _pending.clear();
}

bool QtPreferences::Flush() {
    if (!_pending.empty()) Handover();
    else if (_writer->Failing()) _writer->Submit({});
    if (_writer->WaitWritten(_options.flushWait)) return true;
    if (_writer->Failing())
        qCWarning(lcPrefs) << "the preferences are not saved:" << QString::fromStdString(_path) << "cannot be written";
    else
        qCWarning(lcPrefs) << "the preferences writer did not finish within" << _options.flushWait.count() << "ms";
    return false;
}

int QtPreferences::Writes() const { return _writer->Writes(); }

bool QtPreferences::HasKey(const std::string& key) const {
    return _values.count(IntKey(key)) > 0 || _values.count(TextKey(key)) > 0;
}

std::optional<int> QtPreferences::GetInt(const std::string& key) const {
    const auto it = _values.find(IntKey(key));
    if (it == _values.end()) return std::nullopt;
    bool ok = false;
    const int value = it->second.toString().toInt(&ok);
    if (!ok) {
        qCWarning(lcPrefs) << "stored value of" << QString::fromStdString(key) << "is not an integer";
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> QtPreferences::GetString(const std::string& key) const {
    const auto it = _values.find(TextKey(key));
    if (it == _values.end()) return std::nullopt;
    return it->second.toString().toStdString();
}

void QtPreferences::Set(const QString& key, const QString& value, const QString& otherKind) {
    _values.erase(otherKind);
    _values[key] = value;
    Change({PreferenceChange::Kind::Remove, otherKind, {}});
    Change({PreferenceChange::Kind::Set, key, value});
}

void QtPreferences::SetInt(const std::string& key, int value) {
    Set(IntKey(key), QString::number(value), TextKey(key));
}

void QtPreferences::SetString(const std::string& key, const std::string& value) {
    Set(TextKey(key), QString::fromStdString(value), IntKey(key));
}

void QtPreferences::DeleteKey(const std::string& key) {
    for (const QString& full : {IntKey(key), TextKey(key)}) {
        _values.erase(full);
        Change({PreferenceChange::Kind::Remove, full, {}});
    }
}

void QtPreferences::DeleteAll() {
    _values.clear();
    Change({PreferenceChange::Kind::Clear, {}, {}});
}

void QtPreferences::Save() { Flush(); }

std::map<std::string, std::string> QtPreferences::All() const {
    std::map<std::string, std::string> all;
    for (const auto& [full, value] : _values) {
        if (full.startsWith(INT_GROUP) || full.startsWith(TEXT_GROUP)) {
            const QString encoded = full.mid(full.indexOf('/') + 1);
            all[DecodeKey(encoded)] = value.toString().toStdString();
        }
    }
    return all;
}

} // namespace platform
