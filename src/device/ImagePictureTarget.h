#pragma once

#include "engine/core/Object.h"
#include "state/IPictureTarget.h"

namespace engine { class Image; }

// Lets the picture table put a cached player picture into a UI image: the picture becomes the
// image's sprite, drawn as a circle (avatars are round everywhere). Holds the image weakly, so
// an image destroyed meanwhile is simply skipped.
class ImagePictureTarget final : public IPictureTarget {
public:
    explicit ImagePictureTarget(engine::Image* image) : _image(image) {}

    void SetPicture(const engine::PackedImage& picture) override;
    void SetEnabled(bool enabled) override;
    bool IsAlive() const { return static_cast<bool>(_image); }

private:
    engine::WeakRef<engine::Image> _image;
};
