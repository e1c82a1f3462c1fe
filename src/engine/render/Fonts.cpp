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
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(bold ? QFont::Bold : (role == FontRole::Display ? QFont::Medium : QFont::Normal));
    font.setStyleStrategy(QFont::PreferAntialias);
    // Metrics in canvas units, not hinted to the device: texts are drawn under scaling.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

bool Fonts::HasDisplayFace() {
    const QStringList families = QFontDatabase::families();
    return families.contains(QStringLiteral("Quicksand")) || families.contains(QStringLiteral("Comfortaa"));
}

} // namespace engine
