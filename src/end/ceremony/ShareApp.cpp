/*
 * Maps each app a screenshot can be aimed at to its Android package id and missing-app text, and
 * other values to none.
 */
#include "end/ceremony/ShareApp.h"

std::optional<ShareTarget> ShareTargetOf(ShareApp app) {
    switch (app) {
    case ShareApp::Snapchat: return ShareTarget{"com.snapchat.android", "CannotShareSnapchat"};
    case ShareApp::Instagram: return ShareTarget{"com.instagram.android", "CannotShareInstagram"};
    case ShareApp::WhatsApp: return ShareTarget{"com.whatsapp", "Cannot Share your Victory\nWhatsapp not installed"};
    }
    return std::nullopt;
}
