/*
 * Chooses the fonts for each text role and rewrites family emoji so that they draw in colour. Get
 * builds a font from the list Families gives for the role, where earlier names are preferred and
 * later ones fill in missing glyphs. RegisterAll only checks and logs what is installed; Get does
 * not depend on it having run.
 */
#include "engine/render/Fonts.h"

#include <QFontDatabase>
#include <QLoggingCategory>
#include <cmath>

Q_LOGGING_CATEGORY(lcFonts, "whovote.engine.fonts")

namespace engine {

namespace {

// The faces the game draws with, by family name; the system's font database (fontconfig on
// Linux) finds their files. The package depends on the Debian font packages that hold them.
const char* const WANTED_FAMILIES[] = {"Quicksand", "Comfortaa", "Noto Sans", "Noto Color Emoji"};

} // namespace

// The static initialiser runs once, even with several threads calling, so the warnings are logged
// once and a font installed later is not counted.
int Fonts::RegisterAll() {
    static const int count = [] {
        const QStringList families = QFontDatabase::families();
        int found = 0;
        for (const char* family : WANTED_FAMILIES) {
            if (families.contains(QString::fromLatin1(family))) ++found;
            else qCWarning(lcFonts) << "font family not installed:" << family;
        }
        if (!HasDisplayFace()) qCWarning(lcFonts) << "no rounded display face; titles fall back to Noto Sans";
        return found;
    }();
    return count;
}

// The list itself is dropped; the call is made to fill Qt's font database. The caller owns the
// thread, and destroying it unjoined would terminate the program.
std::thread Fonts::LoadInBackground() {
    return std::thread([] { QFontDatabase::families(); });
}

QStringList Fonts::Families(FontRole role) {
    switch (role) {
    case FontRole::Display:
        return {QStringLiteral("Quicksand"), QStringLiteral("Comfortaa"), QStringLiteral("Noto Sans"),
                QStringLiteral("Noto Color Emoji")};
    case FontRole::Body: return {QStringLiteral("Noto Sans"), QStringLiteral("Noto Color Emoji")};
    }
    return {};
}

QFont Fonts::Get(FontRole role, double pixelSize, bool bold) {
    QFont font;
    font.setFamilies(Families(role));
    // QFont rejects pixel sizes of zero or less, so 0.4, which rounds to 0, becomes 1.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(bold ? QFont::Bold : (role == FontRole::Display ? QFont::Medium : QFont::Normal));
    font.setStyleStrategy(QFont::PreferAntialias);
    // Metrics in canvas units, not hinted to the device: texts are drawn under scaling.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

namespace {
constexpr char32_t ZWJ = 0x200D;
constexpr char16_t ZWNJ = 0x200C;
constexpr char32_t FAMILY = 0x1F46A;

bool IsFamilyMember(char32_t c) {
    return c == 0x1F468 || c == 0x1F469 || c == 0x1F467 || c == 0x1F466 || c == 0x1F9D1 || c == 0x1F9D2;
}
bool IsSkinTone(char32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }

// The code point that ends just before UTF-16 index `end`, skipping skin tones; 0 when none.
char32_t MemberBefore(const QString& s, qsizetype end) {
    // Steps back one code point at a time, taking a surrogate pair as one. For a man with a skin
    // tone, the first pass skips the tone and the second returns the man.
    while (end > 0) {
        qsizetype start = end - 1;
        if (start > 0 && s[start].isLowSurrogate() && s[start - 1].isHighSurrogate()) --start;
        const char32_t c = QStringView(s).mid(start, end - start).toUcs4().value(0);
        if (!IsSkinTone(c)) return c;
        end = start;
    }
    return 0;
}
char32_t CodePointAt(const QString& s, qsizetype i) {
    if (i >= s.size()) return 0;
    if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(s[i], s[i + 1]);
    return s[i].unicode();
}
} // namespace

QString Fonts::WithColourFamilies(const QString& text, bool sameLength) {
    QString out = text;
    bool changed = false;
    for (qsizetype i = 0; i < out.size(); ++i) {
        // Both neighbours must be people, so joiners in other sequences, such as a person with an
        // object, stay. A joiner at either end of the text finds 0 and stays too.
        if (out[i].unicode() == ZWJ && IsFamilyMember(MemberBefore(out, i)) && IsFamilyMember(CodePointAt(out, i + 1))) {
            out[i] = QChar(ZWNJ);
            changed = true;
        }
    }
    // The single family character takes 2 UTF-16 units and its replacement 8, which would shift
    // indices into the text.
    if (!sameLength && out.contains(QStringView(u"\U0001F46A"))) {
        out.replace(QString::fromUcs4(&FAMILY, 1), QStringLiteral(u"\U0001F468\u200C\U0001F469\u200C\U0001F467"));
        changed = true;
    }
    return changed ? out : text;
}

bool Fonts::HasDisplayFace() {
    const QStringList families = QFontDatabase::families();
    return families.contains(QStringLiteral("Quicksand")) || families.contains(QStringLiteral("Comfortaa"));
}

} // namespace engine
