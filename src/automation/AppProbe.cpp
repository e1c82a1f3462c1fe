/*
 * Tells scripts what the running app shows at this moment: the visible view, the overlays, the
 * topmost popup and a JSON summary of them with the game's state. Results are not kept between
 * calls; the managers are read again, so an answer holds only for the moment it was taken.
 * Stacking is judged by comparing sibling indices from the canvas down, which orders the overlays
 * and picks the popup on top.
 */
#include "automation/AppProbe.h"

#include "app/App.h"
#include "app/core/PreferenceHelper.h"
#include "app/navigation/ViewManager.h"
#include "app/popups/CommonView.h"
#include "app/popups/NetworkChecker.h"
#include "engine/Engine.h"
#include "engine/components/Text.h"
#include "net/dispatch/SocketHandlerManager.h"
#include "state/DataManager.h"
#include "state/GameManager.h"

#include <algorithm>

namespace automation {

namespace {

using engine::Element;

// Sibling indices from the canvas down: comparing two tells which is drawn later (on top).
std::vector<int> DrawOrder(const Element* e) {
    std::vector<int> order;
    for (; e && e->Parent(); e = e->Parent()) order.push_back(e->SiblingIndex());
    // The walk collects the deepest index first. Reversed, the vectors compare from the canvas
    // down: {2, 0} lies over {1, 5}, and a parent {1} sorts below its own child {1, 0}.
    std::reverse(order.begin(), order.end());
    return order;
}

// The element's own Text wins over one found among its children. A null element and an element
// without a Text both give an empty string.
std::string TextIn(const Element* e) {
    if (!e) return {};
    if (auto* t = e->GetComponent<engine::Text>()) return t->GetText().toStdString();
    if (auto* t = e->GetComponentInChildren<engine::Text>(false)) return t->GetText().toStdString();
    return {};
}

const char* GameStateName(GameState s) {
    switch (s) {
    case GameState::Menu: return "Menu";
    case GameState::Game: return "Game";
    case GameState::Finish: return "Finish";
    }
    // A value outside the cases above is reported as Menu too.
    return "Menu";
}

nlohmann::json TextOrNull(const std::string& s) { return s.empty() ? nlohmann::json(nullptr) : nlohmann::json(s); }

} // namespace

AppProbe::AppProbe(App& app) : _app(app), _query(app.GetEngine()) {}

// Gives nothing both when there is no current view and when the current one is not visible, so
// callers cannot tell these two apart.
std::optional<std::string> AppProbe::VisibleView() const {
    const Element* current = _app.GetViewManager().CurrentView();
    if (!current || !_query.IsVisible(current)) return std::nullopt;
    return current->Name().toStdString();
}

std::vector<std::string> AppProbe::Overlays() const {
    const ViewManager::Views& views = _app.GetViewManager().GetViews();
    CommonView& common = _app.GetCommonView();
    NetworkChecker& network = _app.GetNetworkChecker();
    std::vector<const Element*> shown;
    for (const LazyView* view : {&views.joinGameView, &views.languageSelectorPopupView})
        if (const Element* e = view->IfBuilt(); e && _query.IsVisible(e)) shown.push_back(e);
    // These four share one element, so it is listed once however many of them are open.
    if (common.IsInfoPopupVisible() || common.IsCommonPopupVisible() || common.IsLoaderVisible() ||
        common.IsResultArrivedVisible())
        shown.push_back(common.GetElement());
    if (network.IsNoInternetPopupVisible()) shown.push_back(network.GetElement());
    // Sorted from bottom to top: the last name is the overlay drawn over the others.
    std::sort(shown.begin(), shown.end(), [](const Element* a, const Element* b) { return DrawOrder(a) < DrawOrder(b); });
    std::vector<std::string> names;
    for (const Element* e : shown) names.push_back(e->Name().toStdString());
    return names;
}

// Collects the open popups, each with the element that decides its stacking, and returns the one
// drawn last. The loader and the result screen are not popups here, though Overlays counts them.
std::optional<IAppProbe::Popup> AppProbe::ShownPopup() const {
    struct Candidate {
        const Element* root;
        Popup popup;
    };
    std::vector<Candidate> candidates;
    const CommonView& common = _app.GetCommonView();
    const CommonView::Parts& p = common.GetParts();
    auto buttonLabel = [this](const Element* button, const Element* label) {
        // An icon-only button is named by its element, so a script can still click it.
        if (label && label->ActiveInHierarchy()) return TextIn(label);
        const std::string text = TextIn(button);
        return text.empty() ? button->Name().toStdString() : text;
    };
    if (common.IsInfoPopupVisible()) {
        Popup info;
        info.text = TextIn(p.txtInformation);
        // A visible button whose label is missing or hidden adds an empty string, so the list
        // still has an entry for it.
        if (p.btnInfoPositive && _query.IsVisible(p.btnInfoPositive))
            info.buttons.push_back(p.txtBtn1 && p.txtBtn1->ActiveInHierarchy() ? TextIn(p.txtBtn1) : std::string());
        if (p.btnInfoNegative && _query.IsVisible(p.btnInfoNegative)) info.buttons.push_back(TextIn(p.txtBtn2));
        candidates.push_back({p.infoPopup, std::move(info)});
    }
    if (common.IsCommonPopupVisible()) {
        Popup card;
        const std::string title = TextIn(p.txtErrorMessage), reason = TextIn(p.txtErrorReason);
        // Title and reason are joined by a line break; without a reason the title stands alone,
        // with no trailing break.
        card.text = reason.empty() ? title : title + "\n" + reason;
        if (p.btnGeneral && _query.IsVisible(p.btnGeneral)) card.buttons.push_back(buttonLabel(p.btnGeneral, p.txtGeneralButton));
        if (p.btnClose && _query.IsVisible(p.btnClose)) card.buttons.push_back(buttonLabel(p.btnClose, nullptr));
        candidates.push_back({p.objCommonErrorScreen, std::move(card)});
    }
    const NetworkChecker& network = _app.GetNetworkChecker();
    if (network.IsNoInternetPopupVisible()) {
        Popup offline;
        const Element* popup = network.InternetPopup();
        std::string text;
        // The non-empty texts under the popup are joined one per line, captions included. The
        // buttons list stays empty for this popup.
        for (auto* t : popup->GetComponentsInChildren<engine::Text>(false)) {
            const std::string s = t->GetText().toStdString();
            if (s.empty()) continue;
            text += (text.empty() ? "" : "\n") + s;
        }
        offline.text = text;
        candidates.push_back({popup, std::move(offline)});
    }
    if (candidates.empty()) return std::nullopt;
    auto top = std::max_element(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return DrawOrder(a.root) < DrawOrder(b.root);
    });
    return top->popup;
}

nlohmann::json AppProbe::State() const {
    nlohmann::json s;
    const auto view = VisibleView();
    s["view"] = view ? nlohmann::json(*view) : nlohmann::json(nullptr);
    s["overlays"] = Overlays();
    // With no popup the key is present and null rather than absent, as with "view" above.
    if (const auto popup = ShownPopup()) s["popup"] = {{"text", popup->text}, {"buttons", popup->buttons}};
    else s["popup"] = nullptr;
    CommonView& common = _app.GetCommonView();
    s["loader"] = common.IsLoaderVisible();
    s["resultArrived"] = common.IsResultArrivedVisible();
    s["gameState"] = GameStateName(_app.GetGameManager().GetGameState());
    s["connected"] = _app.GetSocketHandlerManager().CheckSocketConnection();
    DataManager& data = _app.GetDataManager();
    s["roomPin"] = TextOrNull(data.GetRoomPin());
    s["playerId"] = data.GetCurrentPlayerID();
    s["isHost"] = data.IsHost();
    s["language"] = PreferenceHelper::GetInstance().GetLanguage();
    nlohmann::json players = nlohmann::json::array();
    // Null slots are skipped, so the list can be shorter than the player array.
    for (const auto& player : data.GetPlayerArray())
        if (player) players.push_back({{"id", player->playerID}, {"name", player->playerName}});
    s["players"] = std::move(players);
    return s;
}

} // namespace automation
