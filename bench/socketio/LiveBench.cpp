// Our client against a live socket.io server (tests/protocol/server.js), for run.sh:
//   bench_socketio_live URL rtt COUNT      emit "ping" with an ack, COUNT times in sequence
//   bench_socketio_live URL flood COUNT    the server emits COUNT events; time to receive all
// Prints one JSON line with the figures; live.js prints the same for the official JS client.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "net/socketio/Manager.h"

using json = socketio::Json;

// CPU seconds (user + system) the process has used, all its threads (Qt's included).
static double CpuSeconds() {
    // Whole seconds and microseconds are summed apart: 1 s 250000 µs of user time and 0 s 500000
    // µs of system time give 1 + 0.75 = 1.75.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_socketio_live URL rtt|flood COUNT\n");
        return 2;
    }
    const QString url = QString::fromLocal8Bit(argv[1]);
    const std::string mode = argv[2];
    // atoi gives 0 for text that is no number; at least one sample keeps the percentile indexes
    // below valid.
    const int count = std::max(1, std::atoi(argv[3]));
    // A tenth of the count, at most 200, goes unrecorded first: 1000 gives 100, 5000 gives 200, 5
    // gives none.
    const int warmup = std::min(200, count / 10);

    socketio::ManagerOptions o;
    o.address = QUrl(url);
    // WebSocket from the start, so no polling phase or upgrade falls into the figures.
    o.transports = {socketio::TransportKind::WebSocket};
    o.reconnection = false;
    socketio::Manager manager(o);
    socketio::Socket& s = manager.Root();

    std::vector<double> rtts;
    rtts.reserve(static_cast<size_t>(count));
    QElapsedTimer clock;
    int sent = 0;
    int received = 0;
    double cpuStart = 0;

    // Sends one ping and is called again from its ack, so only one is ever in flight and a single
    // clock is enough.
    std::function<void()> next = [&] {
        if (sent == count + warmup) {
            std::sort(rtts.begin(), rtts.end());
            double sum = 0;
            for (double r : rtts) sum += r;
            // Indexes into the sorted times: 1000 samples read 500, 950 and 990. An even count
            // takes the upper of the two middle values as its median.
            const json out = {{"client", "whovote"}, {"mode", "rtt"}, {"count", rtts.size()},
                              {"median_us", rtts[rtts.size() / 2]}, {"p95_us", rtts[rtts.size() * 95 / 100]},
                              {"p99_us", rtts[rtts.size() * 99 / 100]},
                              {"mean_us", sum / static_cast<double>(rtts.size())}};
            std::printf("%s\n", out.dump().c_str());
            QCoreApplication::exit(0);
            return;
        }
        const int i = sent++;
        clock.start();
        // `i` is captured by value because `sent` has moved on by the time the ack arrives.
        s.EmitWithAck("ping", i, [&, i](const json&) {
            const double us = static_cast<double>(clock.nsecsElapsed()) / 1000.0;
            if (i >= warmup) rtts.push_back(us);
            // Going through the event loop lets this ack handler return first, so the stack does
            // not grow with the count.
            QTimer::singleShot(0, next);
        });
    };

    // Adds up arguments, not calls, so the total matches COUNT only when each event carries
    // exactly one.
    s.On("flood", [&](const socketio::Event& e) { received += static_cast<int>(e.args.size()); });
    s.On("flood_done", [&](const socketio::Event&) {
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        const double cpu = CpuSeconds() - cpuStart;
        const json out = {{"client", "whovote"}, {"mode", "flood"}, {"count", received},
                          {"events_per_s", received / seconds}, {"cpu_us_per_event", cpu * 1e6 / std::max(1, received)}};
        std::printf("%s\n", out.dump().c_str());
        // A lost or extra event makes the exit code 1, though the figures are still printed.
        QCoreApplication::exit(received == count ? 0 : 1);
    });
    s.OnConnect([&](const std::string&) {
        // Any mode other than "rtt" runs the flood.
        if (mode == "rtt") {
            next();
        } else {
            // Started before the request goes out, so the flood's time includes the trip to the
            // server.
            clock.start();
            cpuStart = CpuSeconds();
            s.EmitArgs("flood", json::array({count, {{"userId", "a1b2c3d4_e5f6"}, {"votedTo", "f6e5d4c3_b2a1"}}}));
        }
    });
    s.OnConnectError([](const json& d) {
        std::fprintf(stderr, "connect error: %s\n", d.dump().c_str());
        QCoreApplication::exit(1);
    });
    // Ends the run if the server goes quiet, since the event loop would otherwise wait forever.
    QTimer::singleShot(120000, [] {
        std::fprintf(stderr, "bench: no result within 120 s\n");
        QCoreApplication::exit(1);
    });
    return app.exec();
}
