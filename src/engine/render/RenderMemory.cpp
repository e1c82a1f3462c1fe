#include "engine/render/RenderMemory.h"

#include "engine/components/Image.h"
#include "engine/components/Text.h"
#include "engine/render/PackedImage.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShadowCache.h"
#include "engine/render/Sprite.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

RenderMemory::Bytes RenderMemory::Held() {
    Bytes b;
    b.sprites = Sprite::CachedBytes();
    b.shadows = ShadowCache::CachedBytes();
    b.gradients = Image::CachedGradientBytes();
    b.texts = Text::PictureBytes();
    b.masks = Renderer::PooledMaskBytes();
    b.unpacked = UnpackedBytes();
    return b;
}

void RenderMemory::Trim() {
    Sprite::TrimCache();
    ShadowCache::Trim();
    Image::TrimGradients();
    Renderer::ReleasePooledMasks();
    ReleaseUnpacked();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void RenderMemory::ConfigureAllocator() {
#if defined(__GLIBC__)
    // Pictures of a text or a sprite are tens to hundreds of KiB: in the heap, those freed
    // between games leave pages pinned by the small blocks that came after them.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    mallopt(M_ARENA_MAX, 2);
#endif
}

} // namespace engine
