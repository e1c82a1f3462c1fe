#pragma once

#include "engine/core/Vector2.h"

#include <QImage>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Element;
class Image;
class Sprite;
} // namespace engine

namespace platform {
class IHttp;
class IImages;
} // namespace platform

// Small operations every screen uses: the blank-text test, the slide geometry behind the entry
// and exit animations, player pictures through the store's in-memory picture table, and the
// readable fixed-size copy of a picture.
class Extensions {
public:
    static constexpr const char* TAG = "[Extensions] ";
    static constexpr int READABLE_TEXTURE_SIZE = 512;
    // A player's picture is kept at most this many pixels a side: about the largest it is
    // drawn (the podium's winner, some 400 device pixels on a tall phone), where an upload may
    // be 4096 a side (64 MB decoded, for every player of the room).
    static constexpr int PICTURE_SIDE = 512;

    Extensions() = delete;

    // ---- Blank text ----------------------------------------------------------------------------
    // True for none, "" and white space only.
    static bool IsNullOrEmpty(std::string_view input);
    static bool IsNullOrEmpty(const std::string& input) { return IsNullOrEmpty(std::string_view(input)); }
    static bool IsNullOrEmpty(const std::optional<std::string>& input);
    static bool IsNullOrEmpty(const char* input);
    static bool IsNullOrEmpty(const QString& input);

    // ---- Slide geometry ------------------------------------------------------------------------
    // The anchored position that puts `rect` just outside its parent on that side. The element is
    // left exactly as it was found.
    static engine::Vector2 PositionOutLeft(engine::Element* rect);
    static engine::Vector2 PositionOutRight(engine::Element* rect);
    static engine::Vector2 PositionOutUp(engine::Element* rect);
    static engine::Vector2 PositionOutBottom(engine::Element* rect);

    // Slides `rect` from where it stands to just outside its parent on that side, with the
    // tweening's default ease. Only the coordinate across that edge moves.
    static void AnimateOutLeft(engine::Element* rect, double duration);
    static void AnimateOutRight(engine::Element* rect, double duration);
    static void AnimateOutTop(engine::Element* rect, double duration);
    static void AnimateOutBottom(engine::Element* rect, double duration);

    // ---- Player pictures -----------------------------------------------------------------------
    // The services LoadAvatar downloads and decodes with; the app binds them at start, tests bind
    // fakes. Unbound, LoadAvatar only shows the placeholder and the cached pictures.
    static void Bind(platform::IHttp* http, const platform::IImages* images);

    // Puts the player's picture into `image` and returns at once. The placeholder (when given)
    // goes in first; a cached picture for `userID` is shown at once; otherwise an absolute
    // http(s) `url` is downloaded, decoded within the platform's picture limits, cached under
    // `userID` and shown as a circle. A dead address or a body that is not a picture leaves the
    // placeholder and writes a log line.
    static void LoadAvatar(engine::Image* image, const std::string& url, const std::string& userID,
                           const engine::Sprite* placeholder = nullptr);

    // Whether `url` is one LoadAvatar would fetch: a well-formed absolute http or https address.
    static bool IsFetchableAddress(const std::string& url);
    // Downloads started by LoadAvatar that have not answered yet (tests and diagnostics).
    static int PendingDownloads();

    // ---- Readable copy -------------------------------------------------------------------------
    // A new 512 x 512 picture made from `source`, stretched to fill it (the aspect ratio is not
    // kept). A null source gives a transparent 512 x 512 picture.
    static QImage GetReadableTexture(const QImage& source);
};
