/*
 * Turns a packed picture into a sprite for a weakly held image, looking the image up again at each
 * call because it may be gone.
 */
#include "device/ImagePictureTarget.h"

#include "engine/components/Image.h"
#include "engine/render/Sprite.h"

void ImagePictureTarget::SetPicture(const engine::PackedImage& picture) {
    engine::Image* image = _image.Get();
    if (!image) return;
    image->SetSprite(engine::Sprite::FromPacked(picture));
    image->SetShape(engine::ImageShape::Circle);
}

void ImagePictureTarget::SetEnabled(bool enabled) {
    if (engine::Image* image = _image.Get()) image->SetEnabled(enabled);
}
