#pragma once

#include "platform/IAnalytics.h"
#include "platform/IDevice.h"
#include "platform/IHaptics.h"
#include "platform/IHttp.h"
#include "platform/IImages.h"
#include "platform/ILocalization.h"
#include "platform/IMediaPicker.h"
#include "platform/IOnlineServices.h"
#include "platform/IPermissions.h"
#include "platform/IPreferences.h"
#include "platform/IPush.h"
#include "platform/IReachability.h"
#include "platform/IReview.h"
#include "platform/IShare.h"
#include "platform/ISound.h"
#include "platform/IStorePage.h"

namespace platform {

// Every device service the game uses, handed to the App in one piece. Non-owning: whoever
// built the services (QtPlatform in the app, FakePlatform in tests) keeps them alive for longer
// than the App.
struct Platform {
    IPreferences* preferences = nullptr;
    IDevice* device = nullptr;
    IReachability* reachability = nullptr;
    IHttp* http = nullptr;
    IImages* images = nullptr;
    ILocalization* localization = nullptr;
    ISound* sound = nullptr;
    IHaptics* haptics = nullptr;
    IShare* share = nullptr;
    IPermissions* permissions = nullptr;
    IMediaPicker* picker = nullptr;
    IPush* push = nullptr;
    IAnalytics* analytics = nullptr;
    IReview* review = nullptr;
    IStorePage* store = nullptr;
    IOnlineServices* services = nullptr;

    // True when every service is set.
    bool IsComplete() const;
};

} // namespace platform
