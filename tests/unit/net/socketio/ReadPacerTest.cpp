// When the WebSocket transport reads: sporadic events and bursts at once, a stream in batches,
// and a write or a pause ends the batching. The clock is driven by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "net/socketio/ReadPacer.h"

using socketio::ReadPacer;

namespace {

enum class Op { Readable, Begin, Look, Wrote, Read };

// Times in µs. Readable: expected 1 = wait, 0 = read now. Begin and Look: expected ms until the
// next look, 0 = read now. Read: arg 1 = it emptied the socket, 0 = bytes were left.
struct Step {
    Op op;
    std::int64_t us = 0;
    std::int64_t arg = 0;
    int expected = 0;
};
using Script = std::vector<Step>;

Script operator+(Script a, const Script& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Data right after each read (50 µs), read at once, `reads` times from t; the last read ends at
// the returned time.
Script Quick(std::int64_t t, int reads, std::int64_t& end) {
    Script s;
    for (int i = 0; i < reads; ++i, t += 60) {
        s.push_back({Op::Readable, t, 0, 0});
        s.push_back({Op::Read, t + 10, 1});
    }
    end = t - 50;
    return s;
}

// A first read, then quick data until the streak makes a read wait (at end + 50 µs).
Script UpToFirstWait(std::int64_t t, std::int64_t& end) {
    return Quick(t, 4, end);
}

// Waits ended by a pause in the bytes after one look (1 ms), read, and data 50 µs later, until
// the stream (begun at `since`) is `ageUs` old; the next wait starts at the returned `end`.
Script EarlyWaitsUntil(std::int64_t t, std::int64_t since, std::int64_t ageUs, std::int64_t& end) {
    Script s;
    for (; t - since < ageUs; t += 1060) {
        s.push_back({Op::Readable, t, 0, 1});
        s.push_back({Op::Begin, t, 500, 1});
        s.push_back({Op::Look, t + 1000, 500, 0});
        s.push_back({Op::Read, t + 1010, 1});
    }
    end = t;
    return s;
}

Script SettledStream(std::int64_t& end) {
    std::int64_t t;
    const Script a = UpToFirstWait(0, t);
    return a + EarlyWaitsUntil(t + 50, 10, 16000, end);  // the stream began with the first read's end
}

struct Case {
    std::string name;
    Script script;
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    std::int64_t t = 0;

    cases.push_back({"sporadic events are read at once",
                     {{Op::Readable, 0, 0, 0}, {Op::Read, 10, 1}, {Op::Readable, 1000, 0, 0}, {Op::Read, 1010, 1},
                      {Op::Readable, 1300, 0, 0}, {Op::Read, 1310, 1}, {Op::Readable, 40000, 0, 0}}});

    {
        const Script burst = Quick(0, 4, t);
        cases.push_back({"a burst shorter than the streak is read at once, and a pause starts over",
                         burst + Script{{Op::Readable, t + 250, 0, 0}, {Op::Read, t + 260, 1}, {Op::Readable, t + 300, 0, 0}}});
    }

    {
        Script s = UpToFirstWait(0, t);
        const std::int64_t w = t + 50;
        s = s + Script{{Op::Readable, w, 0, 1}, {Op::Begin, w, 400, 1}, {Op::Look, w + 1000, 900, 1},
                       {Op::Look, w + 2000, 900, 0}};
        cases.push_back({"a young stream's wait ends at the first look without new bytes", s});
    }
    {
        Script s = UpToFirstWait(0, t);
        const std::int64_t w = t + 50;
        s = s + Script{{Op::Readable, w, 0, 1}, {Op::Begin, w, 100, 1}};
        for (int i = 1; i < 8; ++i) s.push_back({Op::Look, w + i * 1000, 100 + i * 100, 1});
        s.push_back({Op::Look, w + 8000, 900, 0});
        cases.push_back({"a wait ends at its deadline even while the bytes keep coming", s});
    }
    {
        Script s = SettledStream(t);
        s = s + Script{{Op::Readable, t, 0, 1}, {Op::Begin, t, 500, 8}, {Op::Look, t + 1000, 500, 7},
                       {Op::Look, t + 7500, 500, 1}, {Op::Look, t + 8000, 500, 0}};
        cases.push_back({"once the stream has lasted 16 ms, a pause in the bytes does not end its waits", s});
    }
    {
        // Before 16 ms the same pause still ends the wait.
        Script s = UpToFirstWait(0, t);
        const Script early = EarlyWaitsUntil(t + 50, 10, 14000, t);
        s = s + early + Script{{Op::Readable, t, 0, 1}, {Op::Begin, t, 500, 1}, {Op::Look, t + 1000, 500, 0}};
        cases.push_back({"a stream younger than 16 ms still reads at the first pause", s});
    }
    {
        Script s = SettledStream(t);
        s = s + Script{{Op::Readable, t, 0, 1}, {Op::Begin, t, 500, 8}, {Op::Wrote}, {Op::Look, t + 100, 500, 0},
                       {Op::Read, t + 110, 1},
                       // The answer and what follows are read at once until a new streak...
                       {Op::Readable, t + 150, 0, 0}, {Op::Read, t + 160, 1}, {Op::Readable, t + 200, 0, 0},
                       {Op::Read, t + 210, 1}, {Op::Readable, t + 250, 0, 0}, {Op::Read, t + 260, 1},
                       // ...whose waits end early again.
                       {Op::Readable, t + 300, 0, 1}, {Op::Begin, t + 300, 500, 1}, {Op::Look, t + 1300, 500, 0}};
        cases.push_back({"a write ends the wait at once and the stream with it", s});
    }
    {
        Script s = SettledStream(t);
        s = s + Script{{Op::Readable, t, 0, 1}, {Op::Begin, t, 500, 8}, {Op::Look, t + 8000, 500, 0},
                       {Op::Read, t + 8100, 0},  // bytes left
                       {Op::Readable, t + 8120, 0, 0}, {Op::Read, t + 8200, 1},
                       {Op::Readable, t + 8250, 0, 1}, {Op::Begin, t + 8250, 500, 8}};
        cases.push_back({"a read that leaves bytes is followed by one at once, and the stream goes on", s});
    }
    {
        Script s = SettledStream(t);
        s = s + Script{{Op::Readable, t, 0, 1}, {Op::Begin, t, 500, 8}, {Op::Look, t + 8000, 500, 0},
                       {Op::Read, t + 8010, 1}, {Op::Readable, t + 9000, 0, 0}, {Op::Read, t + 9010, 1}};
        std::int64_t u;
        s = s + Quick(t + 9060, 3, u);
        s = s + Script{{Op::Readable, u + 50, 0, 1}, {Op::Begin, u + 50, 500, 1}};
        cases.push_back({"a pause between reads ends the stream", s});
    }
    {
        Script s = UpToFirstWait(0, t);
        s = s + Script{{Op::Readable, t + 50, 0, 1}, {Op::Begin, t + 50, 500, 1}, {Op::Wrote},
                       {Op::Look, t + 60, 500, 0}};
        cases.push_back({"a write during a young stream's wait reads at once", s});
    }
    return cases;
}

TEST(ReadPacerTest, WhenToRead) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        ReadPacer p;
        int n = 0;
        for (const Step& s : c.script) {
            SCOPED_TRACE("step " + std::to_string(n++) + " at " + std::to_string(s.us) + " us");
            const std::int64_t ns = s.us * 1000;
            switch (s.op) {
            case Op::Readable:
                EXPECT_EQ(p.WaitBeforeRead(ns) ? 1 : 0, s.expected);
                break;
            case Op::Begin:
                EXPECT_EQ(p.BeginWait(ns, s.arg), s.expected);
                break;
            case Op::Look:
                EXPECT_EQ(p.Look(ns, s.arg), s.expected);
                break;
            case Op::Wrote:
                p.Wrote();
                break;
            case Op::Read:
                p.ReadStarts();
                p.ReadEnded(ns, s.arg != 0);
                break;
            }
        }
    }
}

} // namespace
