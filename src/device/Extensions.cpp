#include "device/Extensions.h"

#include "app/core/CustomLog.h"
#include "device/AvatarSlot.h"
#include "device/ImagePictureTarget.h"
#include "engine/components/Image.h"
#include "engine/core/Element.h"
#include "engine/Engine.h"
#include "engine/render/Sprite.h"
#include "platform/IHttp.h"
#include "platform/IImages.h"
#include "state/DataManager.h"

#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <utility>
#include <vector>

using engine::Element;
using engine::Vector2;

// ---------------------------------------------------------------------------------------------
// Blank text

bool Extensions::IsNullOrEmpty(std::string_view input) {
    return std::all_of(input.begin(), input.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

bool Extensions::IsNullOrEmpty(const std::optional<std::string>& input) { return !input || IsNullOrEmpty(*input); }

bool Extensions::IsNullOrEmpty(const char* input) { return !input || IsNullOrEmpty(std::string_view(input)); }

bool Extensions::IsNullOrEmpty(const QString& input) { return input.trimmed().isEmpty(); }

// ---------------------------------------------------------------------------------------------
// Slide geometry
//
// The element is moved, for a moment, to touch its parent's edge from outside (pivot and both
// anchors on that edge's midpoint, anchored position one own size beyond it); its local position
// there, shifted back by half its size, is the anchored position outside the parent for the usual
// placement (centre anchors, centre pivot). The element is then put back as it was.

namespace {

struct OutsideProbe {
    Vector2 local; // L: the local position while touching the edge
    Vector2 size;  // w, h of the element as found
};

OutsideProbe ProbeOutside(Element* rect, Vector2 q, Vector2 t) {
    const Vector2 size = rect->Size();
    const Vector2 pivot = rect->Pivot();
    const Vector2 anchorMin = rect->AnchorMin();
    const Vector2 anchorMax = rect->AnchorMax();
    const Vector2 anchored = rect->AnchoredPosition();

    rect->SetPivot(q);
    rect->SetAnchors(q, q);
    rect->SetAnchoredPosition(t);
    const Vector2 local = rect->LocalPosition();

    rect->SetPivot(pivot);
    rect->SetAnchors(anchorMin, anchorMax);
    rect->SetAnchoredPosition(anchored);
    return {local, size};
}

enum class Side { Left, Right, Up, Bottom };

Vector2 PositionOut(Element* rect, Side side) {
    if (!rect) return {};
    const Vector2 a = rect->AnchoredPosition();
    const Vector2 s = rect->Size();
    switch (side) {
    case Side::Left: {
        const OutsideProbe p = ProbeOutside(rect, {0, 0.5}, {-s.x, a.y});
        return {p.local.x + p.size.x / 2, p.local.y};
    }
    case Side::Right: {
        const OutsideProbe p = ProbeOutside(rect, {1, 0.5}, {s.x, a.y});
        return {p.local.x - p.size.x / 2, p.local.y};
    }
    case Side::Up: {
        const OutsideProbe p = ProbeOutside(rect, {0.5, 1}, {a.x, s.y});
        return {p.local.x, p.local.y - p.size.y / 2};
    }
    case Side::Bottom: {
        const OutsideProbe p = ProbeOutside(rect, {0.5, 0}, {a.x, -s.y});
        return {p.local.x, p.local.y + p.size.y / 2};
    }
    }
    return a;
}

void AnimateOut(Element* rect, Side side, double duration) {
    if (!rect || !rect->GetEngine()) return;
    const Vector2 to = PositionOut(rect, side);
    engine::Tweens& tweens = rect->GetEngine()->TweenManager();
    // The start value is read when the tween starts playing: the slide begins where the element
    // stands, without a jump.
    if (side == Side::Left || side == Side::Right) tweens.AnchorPosX(rect, to.x, duration);
    else tweens.AnchorPosY(rect, to.y, duration);
}

} // namespace

Vector2 Extensions::PositionOutLeft(Element* rect) { return PositionOut(rect, Side::Left); }
Vector2 Extensions::PositionOutRight(Element* rect) { return PositionOut(rect, Side::Right); }
Vector2 Extensions::PositionOutUp(Element* rect) { return PositionOut(rect, Side::Up); }
Vector2 Extensions::PositionOutBottom(Element* rect) { return PositionOut(rect, Side::Bottom); }

void Extensions::AnimateOutLeft(Element* rect, double duration) { AnimateOut(rect, Side::Left, duration); }
void Extensions::AnimateOutRight(Element* rect, double duration) { AnimateOut(rect, Side::Right, duration); }
void Extensions::AnimateOutTop(Element* rect, double duration) { AnimateOut(rect, Side::Up, duration); }
void Extensions::AnimateOutBottom(Element* rect, double duration) { AnimateOut(rect, Side::Bottom, duration); }

// ---------------------------------------------------------------------------------------------
// Player pictures

namespace {

// Downloads in flight, keyed by player id and address: a second request for the same picture
// while the first is on its way waits for that one instead of downloading it again.
struct Download {
    std::vector<engine::WeakRef<engine::Image>> waiting;
};

struct AvatarLoader {
    platform::IHttp* http = nullptr;
    const platform::IImages* images = nullptr;
    // Bumped by every Bind: answers to requests made through older services are dropped, so a
    // download that will never answer (its service is gone) cannot hold later requests.
    unsigned generation = 0;
    std::map<std::pair<std::string, std::string>, Download> inFlight;
    // Addresses whose answer was refused (too large, not a picture, a client error status):
    // not fetched again this session, however often a screen redraws.
    std::set<std::string> refused;
};

AvatarLoader& Loader() {
    static AvatarLoader loader;
    return loader;
}

// Puts the cached picture for `userID` into `image` when the slot still belongs to that player.
void ShowCached(engine::Image* image, const std::string& userID) {
    if (!image) return;
    const AvatarSlot* slot = image->GetElement() ? image->GetElement()->GetComponent<AvatarSlot>() : nullptr;
    if (slot && slot->PlayerID() != userID) {
        CustomLog::Log(Extensions::TAG, "Picture of " + userID + " arrived for a slot now showing " + slot->PlayerID() +
                                            ": kept in the table only");
        return;
    }
    ImagePictureTarget target(image);
    if (DataManager::Instance) DataManager::Instance->SetPFPFromDictionary(&target, userID);
}

void OnPictureAnswer(const std::pair<std::string, std::string>& key, unsigned generation,
                     const platform::HttpResult& result) {
    AvatarLoader& loader = Loader();
    if (generation != loader.generation) return;
    auto it = loader.inFlight.find(key);
    if (it == loader.inFlight.end()) return;
    const std::vector<engine::WeakRef<engine::Image>> waiting = std::move(it->second.waiting);
    loader.inFlight.erase(it);

    const std::string& userID = key.first;
    const std::string address = QUrl(QString::fromStdString(key.second)).adjusted(QUrl::RemoveQuery).toString().toStdString();
    // Network trouble may pass; an answer we refused would only be refused again.
    auto refuse = [&] { loader.refused.insert(key.second); };
    if (!result.response) {
        if (result.tooLarge) refuse();
        CustomLog::LogWarning(Extensions::TAG, "Picture of " + userID + " not loaded from " + address + ": " +
                                                   platform::ToString(result.state) +
                                                   (result.error.empty() ? "" : " (" + result.error + ")"));
        return;
    }
    const int status = result.response->status;
    if (status != 200 && status != 304) {
        if (status >= 400 && status < 500) refuse();
        CustomLog::LogWarning(Extensions::TAG, "Picture of " + userID + " not loaded from " + address + ": HTTP " +
                                                   std::to_string(status));
        return;
    }
    if (!loader.images) {
        CustomLog::LogWarning(Extensions::TAG, "Picture of " + userID + " not decoded: no image service");
        return;
    }
    const platform::DecodedImage decoded = loader.images->Decode(result.response->body, platform::ImageLimits{});
    if (!decoded.Ok()) {
        refuse();
        CustomLog::LogWarning(Extensions::TAG, "Picture of " + userID + " from " + address + " is not usable: " +
                                                   (decoded.error.empty() ? "not a picture" : decoded.error));
        return;
    }
    QImage picture = decoded.image;
    if (picture.width() > Extensions::PICTURE_SIDE || picture.height() > Extensions::PICTURE_SIDE) {
        const QSize fitted =
            picture.size().scaled(Extensions::PICTURE_SIDE, Extensions::PICTURE_SIDE, Qt::KeepAspectRatio).expandedTo({1, 1});
        picture = loader.images->Scaled(picture, fitted.width(), fitted.height());
    }
    const QImage drawable = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!DataManager::Instance) {
        // No table to keep it in: show it where it was asked for.
        const engine::PackedImage packed = engine::PackedImage::Pack(drawable);
        for (const auto& weak : waiting) {
            if (engine::Image* image = weak.Get()) ImagePictureTarget(image).SetPicture(packed);
        }
        return;
    }
    // An earlier entry for the id stays in place; every waiting image shows what the table holds.
    DataManager::Instance->AddPlayerPFPToDictionary(userID, drawable);
    for (const auto& weak : waiting) ShowCached(weak.Get(), userID);
}

} // namespace

void Extensions::Bind(platform::IHttp* http, const platform::IImages* images) {
    AvatarLoader& loader = Loader();
    loader.http = http;
    loader.images = images;
    ++loader.generation;
    loader.inFlight.clear();
    loader.refused.clear();
}

int Extensions::PendingDownloads() { return static_cast<int>(Loader().inFlight.size()); }

bool Extensions::IsFetchableAddress(const std::string& url) {
    if (IsNullOrEmpty(url)) return false;
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative() || parsed.host().isEmpty()) return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void Extensions::LoadAvatar(engine::Image* image, const std::string& url, const std::string& userID,
                            const engine::Sprite* placeholder) {
    if (!image) return;
    if (placeholder) image->SetSprite(*placeholder);
    if (AvatarSlot* slot = AvatarSlot::Of(image->GetElement())) slot->SetPlayerID(userID);

    if (IsNullOrEmpty(url)) return;
    if (!IsFetchableAddress(url)) {
        CustomLog::LogWarning(TAG, "Picture address of " + userID + " is not an absolute http(s) address: not loaded");
        return;
    }

    ImagePictureTarget target(image);
    if (DataManager::Instance && DataManager::Instance->SetPFPFromDictionary(&target, userID)) return;

    AvatarLoader& loader = Loader();
    if (loader.refused.count(url)) return;  // refused once this session: the placeholder stays
    if (!loader.http) {
        CustomLog::LogWarning(TAG, "No HTTP service bound: picture of " + userID + " not loaded");
        return;
    }
    auto key = std::make_pair(userID, url);
    auto [it, fresh] = loader.inFlight.try_emplace(key);
    it->second.waiting.emplace_back(image);
    if (!fresh) return;

    const unsigned generation = loader.generation;
    loader.http->GetPicture(url, platform::ImageLimits{}.maxBytes,
                            [key, generation](const platform::HttpResult& result) {
                                OnPictureAnswer(key, generation, result);
                            });
}

// ---------------------------------------------------------------------------------------------
// Readable copy

QImage Extensions::GetReadableTexture(const QImage& source) {
    QImage copy(READABLE_TEXTURE_SIZE, READABLE_TEXTURE_SIZE, QImage::Format_ARGB32);
    copy.fill(Qt::transparent);
    if (source.isNull()) {
        CustomLog::LogWarning(TAG, "GetReadableTexture: no source picture, a blank copy is returned");
        return copy;
    }
    QPainter painter(&copy);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(0, 0, READABLE_TEXTURE_SIZE, READABLE_TEXTURE_SIZE), source);
    painter.end();
    return copy;
}
