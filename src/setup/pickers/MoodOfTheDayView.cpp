/*
 * Lets the player pick a mood and then continue to the next view. Create builds everything once,
 * hidden; each opening returns to the choosing state, with the moods shown, the enlarged picture
 * hidden and Continue disabled. A tapped mood lends its sprite to the enlarged picture, which
 * takes the place of the whole group, and unlocks Continue. Continue opens `pickOneQuestionView`,
 * if one is set, and hides this view, which drops the button subscriptions.
 */
#include "setup/pickers/MoodOfTheDayView.h"

#include "app/language/LocalizedText.h"
#include "engine/components/Button.h"
#include "engine/components/Image.h"
#include "engine/components/Text.h"
#include "engine/design/UiKit.h"

using namespace engine;
using design::UiKit;

namespace {

// The look: title and line at the top, the moods in two rows (three over two), the chosen one
// enlarged in their place, Continue at the bottom.
constexpr double TITLE_Y = 1000;
constexpr double TITLE_HEIGHT = 140;
constexpr double SUBTITLE_Y = 870;
constexpr double SUBTITLE_HEIGHT = 110;
constexpr double MOODS_Y = 60;
constexpr double MOOD_SIZE = 330;
constexpr double MOOD_GAP_X = 390;
// The rows lie this far above and below the group's centre: 400 between centres leaves 70 free
// between moods of 330, and 390 across leaves 60.
constexpr double MOOD_ROW_Y = 200;
constexpr double SELECTED_MOOD_SIZE = 680;
constexpr double CONTINUE_Y = -1080;
constexpr double CONTINUE_WIDTH = 1156;

// In the order of MoodSprites: three above at x -390, 0 and 390, two below at -195 and 195, under
// the gaps of the upper row.
const Vector2 MOOD_SPOTS[] = {{-MOOD_GAP_X, MOOD_ROW_Y}, {0, MOOD_ROW_Y}, {MOOD_GAP_X, MOOD_ROW_Y},
                              {-MOOD_GAP_X / 2, -MOOD_ROW_Y}, {MOOD_GAP_X / 2, -MOOD_ROW_Y}};

QColor WithAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

const std::vector<const char*>& MoodOfTheDayView::MoodSprites() {
    static const std::vector<const char*> sprites = {"content/mood-happy", "content/mood-chill", "content/mood-silly",
                                                     "content/mood-tired", "content/mood-excited"};
    return sprites;
}

// The services are moved in before Build, which hands their localization to each text. The root is
// inactive meanwhile, so OnEnable finds its elements and buttons in place.
MoodOfTheDayView* MoodOfTheDayView::Create(Element* parent, PickerServices services) {
    Element* root = parent->AddChild(QStringLiteral("MoodOfTheDayView"));
    root->Stretch();
    root->SetActive(false);
    auto* view = root->AddComponent<MoodOfTheDayView>();
    view->_services = std::move(services);
    view->Build();
    return view;
}

void MoodOfTheDayView::Build() {
    Element* root = GetElement();
    UiKit::Background(root);

    Element* title = UiKit::Title(root, QStringLiteral("txtTitle"), QString());
    title->Place({0.5, 0.5}, {0, TITLE_Y}, {CONTINUE_WIDTH, TITLE_HEIGHT});
    title->GetComponent<Text>()->SetWrap(false);
    title->GetComponent<Text>()->SetMinFontSize(design::type::title * 0.7);
    LocalizedText::Attach(title, "MOOD_TITLE", {}, _services.localization);

    Element* subtitle = UiKit::Label(root, QStringLiteral("txtSubTitle"), QString(), design::type::body,
                                     WithAlpha(design::inkOnDark, 0.85));
    subtitle->Place({0.5, 0.5}, {0, SUBTITLE_Y}, {CONTINUE_WIDTH, SUBTITLE_HEIGHT});
    subtitle->GetComponent<Text>()->SetMinFontSize(design::type::caption);
    LocalizedText::Attach(subtitle, "MOOD_SUBTITLE", {}, _services.localization);

    moodsParent = root->AddChild(QStringLiteral("moodsParent"));
    // High enough for both rows: 2 * 200 + 330 = 730. The upper row needs 2 * 390 + 330 = 1110 of
    // the 1156 width.
    moodsParent->Place({0.5, 0.5}, {0, MOODS_Y}, {CONTINUE_WIDTH, 2 * MOOD_ROW_Y + MOOD_SIZE});
    int i = 0;
    for (const char* sprite : MoodSprites()) {
        // Counts up before use, so the names run from btnMood1 while the spot index below takes
        // one off again.
        Element* mood = moodsParent->AddChild(QStringLiteral("btnMood%1").arg(++i));
        // The remainder keeps the index inside the five spots; a sixth mood would land on the
        // first one's place.
        mood->Place({0.5, 0.5}, MOOD_SPOTS[(i - 1) % 5], {MOOD_SIZE, MOOD_SIZE});
        auto* image = mood->AddComponent<Image>();
        image->SetSprite(Sprite::Load(QString::fromLatin1(sprite)));
        image->SetPreserveAspect(true);
        UiKit::StyleButton(mood->AddComponent<Button>());
        moodButtons.push_back(mood);
    }

    selectedMood = root->AddChild(QStringLiteral("selectedMood"));
    selectedMood->Place({0.5, 0.5}, {0, MOODS_Y}, {SELECTED_MOOD_SIZE, SELECTED_MOOD_SIZE});
    auto* selected = selectedMood->AddComponent<Image>();
    selected->SetPreserveAspect(true);
    // Only a display: the enlarged picture must not take presses.
    selected->SetRaycastTarget(false);

    btnContinue = UiKit::MakeButton(root, QStringLiteral("btnContinue"), QString());
    btnContinue->Place({0.5, 0.5}, {0, CONTINUE_Y}, {CONTINUE_WIDTH, design::buttonHeight});
    LocalizedText::Attach(btnContinue->Find(u"txtLabel"), "Continue", {}, _services.localization);
}

void MoodOfTheDayView::MoodOfTheDayViewVisible(bool value) { GetElement()->SetActive(value); }

// Undoes what the last visit left behind, since the view is kept and shown again. The
// subscriptions made here last until OnDisable, so each tap is handled once.
void MoodOfTheDayView::OnEnable() {
    _services.LanguageSelectorVisible(true, false);
    moodsParent->SetActive(true);
    selectedMood->SetActive(false);
    btnContinue->GetComponent<Button>()->SetInteractable(false);

    for (Element* mood : moodButtons)
        _subscriptions += mood->GetComponent<Button>()->OnClick.Subscribe([this, mood] { OnMoodButtonPressed(mood); });
    _subscriptions += btnContinue->GetComponent<Button>()->OnClick.Subscribe([this] { OnContinueButtonClick(); });
}

void MoodOfTheDayView::OnDisable() { _subscriptions.Clear(); }

// Needs an element with an image to copy from; anything else leaves the screen as it was. Hiding
// the group takes the other moods away too, so the pick stands until the view is opened again.
void MoodOfTheDayView::OnMoodButtonPressed(Element* img) {
    if (!img || !img->GetComponent<Image>()) return;
    selectedMood->GetComponent<Image>()->SetSprite(img->GetComponent<Image>()->GetSprite());
    selectedMood->SetPivot(img->Pivot());
    moodsParent->SetActive(false);
    selectedMood->SetActive(true);
    btnContinue->GetComponent<Button>()->SetInteractable(true);
    btnContinue->SetActive(true);
}

// The next view is switched on before this one goes off. Without a next view this one just closes.
void MoodOfTheDayView::OnContinueButtonClick() {
    if (pickOneQuestionView) pickOneQuestionView->SetActive(true);
    MoodOfTheDayViewVisible(false);
}
