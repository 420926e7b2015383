#pragma once
// The process-wide heap of the task-script scanner: a small and a large pool
// of fixed blocks (C_ParserMemAlloc). It exists between s_CreatedOwnMalloc
// and s_DeleteOwnMalloc; callers serialise every use through the parse lock.

#include <cstddef>
#include <cstdint>

class C_ParserAllocEvl {
public:
    // Creates the heap unless it exists (or is being created); false when
    // its pools cannot be had.
    static bool s_CreatedOwnMalloc();
    static void s_DeleteOwnMalloc();

    // A block for size bytes: from the small pool up to 100 bytes, else from
    // the large one. Null without heap, when the pool is empty or when size
    // exceeds the pool's block size.
    static void* s_Malloc(std::size_t size);
    // Keeps the block when the new size belongs to the same pool; otherwise
    // takes a block from the other pool, copies what fits and gives the old
    // one back. On failure the old block is given back too and the result is
    // null, so a caller that overwrites its pointer leaks nothing.
    static void* s_Realloc(void* block, std::size_t size);
    // Gives a block back to the pool that handed it out; a foreign address
    // is reported and ignored, null is ignored.
    static void s_Free(void* block);

    struct Statistics {
        bool created;
        std::uint32_t bigFree, bigUsed, bigMax;
        std::uint32_t smallFree, smallUsed, smallMax;
    };
    static Statistics s_Statistics();
    // The statistics as text into text (at most size - 1 characters and a
    // zero); the number of characters placed.
    static int s_PrintStatistics(char* text, std::size_t size);
};
