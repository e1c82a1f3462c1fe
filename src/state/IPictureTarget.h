#pragma once

namespace engine {
class PackedImage;
}

// A UI picture element as the store sees it: the avatar code hands its image element in through
// a small adapter, so the store needs no UI toolkit.
class IPictureTarget {
public:
    virtual ~IPictureTarget() = default;
    virtual void SetPicture(const engine::PackedImage& picture) = 0;
    virtual void SetEnabled(bool enabled) = 0;
};
