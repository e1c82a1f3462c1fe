/*
 * Answers push calls inside the process, with no server involved. Dependency state, permission and
 * token are worked out at once in the calling method, and the result then goes to the caller's
 * callback through Later, bound to _context. The token comes from memory first, then from the data
 * folder, and is created only when neither yields a usable one. An incoming message skips all of
 * that and goes straight to the message event.
 */
#include "platform/qt/QtPush.h"

#include "platform/qt/Later.h"
#include "platform/qt/OwnerOnly.h"
#include "platform/qt/PlatformLog.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

namespace platform {

QtPush::QtPush(std::string dataFolder, IPermissions* permissions, bool enabled)
    : _folder(std::move(dataFolder)), _permissions(permissions), _enabled(enabled) {}

void QtPush::CheckAndFixDependencies(std::function<void(PushDependencyStatus)> done) {
    const PushDependencyStatus status = _enabled ? PushDependencyStatus::Available : PushDependencyStatus::UnavailableDisabled;
    qCInfo(lcPush) << "local push stand-in:" << ToString(status);
    Later(&_context, [done = std::move(done), status] { if (done) done(status); });
}

// Shows no prompt: it reads the current state, and anything but Granted counts as refused.
// _permissions is used unchecked, so it must not be null.
void QtPush::RequestPermission(std::function<void(bool)> done) {
    const bool granted = _permissions->Check(PermissionKind::Notifications) == Permission::Granted;
    qCInfo(lcPush) << "notification permission" << (granted ? "granted" : "refused") << "(by the settings)";
    Later(&_context, [done = std::move(done), granted] { if (done) done(granted); });
}

void QtPush::GetToken(std::function<void(std::optional<std::string>)> done) {
    std::optional<std::string> token = _enabled ? LoadOrCreateToken() : std::nullopt;
    if (!token) qCInfo(lcPush) << "no push token" << (_enabled ? "(could not be kept)" : "(push is off)");
    // The event fires for every request that yields a token, not just for a new one, and before
    // done runs.
    Later(&_context, [this, done = std::move(done), token] {
        if (token) _tokenReceived.Invoke(*token);
        if (done) done(token);
    });
}

// A failure leaves _token empty, so the next request tries the file again.
std::optional<std::string> QtPush::LoadOrCreateToken() {
    if (_token) return _token;
    const QString path = QString::fromStdString(_folder) + "/" + TOKEN_FILE;
    QFile in(path);
    if (in.open(QIODevice::ReadOnly)) {
        // Trimming drops the newline written after the token. The characters accepted below are
        // those of URL-safe Base64, so a token made here passes when read back.
        const QByteArray stored = in.read(512).trimmed();
        const bool plain = !stored.isEmpty() && std::all_of(stored.begin(), stored.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        });
        if (plain) {
            OwnerOnly::Restrict(path);
            return _token = stored.toStdString();
        }
        qCWarning(lcPush) << "stored push token is unreadable; making a new one";
    }
    QByteArray raw(32, '\0');
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    // 32 bytes are 256 bits; at 6 bits a character that gives 43 characters once the padding is
    // left off.
    const QByteArray token = raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    QSaveFile out(path);
    // Owner-only before the rename: the token is never readable by others, not for a moment.
    if (!out.open(QIODevice::WriteOnly) || out.write(token + "\n") < 0 ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !out.commit()) {
        qCWarning(lcPush) << "cannot keep the push token in" << path;
        return std::nullopt;
    }
    qCInfo(lcPush) << "made a new push token for this profile";
    return _token = token.toStdString();
}

void QtPush::DeliverLocalMessage(const PushMessage& message) {
    qCInfo(lcPush) << "local push message" << QString::fromStdString(message.messageId);
    _messageReceived.Invoke(message);
}

} // namespace platform
