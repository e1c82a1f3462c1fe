#include "play/anonymous/timer/BusTimer.h"

#include "app/core/CustomLog.h"
#include "engine/Engine.h"
#include "engine/components/Image.h"
#include "engine/components/Slider.h"
#include "engine/components/SoftMask.h"
#include "engine/core/Waits.h"
#include "engine/design/Theme.h"
#include "engine/render/Sprite.h"
#include "state/DataManager.h"
#include "state/GameManager.h"

#include <charconv>

using namespace engine;

namespace {

// The track sprite's natural size and its fill area (x 40-996, y 28-84 of 1000 x 112).
constexpr double TRACK_WIDTH = 1000;
constexpr double TRACK_HEIGHT = 112;
constexpr double FILL_LEFT = 40;
constexpr double FILL_RIGHT = 4;
constexpr double FILL_TOP = 28;
constexpr double FILL_BOTTOM = 28;
// The last quarter of the time shows in the primary colour: hurry up.
constexpr double HURRY_FROM = 0.75;

} // namespace

BusTimer* BusTimer::Create(Element* parent, const QString& name, Sources sources) {
    Element* root = parent->AddChild(name);
    root->SetActive(false);
    auto* timer = root->AddComponent<BusTimer>();
    timer->_sources = std::move(sources);
    timer->Build();
    return timer;
}

void BusTimer::Build() {
    _rectBusTimer = GetElement();
    // Hangs from the parent's top edge: y +height is just out of sight above it.
    _rectBusTimer->SetAnchors({0.5, 1}, {0.5, 1});
    _rectBusTimer->SetPivot({0.5, 1});
    _rectBusTimer->SetSizeDelta({TRACK_WIDTH, TRACK_HEIGHT});
    _rectBusTimer->SetAnchoredPosition({0, REST_Y});

    Element* slider = _rectBusTimer->AddChild(QStringLiteral("_sliderBusTimer"));
    slider->Stretch();
    auto* track = slider->AddComponent<Image>();
    track->SetSprite(Sprite::Load(QStringLiteral("ui/timer-track")));
    track->SetRaycastTarget(false);

    Element* fillArea = slider->AddChild(QStringLiteral("rectFillArea"));
    fillArea->SetAnchors({0, 0}, {1, 1});
    fillArea->SetSizeDelta({-(FILL_LEFT + FILL_RIGHT), -(FILL_TOP + FILL_BOTTOM)});
    fillArea->SetAnchoredPosition({(FILL_LEFT - FILL_RIGHT) / 2, 0});

    Element* fill = fillArea->AddChild(QStringLiteral("imgFill"));
    auto* fillImage = fill->AddComponent<Image>();
    fillImage->SetShape(ImageShape::Pill);
    fillImage->SetColor(design::accent);
    fillImage->SetRaycastTarget(false);

    _sliderBusTimer = slider->AddComponent<Slider>();
    _sliderBusTimer->SetRange(0, 1);
    _sliderBusTimer->SetInteractable(false);
    _sliderBusTimer->SetFillRect(fill);
    _sliderBusTimer->SetValueWithoutNotify(0);
    // The hurry shows in a pattern too, for whoever cannot tell the two colours apart: stripes
    // over the fill, cut to the fill's pill by its mask, revealed as it grows.
    fill->AddComponent<SoftMask>();
    Element* stripes = fill->AddChild(QStringLiteral("imgHurryStripes"));
    stripes->SetAnchors({0, 0}, {0, 1});
    stripes->SetPivot({0, 0.5});
    stripes->SetSizeDelta({TRACK_WIDTH - FILL_LEFT - FILL_RIGHT, 0});
    auto* stripesImage = stripes->AddComponent<Image>();
    stripesImage->SetSprite(Sprite::Load(QStringLiteral("ui/timer-hurry")));
    stripesImage->SetColor(QColor(255, 255, 255, 110));
    stripesImage->SetRaycastTarget(false);
    stripes->SetActive(false);
    _sliderBusTimer->OnValueChanged.AddListener([fillImage, stripes](double value) {
        const bool hurry = value >= HURRY_FROM;
        fillImage->SetColor(hurry ? design::primary : design::accent);
        stripes->SetActive(hurry);
    });
}

double BusTimer::Value() const { return _sliderBusTimer ? _sliderBusTimer->Value() : 0; }

// ---------------------------------------------------------------------------------------------
// Operations

void BusTimer::ResetTimer() {
    StopRoutine(_countdown);
    _countdown.Reset();
    if (Engine* engine = GetEngine()) engine->TweenManager().Kill(_sliderBusTimer);
    _sliderBusTimer->SetValue(0);
}

void BusTimer::BringBusTimer(bool startOnBring) {
    Element* rect = _rectBusTimer;
    rect->SetActive(true);
    Engine* engine = GetEngine();
    if (!engine) return;
    WeakRef<BusTimer> self(this);
    engine->TweenManager()
        .AnchorPosY(rect, REST_Y, BRING_DURATION)
        .From(rect->Height())
        .SetEase(Ease::OutElastic)
        .OnComplete([self, startOnBring] {
            BusTimer* timer = self.Get();
            if (!timer || !startOnBring) return;
            timer->StartBusTimer(timer->ReadStartedAt());
        });
}

void BusTimer::StartBusTimer(const std::string& startedAt) {
    // One countdown per timer: a new start replaces the old one rather than racing it on the bar.
    StopRoutine(_countdown);
    _countdown.Reset();
    if (!IsActiveAndEnabled()) return; // hidden: nothing runs

    const int timeLimit = ReadTimeLimit();
    if (timeLimit <= 0) {
        // Without a limit there is nothing to count against; the server's result still ends
        // the question, so voting simply stays open on this phone.
        CustomLog::LogWarning(TAG, "No time limit per question (" + std::to_string(timeLimit) +
                                       "); the timer does not count");
        return;
    }
    std::optional<std::int64_t> t0 = ParseStartedAt(startedAt);
    if (!t0) {
        // Counting from now keeps this phone's voting window about as long as the question's.
        CustomLog::LogWarning(TAG, "Question start time \"" + startedAt.substr(0, 40) +
                                       "\" is not a number; counting from now");
        t0 = NowMs();
    }
    _countdown = StartRoutine(Countdown(timeLimit, *t0));
}

// ---------------------------------------------------------------------------------------------
// The countdown

Routine BusTimer::Countdown(int timeLimit, std::int64_t t0Ms) {
    // Each step puts the bar where the clock says, so long waits, stalled frames or time in the
    // background never make it drift. It leads the clock by a second: full at e = L - 1, and the
    // announcement comes one step later, about L seconds after t0.
    while (_sliderBusTimer->Value() < 1) {
        const std::int64_t e = ElapsedWholeSeconds(t0Ms, NowMs());
        const double target = double(e + 1) / double(timeLimit);
        GetEngine()->TweenManager().Value(_sliderBusTimer, target, STEP_TWEEN_DURATION).SetEase(Ease::OutBack);
        co_await WaitForSeconds(STEP_INTERVAL);
    }
    OnLocalTimerEnded.Invoke();
}

std::int64_t BusTimer::ElapsedWholeSeconds(std::int64_t t0Ms, std::int64_t nowMs) {
    // Integer division cuts toward zero: -0.4 s is 0, -1.2 s is -1.
    return (nowMs - t0Ms) / 1000;
}

std::optional<std::int64_t> BusTimer::ParseStartedAt(const std::string& startedAt) {
    std::size_t begin = startedAt.find_first_not_of(" \t\r\n");
    std::size_t end = startedAt.find_last_not_of(" \t\r\n");
    if (begin == std::string::npos) return std::nullopt;
    const char* first = startedAt.data() + begin;
    const char* last = startedAt.data() + end + 1;
    std::int64_t value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last) return std::nullopt;
    return value;
}

int BusTimer::ReadTimeLimit() const {
    if (_sources.timeLimitPerQuestion) return _sources.timeLimitPerQuestion();
    return GameManager::Instance ? GameManager::Instance->GetTimeLimitPerQuestion() : 0;
}

std::string BusTimer::ReadStartedAt() const {
    if (_sources.questionStartedAt) return _sources.questionStartedAt();
    return DataManager::Instance ? DataManager::Instance->GetQuestionStartedAt() : std::string();
}

std::int64_t BusTimer::NowMs() const {
    Engine* engine = GetEngine();
    return engine ? engine->NowUtc().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}
