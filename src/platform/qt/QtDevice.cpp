#include "platform/qt/QtDevice.h"

#include "platform/qt/OwnerOnly.h"
#include "platform/qt/PlatformLog.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>

namespace platform {

namespace {
std::string MakeFolder(const std::string& root, QStandardPaths::StandardLocation fallback, const std::string& profile) {
    QString base = root.empty() ? QStandardPaths::writableLocation(fallback) : QString::fromStdString(root);
    if (base.isEmpty()) base = QDir::homePath() + "/.whovote";
    const QString path = QDir::cleanPath(base + "/" + QString::fromStdString(profile));
    OwnerOnly::MakeFolder(path);
    return path.toStdString();
}
} // namespace

std::string QtDevice::SanitizeProfile(const std::string& profile) {
    std::string out;
    for (char c : profile.substr(0, 64)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || (c == '.' && !out.empty());
        out += plain ? c : '_';
    }
    return out.empty() ? "default" : out;
}

QtDevice::QtDevice(Options options) : _options(std::move(options)) {
    const std::string profile = SanitizeProfile(_options.profile);
    if (profile != _options.profile)
        qCWarning(lcDevice) << "profile name" << QString::fromStdString(_options.profile) << "used as"
                            << QString::fromStdString(profile);
    _options.profile = profile;
    _dataPath = MakeFolder(_options.dataRoot, QStandardPaths::AppDataLocation, profile);
    _cachePath = MakeFolder(_options.cacheRoot, QStandardPaths::CacheLocation, profile);
    _configPath = MakeFolder(_options.configRoot, QStandardPaths::AppConfigLocation, profile);
    _deviceId = LoadOrCreateDeviceId();
    _seatSecret = LoadOrCreateSeatSecret();
}

bool QtDevice::IsSeatSecret(const QByteArray& text) {
    if (text.size() < 16 || text.size() > 256) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

std::string QtDevice::LoadOrCreateSeatSecret() const {
    const QString path = QString::fromStdString(_dataPath) + "/" + SEAT_SECRET_FILE;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray stored = file.read(512).trimmed();
        if (IsSeatSecret(stored)) {
            OwnerOnly::Restrict(path);
            return stored.toStdString();
        }
        qCWarning(lcDevice) << "seat secret file" << path << "is unreadable; making a new one";
    }
    QByteArray raw(32, '\0');
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    const QByteArray secret = raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(secret + "\n") < 0 || !out.commit()) {
        // Without a kept secret the seat stays unbound, as with an older client.
        qCWarning(lcDevice) << "cannot keep the seat secret in" << path << "; seats stay unbound";
        return {};
    }
    OwnerOnly::Restrict(path);
    return secret.toStdString();
}

std::string QtDevice::LoadOrCreateDeviceId() const {
    const QString path = QString::fromStdString(_dataPath) + "/" + DEVICE_ID_FILE;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QUuid stored = QUuid::fromString(QString::fromLatin1(file.read(64)).trimmed());
        if (!stored.isNull()) return stored.toString(QUuid::WithoutBraces).toStdString();
        qCWarning(lcDevice) << "device id file" << path << "holds no identifier; making a new one";
    }
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(id.toLatin1() + "\n") < 0 || !out.commit())
        qCWarning(lcDevice) << "cannot keep the device id in" << path << "; it will change next start";
    else OwnerOnly::Restrict(path);
    return id.toStdString();
}

std::string QtDevice::OperatingSystem() const {
    return (QSysInfo::prettyProductName() + " (" + QSysInfo::kernelType() + " " + QSysInfo::kernelVersion() + ")")
        .toStdString();
}

std::string QtDevice::SystemLanguage() const {
    // "nb_NO" → "nb-NO"; the C locale has no language of its own and counts as English.
    QString name = QLocale::system().name();
    if (name == "C" || name.isEmpty()) return "en";
    return name.replace('_', '-').toStdString();
}

std::string QtDevice::AppVersion() const {
#ifdef WHOVOTE_VERSION
    return WHOVOTE_VERSION;
#else
    return "0.0.0";
#endif
}

void QtDevice::SetKeepScreenOn(bool on) {
    if (on == _keepScreenOn) return;
    _keepScreenOn = on;
    if (_options.keepAwakeHook) _options.keepAwakeHook(on);
    else qCInfo(lcDevice) << "keep screen on:" << on << "(recorded; this desktop offers no switch)";
}

} // namespace platform
