// The yardstick for the client's start: a bare Qt program that opens one raster window of the
// phone's size, fills it once and reports its first drawn frame. Same Qt, same platform plugin,
// same machine, so the client's start can be read as "Qt's own start plus ours".
//
//   bare_qt_window [WxH]   prints {"firstFrame":true,"monotonicNs":NS,"rss":BYTES,"peakRss":BYTES}
//                          and exits; monotonicNs: the end of the first paint on the system's
//                          monotonic clock (the one Node's process.hrtime reads)
//   BARE_QT_HOLD=1         stays open after that line, so its mappings can be read (libmaps.js)

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

long StatusKb(const char* field) {
    long kb = -1;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const size_t n = std::strlen(field);
        while (std::fgets(line, sizeof line, f))
            if (!std::strncmp(line, field, n)) std::sscanf(line + n, " %ld", &kb);
        std::fclose(f);
    }
    return kb;
}

class BareWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(QPoint(0, 0), size()), QColor(0x7A, 0x3C, 0xF0));
        p.setPen(Qt::white);
        p.drawText(QRect(QPoint(0, 0), size()), Qt::AlignCenter, QStringLiteral("bare Qt"));
        if (_reported) return;
        _reported = true;
        const long long at = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch()).count();
        std::printf("{\"firstFrame\":true,\"monotonicNs\":%lld,\"rss\":%ld,\"peakRss\":%ld}\n", at,
                    StatusKb("VmRSS:") * 1024, StatusKb("VmHWM:") * 1024);
        std::fflush(stdout);
        if (!qEnvironmentVariableIsSet("BARE_QT_HOLD")) QTimer::singleShot(0, qApp, [] { QGuiApplication::quit(); });
    }

private:
    bool _reported = false;
};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    int w = 1284, h = 2778;
    if (argc > 1) std::sscanf(argv[1], "%dx%d", &w, &h);
    BareWindow window;
    window.resize(w, h);
    window.show();
    return QGuiApplication::exec();
}
