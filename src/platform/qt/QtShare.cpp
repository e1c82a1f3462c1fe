/*
 * Turns a share request into files copied to a folder and addresses handed to the opener. DoShare
 * does the work before Share returns and gives one result, which Share passes on through Later.
 * Copying comes first and stops at the first failure, so nothing is opened unless every file was
 * copied. After that the copies are opened, then either the target's web page or, when there are
 * no copies, the plain link.
 */
#include "platform/qt/QtShare.h"

#include "platform/qt/Later.h"
#include "platform/qt/PlatformLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/qt/OwnerOnly.h"

namespace platform {

namespace {
// Each file is read into memory whole, so its size is bounded; a file of exactly 64 MiB still
// passes.
constexpr qint64 MAX_SHARED_FILE_BYTES = 64ll * 1024 * 1024;

// A template without {url} gets the link appended to the text: "a b" with link "u" becomes "a b
// u", encoded as "a%20b%20u". Text goes in first, and its braces are encoded, so a literal "{url}"
// typed by the user is not replaced by the second step.
QString WebShareUrl(const char* urlTemplate, const ShareRequest& request) {
    QString text = QString::fromStdString(request.text);
    if (!request.url.empty() && std::string(urlTemplate).find("{url}") == std::string::npos)
        text += (text.isEmpty() ? "" : " ") + QString::fromStdString(request.url);
    QString out = QString::fromLatin1(urlTemplate);
    out.replace("{text}", QString::fromLatin1(QUrl::toPercentEncoding(text)));
    out.replace("{url}", QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(request.url))));
    return out;
}
} // namespace

const std::vector<QtShare::WebShareTarget>& QtShare::WebShareTargets() {
    static const std::vector<WebShareTarget> targets = {
        {"com.whatsapp", "https://wa.me/?text={text}"},
        {"org.telegram.messenger", "https://t.me/share/url?url={url}&text={text}"},
        {"com.twitter.android", "https://twitter.com/intent/tweet?text={text}&url={url}"},
    };
    return targets;
}

QtShare::QtShare(std::string picturesFolder, UrlOpener opener)
    : _pictures(std::move(picturesFolder)), _opener(std::move(opener)) {}

// Nothing on the system is looked up: an app counts as installed when it has a web share page in
// the table.
bool QtShare::IsAppInstalled(const std::string& packageId) const {
    for (const auto& t : WebShareTargets())
        if (packageId == t.packageId) return true;
    return false;
}

void QtShare::Share(const ShareRequest& request, std::function<void(ShareResult)> done) {
    const ShareResult result = DoShare(request);
    qCInfo(lcShare) << "share" << ToString(result);
    Later(&_context, [done = std::move(done), result] {
        if (done) done(result);
    });
}

ShareResult QtShare::DoShare(const ShareRequest& request) {
    // Cleared first, so LastCopies speaks of this share alone. After a failed copy it still lists
    // the files copied before it, which stay on disk.
    _lastCopies.clear();
    const QString folder = QString::fromStdString(_pictures) + "/Whovote";
    if (!request.files.empty() && !OwnerOnly::MakeFolder(folder)) {
        qCWarning(lcShare) << "cannot create" << folder;
        return ShareResult::Failed;
    }
    const QString stamp = QDateTime::currentDateTime().toString("yyyy-MM-dd hh-mm-ss-zzz");
    for (const std::string& file : request.files) {
        QFile in(QString::fromStdString(file));
        if (!in.open(QIODevice::ReadOnly) || in.size() > MAX_SHARED_FILE_BYTES) {
            qCWarning(lcShare) << "cannot share" << in.fileName() << "(missing, unreadable or too large)";
            return ShareResult::Failed;
        }
        const QFileInfo info(in.fileName());
        // The time goes before the last suffix, so the copy keeps its file type: "a.tar.gz"
        // becomes "a.tar <time>.gz".
        const QString copy = folder + "/" + info.completeBaseName() + " " + stamp +
                             (info.suffix().isEmpty() ? "" : "." + info.suffix());
        // The copy appears under its final name only on commit, so a failed write leaves no
        // partial file there.
        QSaveFile out(copy);
        if (!out.open(QIODevice::WriteOnly) || out.write(in.readAll()) != in.size() || !out.commit()) {
            qCWarning(lcShare) << "cannot write" << copy;
            return ShareResult::Failed;
        }
        OwnerOnly::Restrict(copy);
        _lastCopies.push_back(copy.toStdString());
    }

    bool ok = true;
    bool opened = false;
    for (const std::string& copy : _lastCopies) {
        // The opener stands left of &&, so the remaining copies are opened even after one fails.
        ok = _opener(QUrl::fromLocalFile(QString::fromStdString(copy))) && ok;
        opened = true;
    }
    // Points into the static table, which outlives this call. It stays null for an empty or
    // unknown package.
    const WebShareTarget* target = nullptr;
    for (const auto& t : WebShareTargets())
        if (request.targetPackage == t.packageId) target = &t;
    if (target) {
        ok = _opener(QUrl(WebShareUrl(target->urlTemplate, request))) && ok;
        opened = true;
    } else {
        if (!request.targetPackage.empty())
            qCInfo(lcShare) << "no web share page for" << QString::fromStdString(request.targetPackage)
                            << "; plain share";
        const QUrl link(QString::fromStdString(request.url));
        // With copies present the link is not opened, so a file and a link without a target open
        // just the file. Other schemes are ignored.
        if (!request.url.empty() && (link.scheme() == "http" || link.scheme() == "https") && _lastCopies.empty()) {
            ok = _opener(link) && ok;
            opened = true;
        }
    }
    // Reached, for example, by a request with text alone and no known target.
    if (!opened) {
        qCWarning(lcShare) << "nothing this desktop can share (no file, no link)";
        return ShareResult::Failed;
    }
    return ok ? ShareResult::Done : ShareResult::Failed;
}

} // namespace platform
