// One frame of a busy screen: 500 elements (cards, pills, avatars with sprites, texts with
// emoji) at 1284 × 2778, ticked with tweens running and drawn into a QImage.

#include "engine/Engine.h"
#include "engine/components/Image.h"
#include "engine/components/Text.h"
#include "engine/core/Assets.h"
#include "engine/design/UiKit.h"
#include "engine/render/Fonts.h"
#include "engine/render/ShadowCache.h"
#include "engine/render/Sprite.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

using namespace engine;

namespace {

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "engine_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

// 10 rows of 1 card + 49 items: 500 elements in all.
// `parts` leaves kinds out for a breakdown: 1 shapes, 2 sprites, 4 texts, 8 background.
void BuildScreen(Engine& engine, int parts = 15) {
    Fonts::RegisterAll();
    Element* root = engine.Root();
    if (parts & 8) design::UiKit::Background(root);
    const Sprite avatar = Sprite::Load(QStringLiteral("ui/avatar-placeholder"));
    int made = 1;
    for (int row = 0; row < 10 && made < 500; ++row) {
        Element* card = design::UiKit::MakeCard(root, QStringLiteral("card%1").arg(row));
        card->Place({0.5, 1}, {0, -40.0 - row * 270}, {1200, 250});
        ++made;
        for (int i = 0; i < 49 && made < 500; ++i, ++made) {
            Element* e = card->AddChild(QStringLiteral("item%1").arg(i));
            const double x = -560 + (i % 12) * 100;
            const double y = 80 - (i / 12) * 55;
            e->Place({0.5, 0.5}, {x, y}, {90, 48});
            const int kind = i % 4 == 0 ? 1 : (i % 4 == 1 ? 2 : 4);
            if (!(parts & kind)) continue;
            switch (i % 4) {
            case 0: {
                auto* img = e->AddComponent<Image>();
                img->SetShape(ImageShape::Pill);
                img->SetColor(design::Bar(i));
                break;
            }
            case 1: {
                auto* img = e->AddComponent<Image>();
                img->SetShape(ImageShape::Circle);
                img->SetSprite(avatar);
                break;
            }
            default: {
                auto* t = e->AddComponent<Text>();
                t->SetText(i % 8 == 2 ? QStringLiteral("Ann 😎") : QStringLiteral("42%"));
                t->SetFontSize(design::type::caption);
                t->SetMinFontSize(20);
                t->SetColor(design::ink);
                break;
            }
            }
            if (i % 10 == 0)
                engine.TweenManager().Rotate(e, 360, 2, RotateMode::FastBeyond360).SetLoops(-1).SetEase(Ease::Linear);
        }
    }
}

void BM_TickAndRender500(benchmark::State& state) {
    App();
    Engine engine;
    BuildScreen(engine);
    QImage target(1284, 2778, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        engine.Tick(1.0 / 60);
        QPainter p(&target);
        engine.Render(p, QRectF(0, 0, 1284, 2778));
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["elements"] = 500;
}
BENCHMARK(BM_TickAndRender500)->Unit(benchmark::kMillisecond);

// The same frame with parts left out, to see where the time goes.
void BM_RenderParts(benchmark::State& state) {
    App();
    Engine engine;
    BuildScreen(engine, int(state.range(0)));
    QImage target(1284, 2778, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        engine.Tick(1.0 / 60);
        QPainter p(&target);
        engine.Render(p, QRectF(0, 0, 1284, 2778));
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_RenderParts)->ArgName("parts")->Arg(8)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_Tick500(benchmark::State& state) {
    App();
    Engine engine;
    BuildScreen(engine);
    for (auto _ : state) engine.Tick(1.0 / 60);
}
BENCHMARK(BM_Tick500)->Unit(benchmark::kMicrosecond);

// A card's shadow at the phone's size, made afresh (a card whose height moves) and drawn
// turned (a card swinging in), into a window-sized image as the window draws: `snap`.
void BM_CardShadowMade(benchmark::State& state) {
    App();
    for (auto _ : state) {
        ShadowCache::Clear();
        benchmark::DoNotOptimize(ShadowCache::GetWhole(QSizeF(1200, 1900), 120, 99, QColor(0, 0, 0, 64)).constBits());
    }
}
BENCHMARK(BM_CardShadowMade)->Unit(benchmark::kMillisecond);

// The same shadow as the window makes it for a card at rest: filtered up from the blur's own
// picture, compact from the start.
void BM_WindowCardShadowMade(benchmark::State& state) {
    App();
    for (auto _ : state) {
        ShadowCache::Clear();
        benchmark::DoNotOptimize(ShadowCache::GetFiltered(QSizeF(1200, 1900), 120, 99, QColor(0, 0, 0, 64)).compact.constBits());
    }
}
BENCHMARK(BM_WindowCardShadowMade)->Unit(benchmark::kMillisecond);

void BM_TurnedCardDrawn(benchmark::State& state) {
    App();
    Engine engine;
    Element* card = design::UiKit::MakeCard(engine.Root(), QStringLiteral("card"));
    card->Place({0.5, 0.5}, {0, 0}, {1000, 1600});
    card->SetRotationZ(double(state.range(0)));
    QImage target(1284, 2778, QImage::Format_ARGB32_Premultiplied);
    engine.Tick(1.0 / 60);
    for (auto _ : state) {
        QPainter p(&target);
        engine.Render(p, QRectF(0, 0, 1284, 2778), nullptr, true);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_TurnedCardDrawn)->ArgName("degrees")->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
