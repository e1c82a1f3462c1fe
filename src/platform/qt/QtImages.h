#pragma once

#include "platform/IImages.h"

namespace platform {

// Decoding through QImageReader: the header's size is checked against the limits before any
// pixel is decoded, and QImageReader's allocation limit backs that up for files whose header
// lies. Every refusal is logged with its reason.
class QtImages : public IImages {
public:
    // The process-wide QImageReader allocation limit this service sets, in MiB.
    static constexpr int ALLOCATION_LIMIT_MB = 128;

    QtImages();

    DecodedImage Decode(const std::vector<std::uint8_t>& bytes, const ImageLimits& limits = {}) const override;
    DecodedImage DecodeFile(const std::string& path, const ImageLimits& limits = {}) const override;
    QImage Scaled(const QImage& image, int width, int height) const override;
    QImage Cropped(const QImage& image, int x, int y, int width, int height) const override;
    std::vector<std::uint8_t> EncodePng(const QImage& image) const override;
    bool WritePng(const QImage& image, const std::string& path) const override;
};

} // namespace platform
