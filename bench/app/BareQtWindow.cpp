// The yardstick for the client's start: a bare Qt program that opens one raster window of the
// phone's size, fills it once and reports its first drawn frame. Same Qt, same platform plugin,
// same machine, so the client's start can be read as "Qt's own start plus ours".
//
//   bare_qt_window [WxH]   prints {"firstFrame":true,"rss":BYTES,"peakRss":BYTES} and exits

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>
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
        std::printf("{\"firstFrame\":true,\"rss\":%ld,\"peakRss\":%ld}\n", StatusKb("VmRSS:") * 1024,
                    StatusKb("VmHWM:") * 1024);
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, [] { QGuiApplication::quit(); });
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
