#pragma once

#include <QtGlobal>

namespace engine {

// What the renderer's pictures hold, and giving memory back to the system once the screen
// rests.
class RenderMemory {
public:
    struct Bytes {
        qsizetype sprites = 0;   // rasterised art, shared by every element (LRU, budgeted)
        qsizetype shadows = 0;   // blurred shadows (LRU, budgeted)
        qsizetype gradients = 0; // gradient fills (LRU, budgeted)
        qsizetype texts = 0;     // each shown text's own picture
        qsizetype masks = 0;     // soft masks' reused layer and mask images
        qsizetype unpacked = 0;  // packed pictures made whole for filtered draws (a few recent)
        qsizetype Total() const { return sprites + shadows + gradients + texts + masks + unpacked; }
    };
    static Bytes Held();

    // Lets go of what no element draws: cached pictures beyond their spare budgets, the soft
    // masks' buffers, and the allocator's free pages. For quiet moments: a view has settled,
    // the frame clock falls asleep.
    static void Trim();

    // At start, before any thread: pictures above a fixed size are mapped on their own, so a
    // freed one goes back to the system at once (the allocator would otherwise raise that
    // size as pictures come and go, and keep them in its heap); two arenas in all, not one per
    // thread that ever allocated (Qt's paint and network threads).
    static void ConfigureAllocator();
};

} // namespace engine
