/*
 * Finds a language's own name by reading one key from its translation table. NativeName tries the
 * table, then the fallback's name, and ends with the code itself, so a failed lookup still gives
 * the caller its own text back.
 */
#include "app/language/LanguageNames.h"

#include "app/core/CustomLog.h"
#include "engine/core/Assets.h"
#include "platform/ILocalization.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
constexpr const char* TAG = "[LanguageNames] ";
constexpr const char* NAME_KEY = "LANGUAGE_NAME";
} // namespace

std::string LanguageNames::NativeName(const std::string& code, const platform::ILocalization* fallback) {
    // Only plain language codes become file names.
    static const QRegularExpression plainCode(QStringLiteral("^[a-z]{2,3}(-[A-Za-z]{2,4})?$"));
    const QString qcode = QString::fromStdString(code);
    // "pt" and "nb-NO" match; "EN" or a code with a slash does not, and goes to the fallback
    // without a warning.
    if (plainCode.match(qcode).hasMatch()) {
        QFile file(engine::Assets::Path(QStringLiteral("translations/") + qcode + QStringLiteral(".json")));
        if (file.open(QIODevice::ReadOnly) && file.size() <= qint64(MAX_TABLE_BYTES)) {
            const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
            // Broken JSON, a missing key or a value that is not text all end as an empty name
            // here, so one check covers them.
            const QString name = doc.object().value(QLatin1String(NAME_KEY)).toString().trimmed();
            if (!name.isEmpty()) return name.toStdString();
        }
        CustomLog::LogWarning(TAG, "No " + std::string(NAME_KEY) + " in the table of \"" + code + "\"");
    }
    if (fallback)
        if (auto english = fallback->LanguageName(code)) return *english;
    return code;
}
