#pragma once

#include "platform/IImages.h"

namespace platform {

// Real QImage work (so avatars and the 512 × 512 copy can be checked), with the size limits
// checked plainly and a switch that refuses every decode.
class FakeImages : public IImages {
public:
    DecodedImage Decode(const std::vector<std::uint8_t>& bytes, const ImageLimits& limits = {}) const override;
    DecodedImage DecodeFile(const std::string& path, const ImageLimits& limits = {}) const override;
    QImage Scaled(const QImage& image, int width, int height) const override;
    QImage Cropped(const QImage& image, int x, int y, int width, int height) const override;
    std::vector<std::uint8_t> EncodePng(const QImage& image) const override;
    bool WritePng(const QImage& image, const std::string& path) const override;

    bool refuseAll = false;
    mutable int decodeCalls = 0;
    mutable std::vector<std::string> writtenPaths;
};

} // namespace platform
