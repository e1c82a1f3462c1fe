#include "engine/render/Fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <cmath>

Q_LOGGING_CATEGORY(lcFonts, "whovote.engine.fonts")

namespace engine {

namespace {

const char* const FONT_FILES[] = {
    "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf",
    "/usr/share/fonts/truetype/quicksand/Quicksand-Medium.ttf",
    "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf",
    "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf",
    "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
    "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
};

bool& Registered() {
    static bool done = false;
    return done;
}

} // namespace

int Fonts::RegisterAll() {
    static int count = 0;
    if (Registered()) return count;
    Registered() = true;
    for (const char* path : FONT_FILES) {
        const QString file = QString::fromLatin1(path);
        if (!QFile::exists(file)) {
            qCWarning(lcFonts) << "font file missing:" << file;
            continue;
        }
        if (QFontDatabase::addApplicationFont(file) >= 0) ++count;
        else qCWarning(lcFonts) << "font file not loadable:" << file;
    }
    if (!HasDisplayFace()) qCWarning(lcFonts) << "no rounded display face; titles fall back to Noto Sans";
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
