/*
 * Resolves what the end screens need at the moment of each call: a member that was filled in wins,
 * otherwise the running game's singleton or App service is used. Nothing is cached, so a view
 * built early still finds services that appear later. The pointer getters can return null, which
 * callers must check, while closing the connection and asking for a review log a warning when
 * there is nobody to ask.
 */
#include "end/ceremony/EndServices.h"

#include "app/App.h"
#include "app/core/AppSettings.h"
#include "app/core/CustomLog.h"
#include "app/language/LocalizedText.h"
#include "app/navigation/ViewManager.h"
#include "device/IARManager.h"
#include "net/dispatch/SocketHandlerManager.h"
#include "platform/IDevice.h"
#include "platform/ILocalization.h"
#include "state/DataManager.h"
#include "state/GameManager.h"

namespace {
constexpr const char* TAG = "[EndScreens]";
}

DataManager* EndServices::Data() const { return data ? data : DataManager::Instance; }

GameManager* EndServices::Game() const { return game ? game : GameManager::Instance; }

INavigation* EndServices::Navigation() const {
    if (navigation) return navigation;
    return ViewManager::Instance;
}

IPopups* EndServices::Popups() const {
    if (popups) return popups;
    // The App itself may not exist yet, in which case there are no popups either.
    return App::Instance() ? &App::Instance()->GetPopups() : nullptr;
}

platform::IShare* EndServices::Share() const {
    if (share) return share;
    return App::Instance() ? App::Instance()->GetPlatform().share : nullptr;
}

platform::ILocalization* EndServices::Localization() const {
    return localization ? localization : LocalizedText::DefaultLocalization();
}

void EndServices::CloseConnection() const {
    if (closeConnection) {
        closeConnection();
        return;
    }
    if (SocketHandlerManager::Instance) SocketHandlerManager::Instance->DisconnectRootAndCloseSocket();
    else CustomLog::LogWarning(TAG, "No socket connection to close");
}

void EndServices::RequestReview() const {
    if (requestReview) {
        requestReview();
        return;
    }
    if (IARManager::Instance) IARManager::Instance->RequestReview();
    else CustomLog::LogWarning(TAG, "No review manager; no review asked for");
}

// A link that was filled in counts even when its text is empty, since only the optional is tested.
// Without an App or a device the iOS store page is the answer.
std::string EndServices::ShareLink() const {
    if (shareLink) return *shareLink;
    const AppSettings& settings = AppSettings::Current();
    const platform::IDevice* device = App::Instance() ? App::Instance()->GetPlatform().device : nullptr;
    const bool android = device && device->Platform() == platform::RuntimePlatform::Android;
    return android ? settings.androidStoreUrl : settings.iosStoreUrl;
}

std::string EndServices::Translate(const std::string& key) const {
    platform::ILocalization* l = Localization();
    return l ? l->Translate(key) : key;
}
