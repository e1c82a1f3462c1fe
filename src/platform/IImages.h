#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Bounds for decoding pictures that come from outside (server, other players, the gallery).
struct ImageLimits {
    std::size_t maxBytes = 16u * 1024 * 1024; // encoded size
    int maxWidth = 8192;
    int maxHeight = 8192;
    std::int64_t maxPixels = 24'000'000;      // width × height
};

struct DecodedImage {
    QImage image;
    std::string error; // why it was refused, empty when it decoded
    bool Ok() const { return error.empty() && !image.isNull(); }
};

class IImages {
public:
    virtual ~IImages() = default;

    // Refuses (with a logged reason) a picture over the limits or one that does not decode.
    virtual DecodedImage Decode(const std::vector<std::uint8_t>& bytes, const ImageLimits& limits = {}) const = 0;
    virtual DecodedImage DecodeFile(const std::string& path, const ImageLimits& limits = {}) const = 0;
    // Stretched to exactly width × height, smoothly.
    virtual QImage Scaled(const QImage& image, int width, int height) const = 0;
    // The part of the image inside the rectangle (top-left origin), clipped to the image.
    virtual QImage Cropped(const QImage& image, int x, int y, int width, int height) const = 0;
    virtual std::vector<std::uint8_t> EncodePng(const QImage& image) const = 0;
    // Writes atomically, replacing any earlier file; false (logged) when it could not.
    virtual bool WritePng(const QImage& image, const std::string& path) const = 0;
};

} // namespace platform
