// Events decoded and dispatched per second, in process: Socket.IO text as the Engine.IO layer
// hands it over, through decode, namespace check and listener dispatch, to a listener that
// reads the payload. No network: that is LiveBench's job.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "net/socketio/Manager.h"
#include "net/socketio/WebSocketReader.h"

using namespace socketio;
using json = socketio::Json;

namespace {

// Stands in for the network: Send reports Sent and drops the text, and the benchmarks play the
// server by calling the stored callbacks themselves.
class BenchEngine final : public Engine {
public:
    explicit BenchEngine(Callbacks cb) : cb(std::move(cb)) {}
    void Open() override {}
    EngineSendStatus Send(const std::string&) override { return EngineSendStatus::Sent; }
    // Clearing the callbacks releases what they captured at once, while deleteLater keeps the
    // object alive for a caller still inside one of its methods.
    void Close() override {
        cb = {};
        deleteLater();
    }
    QString TransportName() const override { return QStringLiteral("bench"); }
    std::int64_t MaxPayload() const override { return 1000000; }
    Callbacks cb;
};

// The leading 2 is Socket.IO's event type; the JSON array after it holds the event name, then its
// arguments.
const std::string VOTE = R"(2["votesCasted",{"userId":"a1b2c3d4_e5f6","votedTo":"f6e5d4c3_b2a1","location":{"x":120.5,"y":-33.25}}])";
const std::string NO_ARG = R"(2["errorRoomNotFound"])";

// Builds the large case: one text repeated in 11 languages, so decoding it costs far more than the
// short vote.
std::string QuestionEvent() {
    json q = {{"queNo", 3}, {"type", 1}, {"startedAt", "2024-05-01T12:00:00.000Z"}};
    for (const char* lang : {"da", "de", "en", "es", "fi", "fr", "it", "nb", "nl", "pt", "sv"})
        q["que"][lang] = std::string("Who in this room would most likely forget their own birthday party? (") + lang + ")";
    q["players"] = json::array({"a1b2c3d4_e5f6", "f6e5d4c3_b2a1"});
    return "2" + json::array({"question", q}).dump();
}

struct Rig {
    Rig() {
        ManagerOptions o;
        o.address = QUrl(QStringLiteral("http://127.0.0.1:1"));
        o.autoConnect = false;
        o.log = [](LogLevel, std::string_view) {};
        manager = std::make_unique<Manager>(o, [this](const EngineConfig&, Engine::Callbacks cb) -> Engine* {
            engine = new BenchEngine(std::move(cb));
            return engine;
        });
        manager->Open();
        engine->cb.onOpen(Handshake{"bench", {}, 25000, 20000, 1000000});
        engine->cb.onMessage(R"(0{"sid":"bench-sid"})");
    }
    std::unique_ptr<Manager> manager;
    // Not owned here: the engine ends itself through Close, so this pointer is good only until
    // then.
    BenchEngine* engine = nullptr;
};

void BM_DecodeAndDispatch(benchmark::State& state, const std::string& text, const char* name) {
    Rig rig;
    std::int64_t seen = 0;
    rig.manager->Root().On(name, [&](const Event& e) { seen += static_cast<std::int64_t>(e.args.size()); });
    // The text goes in without the Engine.IO "4", as the callback expects it.
    for (auto _ : state) rig.engine->cb.onMessage(text);
    // Using the total keeps the compiler from dropping the listener's work.
    benchmark::DoNotOptimize(seen);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// What one read of a flood costs after the kernel: 1000 server frames through the WebSocket
// reader, the Engine.IO "4" and the Socket.IO decode, to the listener.
void BM_FramesToListener(benchmark::State& state, const std::string& text, const char* name) {
    Rig rig;
    std::int64_t seen = 0;
    rig.manager->Root().On(name, [&](const Event& e) { seen += static_cast<std::int64_t>(e.args.size()); });
    std::string frames;
    const std::string packet = "4" + text;
    for (int i = 0; i < 1000; ++i) {
        // 0x81 is a final text frame. Server frames carry no mask, so the length and the payload
        // follow directly.
        frames.push_back('\x81');
        // Lengths below 126 fit in the second byte: the vote packet is 104 bytes, so its frame is
        // 106. Longer ones put 126 there and the length in two bytes, high byte first (300 becomes
        // 1, 44), which holds for packets up to 65535 bytes.
        if (packet.size() < 126) {
            frames.push_back(static_cast<char>(packet.size()));
        } else {
            frames.push_back(126);
            frames.push_back(static_cast<char>(packet.size() >> 8));
            frames.push_back(static_cast<char>(packet.size()));
        }
        frames += packet;
    }
    // One reader serves every iteration. Each Append brings whole frames and the loop below drains
    // them, so nothing carries over to the next round.
    WebSocketReader reader;
    for (auto _ : state) {
        reader.Append(frames);
        WebSocketReader::Message m;
        while (reader.Next(m) == WebSocketReader::Result::Message) rig.engine->cb.onMessage(m.payload.substr(1));
    }
    benchmark::DoNotOptimize(seen);
    state.SetItemsProcessed(state.iterations() * 1000);
}

// Set against BM_DecodeAndDispatch with the same text, this shows what the steps after decoding
// add.
void BM_DecodeOnly(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        auto p = SocketPacket::Decode(text);
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EncodeEmit(benchmark::State& state) {
    // Built outside the loop, so that only Encode is timed.
    SocketPacket p{SocketType::Event, "/", {}, json::array({"answer", {{"queNo", 3}, {"votedTo", "f6e5d4c3_b2a1"}}}), 0};
    for (auto _ : state) {
        auto s = p.Encode();
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}

// Built during static initialization, outside any timed loop.
const std::string QUESTION = QuestionEvent();
BENCHMARK_CAPTURE(BM_DecodeAndDispatch, vote_event, VOTE, "votesCasted");
BENCHMARK_CAPTURE(BM_DecodeAndDispatch, question_event, QUESTION, "question");
BENCHMARK_CAPTURE(BM_DecodeAndDispatch, no_argument_event, NO_ARG, "errorRoomNotFound");
BENCHMARK_CAPTURE(BM_FramesToListener, vote_event, VOTE, "votesCasted");
BENCHMARK_CAPTURE(BM_DecodeOnly, vote_event, VOTE);
BENCHMARK_CAPTURE(BM_DecodeOnly, question_event, QUESTION);
BENCHMARK(BM_EncodeEmit);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken its own flags out of argv, so whatever is left is a mistake and
    // stops the run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
