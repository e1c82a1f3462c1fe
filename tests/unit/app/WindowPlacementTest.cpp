#include "app/WindowPlacement.h"

#include <QSettings>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr double PHONE = 1284.0 / 2778.0;
const QMargins FRAME{8, 40, 8, 8};

struct FitCase {
    const char* what;
    QRect available;
    std::optional<QRect> saved;
    QRect expected;
};

TEST(WindowPlacement, FitsThePhoneShapeOnTheScreenOrKeepsWhereThePlayerLeftIt) {
    const FitCase cases[] = {
        // 768 high less the panel (40) and the frame (48): 680 high, 314 wide, centred.
        {"a small laptop", QRect(0, 0, 1366, 728), std::nullopt, QRect(526, 40, 314, 680)},
        {"full HD", QRect(0, 0, 1920, 1040), std::nullopt, QRect(730, 40, 459, 992)},
        {"a second screen to the right", QRect(1920, 0, 2560, 1400), std::nullopt, QRect(2887, 40, 625, 1352)},
        // Too narrow for the height: as wide as fits.
        {"a narrow portrait screen", QRect(0, 0, 300, 1920), std::nullopt, QRect(8, 669, 284, 614)},
        {"the saved place and size", QRect(0, 0, 1920, 1040), QRect(100, 120, 400, 800), QRect(100, 120, 400, 800)},
        {"saved on a screen that is gone", QRect(0, 0, 1366, 728), QRect(2500, 300, 400, 600), QRect(958, 120, 400, 600)},
        {"saved larger than this screen", QRect(0, 0, 1366, 728), QRect(0, 0, 500, 1200), QRect(8, 40, 500, 680)},
        {"saved above the top edge", QRect(0, 0, 1920, 1040), QRect(50, -300, 300, 600), QRect(50, 40, 300, 600)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect r = WindowPlacement::Fit(c.available, FRAME, PHONE, c.saved);
        EXPECT_EQ(r, c.expected);
        EXPECT_TRUE(c.available.marginsRemoved(FRAME).contains(r)) << "the frame stays on the screen";
        // A fresh window keeps the phone's aspect.
        if (!c.saved) {
            EXPECT_NEAR(double(r.width()) / r.height(), PHONE, 0.01);
        }
    }
}

TEST(WindowPlacement, OnlyAWholeSaneRectangleIsReadBack) {
    QTemporaryDir dir;
    const QString file = dir.filePath("window.ini");
    EXPECT_FALSE(WindowPlacement::Load(file)) << "nothing saved yet";
    WindowPlacement::Save(file, QRect(10, 20, 300, 650));
    EXPECT_EQ(WindowPlacement::Load(file), QRect(10, 20, 300, 650));
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions())
        << "owner-only, like every file of a profile";

    const struct {
        const char* key;
        const char* value;
    } broken[] = {{"window/width", "wide"}, {"window/height", "0"}, {"window/x", "99999999"}, {"window/y", ""}};
    for (const auto& b : broken) {
        SCOPED_TRACE(b.key);
        WindowPlacement::Save(file, QRect(10, 20, 300, 650));
        {
            QSettings ini(file, QSettings::IniFormat);
            ini.setValue(b.key, b.value);
        }
        EXPECT_FALSE(WindowPlacement::Load(file));
    }
    WindowPlacement::Save(file, QRect(0, 0, 0, 0));
    EXPECT_FALSE(WindowPlacement::Load(file)) << "an empty rectangle is not saved over a broken one";
}

} // namespace
