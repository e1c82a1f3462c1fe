// cvd-sim: how a screenshot looks to players with the three common colour-vision deficiencies
// (protanopia, deuteranopia, tritanopia; Machado, Oliveira and Fernandes 2009, full severity,
// applied in linear light). Writes one PNG with the original and the three simulations side by
// side, scaled down, to look at; with --pairs, prints how far apart colour pairs stay (CIE76
// delta E) under each, to check colours that must be told apart.
//
//   cvd-sim shot.png out.png [--scale 0.33]
//   cvd-sim --pairs "#FF5A7A:#2EC4B6,#FFC93C:#7B61FF"

#include <QColor>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// One simulated deficiency. Row n of the matrix produces output channel n (red, green, blue); the
// columns weigh the linear red, green and blue of the input.
struct Deficiency {
    const char* name;
    Matrix m;
};

// The order is relied on twice: main pairs entry i - 1 with label i, and the column heads of the
// --pairs table follow it. Each row sums to about 1, which keeps greys grey: 0.152286 + 1.052583 -
// 0.204868 = 1.000001.
const Deficiency DEFICIENCIES[] = {
    {"protanopia", {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia", {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia", {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

// Takes a channel in 0..1, not 0..255. Near black the curve is a straight line, above that a
// power: 0.5 becomes about 0.214.
double ToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double ToSrgb(double c) {
    // The matrices have negative weights and weights above 1, so a mix can leave 0..1: pure green
    // under protanopia gives red 1.05 and blue -0.048. Unclamped, such a channel would wrap round
    // when packed into a byte.
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

QRgb Simulate(QRgb px, const Matrix& m) {
    const double r = ToLinear(qRed(px) / 255.0), g = ToLinear(qGreen(px) / 255.0), b = ToLinear(qBlue(px) / 255.0);
    // Mixes in linear light, then encodes and rounds. Pure red (255, 0, 0) under protanopia has
    // linear red 1, so the rows yield 0.152, 0.115 and -0.004, which come out as (109, 95, 0).
    auto out = [&](int row) { return int(std::lround(ToSrgb(m[row][0] * r + m[row][1] * g + m[row][2] * b) * 255)); };
    return qRgba(out(0), out(1), out(2), qAlpha(px));
}

QImage Simulate(const QImage& in, const Matrix& m) {
    // This format holds 32-bit pixels whose colour is not multiplied by alpha, which the cast to
    // QRgb and the channel arithmetic need. Writing through scanLine detaches shared data, so the
    // input picture stays unchanged.
    QImage out = in.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) line[x] = Simulate(line[x], m);
    }
    return out;
}

// CIE L*a*b* of an sRGB colour (D65).
std::array<double, 3> Lab(QRgb px) {
    const double r = ToLinear(qRed(px) / 255.0), g = ToLinear(qGreen(px) / 255.0), b = ToLinear(qBlue(px) / 255.0);
    // x and z are divided by the white point so that white gives about 1 on all three axes; the
    // weights of y already sum to 1.
    double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    // The straight piece replaces the cube root near 0, where its slope grows without bound; the
    // two meet at about 0.2069.
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double DeltaE(QRgb a, QRgb b) {
    const auto la = Lab(a), lb = Lab(b);
    // Plain distance in Lab: equal colours give 0, black against white about 100, nearly all of it
    // from lightness.
    return std::hypot(la[0] - lb[0], la[1] - lb[1], la[2] - lb[2]);
}

} // namespace

// Returns 2 for a malformed pair or a wrong number of file arguments, and 1 when a picture cannot
// be read or written.
int main(int argc, char** argv) {
    // A file tool: no window, so no display needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable must be set before this, since the constructor loads the platform
    // plugin. A core application would not do: drawing the labels needs the font support of the
    // GUI one.
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Colour-vision deficiency simulation of screenshots."));
    parser.addHelpOption();
    QCommandLineOption scale(QStringLiteral("scale"), QStringLiteral("Panel scale (default 0.33)."), QStringLiteral("F"),
                             QStringLiteral("0.33"));
    QCommandLineOption pairs(QStringLiteral("pairs"), QStringLiteral("Colour pairs a:b,c:d to measure."), QStringLiteral("LIST"));
    parser.addOption(scale);
    parser.addOption(pairs);
    parser.addPositionalArgument(QStringLiteral("in"), QStringLiteral("Screenshot (PNG)."));
    parser.addPositionalArgument(QStringLiteral("out"), QStringLiteral("Side-by-side PNG to write."));
    parser.process(app);

    if (parser.isSet(pairs)) {
        std::printf("%-22s %8s %8s %8s %8s\n", "pair", "normal", "protan", "deutan", "tritan");
        // Pairs are checked as they are reached, so rows before a malformed one have already been
        // printed. Empty parts are skipped, which allows a trailing comma.
        for (const QString& pair : parser.value(pairs).split(u',', Qt::SkipEmptyParts)) {
            const QStringList ab = pair.split(u':');
            if (ab.size() != 2 || !QColor::isValidColorName(ab[0]) || !QColor::isValidColorName(ab[1])) {
                std::fprintf(stderr, "cvd-sim: not a pair of colours: %s\n", qPrintable(pair));
                return 2;
            }
            const QRgb a = QColor::fromString(ab[0]).rgba(), b = QColor::fromString(ab[1]).rgba();
            std::printf("%-22s %8.1f", qPrintable(pair), DeltaE(a, b));
            for (const Deficiency& d : DEFICIENCIES) std::printf(" %8.1f", DeltaE(Simulate(a, d.m), Simulate(b, d.m)));
            std::printf("\n");
        }
        return 0;
    }

    const QStringList args = parser.positionalArguments();
    // showHelp ends the process, so below this line both arguments exist.
    if (args.size() != 2) parser.showHelp(2);
    const QImage in(args[0]);
    if (in.isNull()) {
        std::fprintf(stderr, "cvd-sim: cannot read %s\n", qPrintable(args[0]));
        return 1;
    }
    // Text such as "abc" converts to 0 and so ends up at 0.05; the upper bound rules out
    // enlarging.
    const double k = std::clamp(parser.value(scale).toDouble(), 0.05, 1.0);
    const QSize panel = (QSizeF(in.size()) * k).toSize();
    // Four panels with three 8-pixel gaps, under a 40-pixel strip for labels. A 1000 x 2000 shot
    // at 0.33 has 330 x 660 panels and a 1344 x 700 sheet.
    QImage sheet(panel.width() * 4 + 3 * 8, panel.height() + 40, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const char* labels[] = {"normal", "protanopia", "deuteranopia", "tritanopia"};
    for (int i = 0; i < 4; ++i) {
        // Simulated at full size and scaled only when drawn, so the matrix sees original pixels
        // rather than blended ones.
        const QImage shown = i == 0 ? in : Simulate(in, DEFICIENCIES[i - 1].m);
        const QRect at(i * (panel.width() + 8), 40, panel.width(), panel.height());
        p.drawImage(at, shown);
        p.setPen(Qt::black);
        p.drawText(QRect(at.x(), 0, at.width(), 40), Qt::AlignCenter, QString::fromLatin1(labels[i]));
    }
    p.end();
    if (!sheet.save(args[1])) {
        std::fprintf(stderr, "cvd-sim: cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
