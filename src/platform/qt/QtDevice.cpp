/*
 * Settles a profile's three folders, then gives it a device id and a seat secret: either one that
 * does not load from the data folder is made anew at random. The constructor's order matters,
 * since the loaders read `_dataPath` and KeepNewFiles takes an empty result from them as the sign
 * to make a value. New values sit in memory at once while KeptFiles writes them. WaitKept tells
 * whether they were kept, and SeatSecret holds a new secret back until that is known.
 */
#include "platform/qt/QtDevice.h"

#include "platform/qt/OwnerOnly.h"
#include "platform/qt/PlatformLog.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>

namespace platform {

namespace {
std::string MakeFolder(const std::string& root, QStandardPaths::StandardLocation fallback, const std::string& profile) {
    QString base = root.empty() ? QStandardPaths::writableLocation(fallback) : QString::fromStdString(root);
    // With no root given and no standard location, the folders of all three kinds fall back to the
    // same place under the home folder.
    if (base.isEmpty()) base = QDir::homePath() + "/.whovote";
    const QString path = QDir::cleanPath(base + "/" + QString::fromStdString(profile));
    OwnerOnly::MakeFolder(path);
    return path.toStdString();
}
} // namespace

// Works on bytes, so a two-byte UTF-8 letter becomes two underscores. A dot is kept only after
// another character: ".." gives "_.", so the result can never be "." or ".." and climb out of the
// root folder.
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
    _deviceId = LoadDeviceId();
    _seatSecret = LoadSeatSecret();
    KeepNewFiles();
}

// Waiting here also logs a failed write that nobody asked about.
QtDevice::~QtDevice() { WaitKept(); }

// The id goes into the list before the secret. WaitKept and SeatSecret count on that order:
// front() is a new id, back() a new secret, and with one new file both are the same entry.
void QtDevice::KeepNewFiles() {
    std::vector<KeptFiles::File> files;
    const QString folder = QString::fromStdString(_dataPath) + "/";
    if (_deviceId.empty()) {
        _deviceId = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        _newDeviceId = true;
        files.push_back({folder + DEVICE_ID_FILE, QByteArray::fromStdString(_deviceId) + "\n"});
    }
    if (_seatSecret.empty()) {
        QByteArray raw(32, '\0');
        QRandomGenerator::system()->generate(raw.begin(), raw.end());
        // 32 bytes give 43 characters once the padding is dropped, all from the alphabet
        // IsSeatSecret accepts, so the next start can load the file.
        _seatSecret = raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
        _newSeatSecret = true;
        files.push_back({folder + SEAT_SECRET_FILE, QByteArray::fromStdString(_seatSecret) + "\n"});
    }
    if (!files.empty()) _newFiles = std::make_unique<KeptFiles>(std::move(files), _options.writeGate);
}

bool QtDevice::WaitKept() const {
    if (!_newFiles) return true;
    const std::vector<bool>& kept = _newFiles->Wait();
    const bool idKept = !_newDeviceId || kept.front();
    const bool secretKept = !_newSeatSecret || kept.back();
    // The warnings are logged on the first call only, though the result is worked out each time.
    if (!_waited) {
        _waited = true;
        if (!idKept) qCWarning(lcDevice) << "cannot keep the device id; it will change next start";
        // Without a kept secret the seat stays unbound, as with an older client.
        if (!secretKept) qCWarning(lcDevice) << "cannot keep the seat secret; seats stay unbound";
    }
    return idKept && secretKept;
}

std::string QtDevice::SeatSecret() const {
    if (_newSeatSecret) {
        WaitKept();
        // Asks for the secret's own entry, because WaitKept is also false when only the device id
        // failed.
        if (!_newFiles->Wait().back()) return {};
    }
    return _seatSecret;
}

bool QtDevice::IsSeatSecret(const QByteArray& text) {
    if (text.size() < 16 || text.size() > 256) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

std::string QtDevice::LoadSeatSecret() const {
    const QString path = QString::fromStdString(_dataPath) + "/" + SEAT_SECRET_FILE;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Reading 512 bytes is enough to see that a file is too long: more than 256 characters after
    // trimming fails IsSeatSecret. Trimming removes the line break KeepNewFiles adds.
    const QByteArray stored = file.read(512).trimmed();
    if (IsSeatSecret(stored)) {
        OwnerOnly::Restrict(path);
        return stored.toStdString();
    }
    qCWarning(lcDevice) << "seat secret file" << path << "is unreadable; making a new one";
    return {};
}

std::string QtDevice::LoadDeviceId() const {
    const QString path = QString::fromStdString(_dataPath) + "/" + DEVICE_ID_FILE;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // 64 bytes hold the 36 characters of a UUID and its line break. Text that does not parse gives
    // a null UUID, which is treated as no id.
    const QUuid stored = QUuid::fromString(QString::fromLatin1(file.read(64)).trimmed());
    if (!stored.isNull()) return stored.toString(QUuid::WithoutBraces).toStdString();
    qCWarning(lcDevice) << "device id file" << path << "holds no identifier; making a new one";
    return {};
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
    // The hook runs on changes only; as the switch starts off, a first call with false does
    // nothing.
    if (on == _keepScreenOn) return;
    _keepScreenOn = on;
    if (_options.keepAwakeHook) _options.keepAwakeHook(on);
    else qCInfo(lcDevice) << "keep screen on:" << on << "(recorded; this desktop offers no switch)";
}

} // namespace platform
