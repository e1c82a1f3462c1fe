/*
 * Plays a timed ghost scene over a question card and ends on a waiting text. BringLoadingGhost
 * puts the parts back to their starting pose and starts the rise; when that tween completes the
 * hands spread, and when they are out CardRoutine shows the card, waves, sinks the ghost and turns
 * the text on. The steps hang on each other through completion callbacks and awaits, so a step
 * that does not finish holds back the ones after it. From the call to the text the fixed times add
 * up to 2.55 seconds.
 */
#include "play/anonymous/AnonymousShowGhostLoading.h"

#include "app/language/LocalizedText.h"
#include "engine/Engine.h"
#include "engine/components/Image.h"
#include "engine/components/RectMask.h"
#include "engine/components/Text.h"
#include "engine/core/Waits.h"
#include "engine/design/UiKit.h"
#include "play/anonymous/AnonymousLook.h"
#include "play/anonymous/QuestionCard.h"
#include "state/DataManager.h"

using namespace engine;

namespace {
constexpr double LOADER_CARD_SCALE = 0.78;
constexpr double GHOST_WINDOW_HEIGHT = 460;
constexpr double GHOST_HEIGHT = 400;
} // namespace

AnonymousShowGhostLoading* AnonymousShowGhostLoading::Create(Element* parent, const QString& name) {
    Element* root = parent->AddChild(name);
    root->Stretch();
    // Hidden before the component goes on, because OnEnable uses rectGhostParent, which Build has
    // yet to set.
    root->SetActive(false);
    auto* loader = root->AddComponent<AnonymousShowGhostLoading>();
    loader->Build();
    return loader;
}

void AnonymousShowGhostLoading::Build() {
    Element* root = GetElement();

    QuestionCard card = QuestionCard::Build(root, QStringLiteral("rectTextQuestionBox"), LOADER_CARD_SCALE);
    rectTextQuestionBox = card.box;
    txtQuestionNumber = card.number;
    txtQuestion = card.question;
    rectTextQuestionBox->SetAnchors({0.5, 1}, {0.5, 1});
    rectTextQuestionBox->SetPivot({0.5, 1});
    rectTextQuestionBox->SetAnchoredPosition({0, 0});

    // The ghost rises into and sinks out of this window; below it, it is out of sight.
    Element* window = root->AddChild(QStringLiteral("rectGhostWindow"));
    window->SetAnchors({0.5, 0}, {0.5, 0});
    window->SetPivot({0.5, 0});
    window->SetSizeDelta({760, GHOST_WINDOW_HEIGHT});
    window->SetAnchoredPosition({0, 0});
    // Clips the ghost to the window; without it the figure would be seen below the loader while it
    // rises and sinks.
    window->AddComponent<RectMask>();

    anonymouslook::GhostParts ghost = anonymouslook::BuildGhost(window, QStringLiteral("rectGhostParent"), GHOST_HEIGHT);
    rectGhostParent = ghost.ghost;
    // With the pivot at its feet, y is the height of the ghost's base above the window's floor. At
    // 0 its 400 units fit in the window's 460; at RISE_FROM_Y its top is at -200 and at SINK_Y at
    // -300, both below the floor.
    rectGhostParent->SetAnchors({0.5, 0}, {0.5, 0});
    rectGhostParent->SetPivot({0.5, 0});
    rectHandLeft = ghost.handLeft;
    rectHandRight = ghost.handRight;

    rectTextLoading = design::UiKit::Label(root, QStringLiteral("rectTextLoading"), QString(), design::type::body,
                                           design::inkOnDark, FontRole::Display, true);
    rectTextLoading->SetAnchors({0, 0}, {1, 0});
    rectTextLoading->SetPivot({0.5, 0});
    rectTextLoading->SetSizeDelta({-2 * design::margin, 140});
    // The text is 140 high and starts at 230 - 70 = 160, which centres it on the window's middle.
    // It is a child of the root, so the window's mask does not clip it.
    rectTextLoading->SetAnchoredPosition({0, GHOST_WINDOW_HEIGHT / 2 - 70});
    rectTextLoading->GetComponent<Text>()->SetMinFontSize(design::type::caption);
    LocalizedText::Attach(rectTextLoading, "ANON_WAITING");
    rectTextLoading->SetActive(false);
}

// Parks the ghost far below the window whenever the loader is shown.
void AnonymousShowGhostLoading::OnEnable() { rectGhostParent->SetAnchoredPosition({0, GHOST_START_Y}); }

void AnonymousShowGhostLoading::BringLoadingGhost(const std::string& questionNumber, const std::string& question) {
    // Without a store the total reads 0, so question 3 shows as "3/0".
    const int total = DataManager::Instance ? DataManager::Instance->GetTotalQuestions() : 0;
    txtQuestionNumber->SetText(QString::fromStdString(questionNumber) + QStringLiteral("/") + QString::number(total));
    txtQuestion->SetText(QString::fromStdString(question));
    // The card comes up with the ghost's hands, not before.
    rectTextQuestionBox->SetActive(false);
    // Has to come before the rise is set up: switching the loader on runs OnEnable, which moves
    // the ghost to GHOST_START_Y and would upset a tween already placed.
    GetElement()->SetActive(true);
    rectGhostParent->SetActive(true);
    rectTextLoading->SetActive(false);
    // Hands and masks are put back by hand because an earlier run ends with the arms raised at the
    // wave angle.
    rectHandLeft->SetRotationZ(anonymouslook::HAND_TUCKED_ANGLE);
    rectHandRight->SetRotationZ(-anonymouslook::HAND_TUCKED_ANGLE);
    anonymouslook::SetHandMask(rectHandLeft, true);
    anonymouslook::SetHandMask(rectHandRight, true);

    Engine* engine = GetEngine();
    if (!engine) return;
    Tweens& tweens = engine->TweenManager();
    // The callbacks run later, when the loader may be gone; the weak reference lets them find that
    // out where a captured `this` would dangle.
    WeakRef<AnonymousShowGhostLoading> self(this);
    tweens.AnchorPosY(rectGhostParent, 0, RISE_SECONDS).From(RISE_FROM_Y).OnComplete([self] {
        AnonymousShowGhostLoading* loader = self.Get();
        if (!loader) return;
        anonymouslook::SetHandMask(loader->rectHandLeft, false);
        anonymouslook::SetHandMask(loader->rectHandRight, false);
        Tweens& t = loader->GetEngine()->TweenManager();
        t.Rotate(loader->rectHandLeft, 0, HANDS_SECONDS);
        // Both arms take the same time, so one callback on the right arm is enough and the routine
        // is started once.
        t.Rotate(loader->rectHandRight, 0, HANDS_SECONDS).OnComplete([self] {
            AnonymousShowGhostLoading* l = self.Get();
            // A loader hidden in the meantime does not go on to the card.
            if (!l || !l->GetElement()->ActiveInHierarchy()) return;
            l->_cardRoutine = l->StartRoutine(l->CardRoutine());
        });
    });
}

Routine AnonymousShowGhostLoading::CardRoutine() {
    rectTextQuestionBox->SetActive(true);
    co_await WaitForSeconds(CARD_WAIT_SECONDS);
    Tweens& tweens = GetEngine()->TweenManager();
    // Zero is level, so -20 on the left and 20 on the right lift both arms above it. Only the
    // right tween is awaited; the left one has the same length and ends with it.
    tweens.Rotate(rectHandLeft, -WAVE_ANGLE, WAVE_SECONDS);
    co_await tweens.Rotate(rectHandRight, WAVE_ANGLE, WAVE_SECONDS);
    // The masks go back on before the ghost sinks, so the palms are trimmed on the way down.
    anonymouslook::SetHandMask(rectHandLeft, true);
    anonymouslook::SetHandMask(rectHandRight, true);
    co_await tweens.AnchorPosY(rectGhostParent, SINK_Y, SINK_SECONDS);
    // Text and ghost share the same spot, so the text waits until the ghost is out of sight.
    rectTextLoading->SetActive(true);
}
