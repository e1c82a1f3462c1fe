#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/SubscriptionList.h"
#include "engine/core/Vector2.h"
#include "engine/input/PointerHandlers.h"

#include <QImage>
#include <QRectF>
#include <functional>

namespace engine {
class Element;
class Image;
} // namespace engine

// The profile-picture cropper: the picture under a fixed selection that the player drags (and
// zooms with the wheel) into place, then Done or Close. It answers once per Open with the
// result flag, the picture as given and the selected part (a square, transparent outside the
// oval when the selection is oval).
class ImageCropper : public engine::Behaviour, public engine::IDragHandler, public engine::IScrollHandler {
public:
    struct Settings {
        bool ovalSelection = true;
        bool autoZoom = true;             // start zoomed so the selection is covered
        bool transparentBackground = true; // outside the oval: transparent, not black
        double minAspectRatio = 1;        // width / height of the selection
        double maxAspectRatio = 1;
    };
    using Done = std::function<void(bool result, const QImage& original, const QImage& cropped)>;

    // The selection's side on the canvas.
    static constexpr double SELECTION_SIZE = 960;
    static constexpr double MAX_ZOOM = 4;

    // Builds the cropper under `parent` (a full-screen overlay, hidden until Open).
    static ImageCropper* Create(engine::Element* parent);

    // Shows `image`; an Open while open answers the earlier one as cancelled first.
    void Open(const QImage& image, const Settings& settings, Done done);
    void Confirm();
    void Cancel();
    bool IsOpen() const;

    // The selection in the picture's pixels (top-left origin).
    QRectF Selection() const;
    // The selected part as the cropper would answer it now.
    QImage CropNow() const;
    // Pans the picture by a canvas-unit delta (y up), kept so the selection stays covered.
    void Pan(engine::Vector2 delta);
    void SetZoom(double zoom);
    double Zoom() const { return _zoom; }

    void OnBeginDrag(const engine::PointerEventData&) override {}
    void OnDrag(const engine::PointerEventData& event) override { Pan(event.delta); }
    void OnEndDrag(const engine::PointerEventData&) override {}
    void OnScroll(const engine::PointerEventData& event) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Build();
    void Answer(bool result);
    double BaseScale() const;
    void Apply();

    engine::Element* rectCropArea = nullptr;
    engine::Element* imgCropBackdrop = nullptr;
    engine::Element* rectSelection = nullptr;
    engine::Element* imgCropPicture = nullptr;
    engine::Element* btnCropConfirm = nullptr;
    engine::Element* btnCropCancel = nullptr;

    QImage _image;
    Settings _settings;
    Done _done;
    engine::Vector2 _offset{0, 0};
    double _zoom = 1;
    engine::SubscriptionList _subscriptions;
};
