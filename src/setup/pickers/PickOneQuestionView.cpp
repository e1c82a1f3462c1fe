/*
 * Shows four sample question cards, lets the player pick one and leads on to player entry. Build
 * lays everything out once; each OnEnable puts the step back to its unpicked state, slides the
 * cards in and subscribes the buttons, and OnDisable drops the subscriptions and tweens. A click
 * copies the card's picture and term to the enlarged card, hides the stack and unlocks Continue,
 * whose click goes through the navigation in the services.
 */
#include "setup/pickers/PickOneQuestionView.h"

#include "app/language/LocalizedText.h"
#include "engine/Engine.h"
#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "engine/components/Text.h"
#include "engine/core/Screen.h"
#include "engine/design/UiKit.h"
#include "state/ports/INavigation.h"

using namespace engine;
using design::UiKit;

namespace {

// The look: title and line at the top, the sample cards stacked, the chosen one enlarged in
// the middle, Continue at the bottom. The card art keeps its text in x 72-1084, y 130-500 of
// its 1156 x 620.
constexpr double TITLE_Y = 1090;
constexpr double TITLE_HEIGHT = 140;
constexpr double SUBTITLE_Y = 965;
constexpr double SUBTITLE_HEIGHT = 110;
constexpr double QUESTIONS_Y = -20;
constexpr double CARD_ART_WIDTH = 1156;
constexpr double CARD_ART_HEIGHT = 620;
constexpr double CARD_WIDTH = 740;
// Heights follow the art's proportions: 740 * 620 / 1156 is about 397, so a CARD_STEP_Y of 420
// leaves about 23 between two cards. A wider card needs a larger step.
constexpr double CARD_HEIGHT = CARD_WIDTH * CARD_ART_HEIGHT / CARD_ART_WIDTH;
constexpr double CARD_STEP_Y = 420;
constexpr double SELECTED_WIDTH = 1156;
constexpr double SELECTED_HEIGHT = SELECTED_WIDTH * CARD_ART_HEIGHT / CARD_ART_WIDTH;
constexpr double CONTINUE_Y = -1120;
constexpr double CONTINUE_WIDTH = 1156;

QColor WithAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// A card of `width` in the card art with its text in the art's text area.
Element* MakeQuestionCard(Element* parent, const QString& name, double width, double fontSize, double minFontSize,
                          Element** text) {
    // The measures below are in the art's units and scaled by this factor. At 740 wide it is about
    // 0.64, so the text area of 1012 x 370 becomes about 648 x 237. That area's middle lies at y
    // 315 in the art against the art's own 310, which puts the text about 3 below the card's
    // centre.
    const double scale = width / CARD_ART_WIDTH;
    Element* card = parent->AddChild(name);
    card->Place({0.5, 0.5}, {0, 0}, {width, CARD_ART_HEIGHT * scale});
    auto* image = card->AddComponent<Image>();
    image->SetSprite(Sprite::Load(QStringLiteral("ui/question-card")));
    image->SetPreserveAspect(true);
    *text = UiKit::Label(card, QStringLiteral("txtQuestion"), QString(), fontSize, design::ink, FontRole::Display, true);
    (*text)->Place({0.5, 0.5}, {0, (CARD_ART_HEIGHT / 2 - (130 + 500) / 2.0) * scale},
                   {(1084 - 72) * scale, (500 - 130) * scale});
    (*text)->GetComponent<Text>()->SetMinFontSize(minFontSize);
    (*text)->GetComponent<Text>()->SetRaycastTarget(false);
    return card;
}

} // namespace

const std::vector<std::string>& PickOneQuestionView::QuestionKeys() {
    static const std::vector<std::string> keys = {"SAMPLE_QUESTION_1", "SAMPLE_QUESTION_2", "SAMPLE_QUESTION_3",
                                                  "SAMPLE_QUESTION_4"};
    return keys;
}

PickOneQuestionView* PickOneQuestionView::Create(Element* parent, PickerServices services) {
    Element* root = parent->AddChild(QStringLiteral("PickOneQuestionView"));
    root->Stretch();
    // Hidden before the component is added, because OnEnable uses elements that Build has yet to
    // create.
    root->SetActive(false);
    auto* view = root->AddComponent<PickOneQuestionView>();
    // Set before Build, which hands the localization to the labels.
    view->_services = std::move(services);
    view->Build();
    return view;
}

void PickOneQuestionView::Build() {
    Element* root = GetElement();
    UiKit::Background(root);

    Element* title = UiKit::Title(root, QStringLiteral("txtTitle"), QString());
    title->Place({0.5, 0.5}, {0, TITLE_Y}, {CONTINUE_WIDTH, TITLE_HEIGHT});
    title->GetComponent<Text>()->SetWrap(false);
    title->GetComponent<Text>()->SetMinFontSize(design::type::title * 0.7);
    LocalizedText::Attach(title, "PICK_QUESTION_TITLE", {}, _services.localization);

    Element* subtitle = UiKit::Label(root, QStringLiteral("txtSubTitle"), QString(), design::type::body,
                                     WithAlpha(design::inkOnDark, 0.85));
    subtitle->Place({0.5, 0.5}, {0, SUBTITLE_Y}, {CONTINUE_WIDTH, SUBTITLE_HEIGHT});
    subtitle->GetComponent<Text>()->SetMinFontSize(design::type::caption);
    LocalizedText::Attach(subtitle, "PICK_QUESTION_SUBTITLE", {}, _services.localization);

    // The cards and the enlarged one share a parent, so a card's anchored position is where the
    // enlarged one starts from.
    Element* questions = root->AddChild(QStringLiteral("rectQuestions"));
    // The 4 stands for the number of entries in QuestionKeys; a new key needs it changed too,
    // while firstY follows by itself.
    questions->Place({0.5, 0.5}, {0, QUESTIONS_Y}, {CARD_ART_WIDTH, 4 * CARD_STEP_Y});
    const auto& keys = QuestionKeys();
    // Centres the stack on its parent: with four keys firstY is 420 * 3 / 2 = 630, and the cards
    // sit at 630, 210, -210 and -630.
    const double firstY = CARD_STEP_Y * (double(keys.size()) - 1) / 2;
    for (size_t i = 0; i < keys.size(); ++i) {
        Element* text = nullptr;
        Element* card = MakeQuestionCard(questions, QStringLiteral("rectQuestion%1").arg(i + 1), CARD_WIDTH,
                                         design::type::body * 0.92, design::type::caption * 0.85, &text);
        card->SetAnchoredPosition({0, firstY - CARD_STEP_Y * double(i)});
        UiKit::StyleButton(card->AddComponent<Button>());
        LocalizedText::Attach(text, keys[i], {}, _services.localization);
        rectTransformsQuestions.push_back(card);
    }
    selectedQuestion = MakeQuestionCard(questions, QStringLiteral("selectedQuestion"), SELECTED_WIDTH,
                                        design::type::question, design::type::questionMin, &selectedQuestionText);
    selectedQuestion->GetComponent<Image>()->SetRaycastTarget(false);

    btnContinue = UiKit::MakeButton(root, QStringLiteral("btnContinue"), QString());
    btnContinue->Place({0.5, 0.5}, {0, CONTINUE_Y}, {CONTINUE_WIDTH, design::buttonHeight});
    LocalizedText::Attach(btnContinue->Find(u"txtLabel"), "Continue", {}, _services.localization);
}

void PickOneQuestionView::PickOneQuestionViewVisible(bool value) { GetElement()->SetActive(value); }

void PickOneQuestionView::OnEnable() {
    _services.LanguageSelectorVisible(false, false);
    // A pick hides the stack and shows the enlarged card, so a later visit has to reverse both.
    selectedQuestion->SetActive(false);
    for (Element* card : rectTransformsQuestions) card->SetActive(true);

    StopAnimations();
    if (Engine* engine = GetEngine()) {
        // Starts the cards to the left of the view: a screen width of 1440 gives a run from -1740
        // to 0. The tween changes x alone, so the rows set in Build stay as they are.
        const double from = -double(Screen::Width()) - SLIDE_IN_EXTRA;
        for (Element* card : rectTransformsQuestions)
            engine->TweenManager().AnchorPosX(card, 0, SLIDE_IN_SECONDS).From(from).SetEase(Ease::OutElastic);
    }
    btnContinue->GetComponent<Button>()->SetInteractable(false);

    // Subscribed on each showing and cleared in OnDisable; otherwise a reopened step would handle
    // one click twice.
    for (Element* card : rectTransformsQuestions)
        _subscriptions += card->GetComponent<Button>()->OnClick.Subscribe([this, card] { OnQuestionClick(card); });
    _subscriptions += btnContinue->GetComponent<Button>()->OnClick.Subscribe([this] { OnContinueButtonClick(); });
}

void PickOneQuestionView::OnDisable() {
    _subscriptions.Clear();
    StopAnimations();
}

// Kills by element, so a slide-in and a glide are both stopped, whichever is running.
void PickOneQuestionView::StopAnimations() {
    Engine* engine = GetEngine();
    if (!engine) return;
    for (Element* card : rectTransformsQuestions) engine->TweenManager().Kill(card);
    engine->TweenManager().Kill(selectedQuestion);
}

void PickOneQuestionView::OnQuestionClick(Element* question) {
    if (!question) return;
    Element* cardText = question->Find(u"txtQuestion");
    if (auto* image = question->GetComponent<Image>()) selectedQuestion->GetComponent<Image>()->SetSprite(image->GetSprite());
    // The term follows the card, so a language switch reaches the enlarged text too.
    if (auto* term = cardText ? cardText->GetComponent<LocalizedText>() : nullptr)
        LocalizedText::Attach(selectedQuestionText, term->Key(), {}, _services.localization);
    else if (cardText && cardText->GetComponent<Text>())
        selectedQuestionText->GetComponent<Text>()->SetText(cardText->GetComponent<Text>()->GetText());

    // Starts on the pressed card and glides to the parent's middle: the third card, once settled,
    // gives a start of {0, -210}. The position is set before the enlarged card is shown, so it
    // does not appear where an earlier pick left it.
    selectedQuestion->SetAnchoredPosition(question->AnchoredPosition());
    selectedQuestion->SetActive(true);
    if (Engine* engine = GetEngine()) {
        // A glide still running would compete with the new one for the same position.
        engine->TweenManager().Kill(selectedQuestion);
        engine->TweenManager().AnchorPos(selectedQuestion, {0, 0}, CHOSEN_GLIDE_SECONDS);
    } else {
        selectedQuestion->SetAnchoredPosition({0, 0});
    }
    for (Element* card : rectTransformsQuestions) card->SetActive(false);
    btnContinue->GetComponent<Button>()->SetInteractable(true);
    btnContinue->SetActive(true);
}

void PickOneQuestionView::OnContinueButtonClick() {
    // With no navigation in the services and no ViewManager, the click does nothing.
    if (INavigation* navigation = _services.Navigation()) navigation->ShowEnterPlayerView();
}
