/*
 * Serves interface texts from one JSON table per language. The constructor only indexes the table
 * files by code. A table is parsed when something first asks for its language, and its entry
 * leaves the unread index whether or not the parse works. Lookups consult only the current
 * language's table, which has been loaded by the time it becomes current.
 */
#include "platform/qt/QtLocalization.h"

#include "platform/qt/PlatformLog.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <nlohmann/json.hpp>

namespace platform {

QtLocalization::QtLocalization(const std::string& folder, const std::string& initialCode) {
    const QDir dir(QString::fromStdString(folder));
    // The base name is the language code, so "de.json" is indexed as "de".
    for (const QFileInfo& info : dir.entryInfoList({"*.json"}, QDir::Files | QDir::Readable, QDir::Name))
        _unread[info.completeBaseName().toStdString()] = info.absoluteFilePath().toStdString();
    if (_unread.empty()) qCWarning(lcL10n) << "no translation tables in" << dir.absolutePath() << "- keys show as they are";
    // With "fr" wanted and only "en.json" present, the current language becomes "en". With
    // neither, the wanted code is kept and each lookup returns its key.
    _current = HasLanguage(initialCode) ? initialCode : (HasLanguage("en") ? "en" : initialCode);
    _rtl = QLocale(QString::fromStdString(_current)).textDirection() == Qt::RightToLeft;
}

bool QtLocalization::Ensure(const std::string& code) const {
    if (auto file = _unread.find(code); file != _unread.end()) {
        // Copies: `code` may be the key erased here.
        const std::string language = file->first, path = file->second;
        // Erased before loading, so a file that fails to load is not tried or logged again.
        _unread.erase(file);
        LoadTable(language, path);
        return _tables.count(language) != 0;
    }
    return _tables.count(code) != 0;
}

bool QtLocalization::HasLanguage(const std::string& code) const { return Ensure(code); }

void QtLocalization::LoadTable(const std::string& code, const std::string& path) const {
    QFile file(QString::fromStdString(path));
    // The size is read only once the file is open. A file of exactly 2097152 bytes still passes.
    if (!file.open(QIODevice::ReadOnly) || std::size_t(file.size()) > MAX_TABLE_BYTES) {
        qCWarning(lcL10n) << "skipped translation table" << file.fileName() << "(unreadable or too large)";
        return;
    }
    const QByteArray bytes = file.readAll();
    // With exceptions off, malformed text yields a discarded value, which is not an object either,
    // so the check below covers both cases.
    const nlohmann::json json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!json.is_object()) {
        qCWarning(lcL10n) << "skipped translation table" << file.fileName() << "(not a JSON object)";
        return;
    }
    // Creates the entry even for an empty object, so a file holding "{}" still counts as a
    // language.
    auto& table = _tables[code];
    int skipped = 0;
    for (const auto& [key, value] : json.items()) {
        if (value.is_string()) table[key] = value.get<std::string>();
        else ++skipped;
    }
    if (skipped) qCWarning(lcL10n) << file.fileName() << ":" << skipped << "entries are not texts and were skipped";
}

std::string QtLocalization::Translate(const std::string& key) const {
    if (auto table = _tables.find(_current); table != _tables.end())
        if (auto it = table->second.find(key); it != table->second.end()) return it->second;
    // The insert succeeds only the first time, so each pair of language and key is logged once,
    // however often it is drawn.
    if (_reportedMissing.insert({_current, key}).second)
        qCWarning(lcL10n) << "no" << QString::fromStdString(_current) << "text for term" << QString::fromStdString(key);
    return key;
}

// A missing term passes its key through the replacement too.
std::string QtLocalization::Translate(const std::string& key, const TermParams& params) const {
    return ReplacePlaceholders(Translate(key), params);
}

// Unlike Translate, asking here does not log a missing term.
bool QtLocalization::HasTerm(const std::string& key) const {
    const auto table = _tables.find(_current);
    return table != _tables.end() && table->second.count(key) != 0;
}

// Loads each remaining table, since only a successful load proves a language exists. The loop ends
// because Ensure removes an entry even when its load fails. Codes come out in the map's sorted
// order.
std::vector<std::string> QtLocalization::Languages() const {
    while (!_unread.empty()) Ensure(_unread.begin()->first);
    std::vector<std::string> codes;
    for (const auto& [code, table] : _tables) codes.push_back(code);
    return codes;
}

std::optional<std::string> QtLocalization::LanguageName(const std::string& code) const {
    const QLocale locale(QString::fromStdString(code));
    // QLocale turns a code it does not know into the C locale, which has no language name to show.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) return std::nullopt;
    return QLocale::languageToString(locale.language()).toStdString();
}

bool QtLocalization::SetCurrentLanguage(const std::string& code) {
    if (!HasLanguage(code)) {
        qCInfo(lcL10n) << "no translation table for" << QString::fromStdString(code) << "; language stays"
                       << QString::fromStdString(_current);
        return false;
    }
    // Choosing the current language again succeeds without notifying listeners.
    if (code == _current) return true;
    _current = code;
    _rtl = QLocale(QString::fromStdString(code)).textDirection() == Qt::RightToLeft;
    qCInfo(lcL10n) << "language is now" << QString::fromStdString(code);
    // Raised last, so listeners that ask for the language or direction already get the new values.
    _changed.Invoke(code);
    return true;
}

} // namespace platform
