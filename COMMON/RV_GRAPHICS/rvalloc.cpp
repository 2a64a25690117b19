/*
 * Allocates raster memory and keeps one running count of pixel bytes against a budget shared with
 * textures. RVAllocPixels checks the sides and the area, reserves the byte count with
 * RVReservePixelBytes, then allocates through RVAlloc with a 16-byte header that records that
 * count. RVFreePixels reads the header back, so the release always matches the reservation and
 * callers need not remember sizes. Every successful RVAllocPixels must end in RVFreePixels, and
 * every successful reservation in a release, or the count stays high and later requests are
 * refused.
 */
#include "rvalloc.h"

#include "rvdebug.h"

#include <stdlib.h>

#include <atomic>

namespace {

std::atomic<int64_t> g_llPixelBytes {0};
std::atomic<int64_t> g_llPixelBudget {RV_PIXEL_BUDGET_BYTES};
// Set by a logged refusal; cleared once the use is back under three quarters.
std::atomic<bool> g_bBudgetWarned {false};

// Canvas pixels carry their byte count in front, so that freeing them needs
// nothing but the pointer. 16 bytes keep the pixels as aligned as malloc's.
const size_t kPixelHeader = 16;

}  // namespace

void* RVAlloc(size_t count, size_t size)
{
    size_t bytes;
    // The product is checked before malloc: with a 32-bit size_t, 65536 x 65536 would otherwise
    // wrap to 0 and yield a short block.
    if (__builtin_mul_overflow(count, size, &bytes)) {
        AssertDlg(__FILE__, __LINE__, 0);
        RVLog(RV_LOG_WARN, "allocation of %zu x %zu bytes overflows", count, size);
        return nullptr;
    }
    // Keep zero-sized requests distinct from failures.
    void* p = malloc(bytes ? bytes : 1);
    if (!p) {
        AssertDlg(__FILE__, __LINE__, 0);
        RVLog(RV_LOG_WARN, "out of memory allocating %zu bytes", bytes);
    }
    return p;
}

void RVFree(void* p) { free(p); }

int RVReservePixelBytes(int64_t llBytes)
{
    if (llBytes <= 0)
        return 1;
    // The budget is read once, so a concurrent RVSetPixelBudget takes effect only for later calls.
    const int64_t llBudget = g_llPixelBudget.load(std::memory_order_relaxed);
    int64_t llUsed = g_llPixelBytes.load(std::memory_order_relaxed);
    // A failed compare_exchange_weak reloads llUsed, and the room is checked again with that fresh
    // value before the retry, so racing callers cannot together pass the budget.
    do {
        // Written as a difference so that llUsed + llBytes cannot overflow; with 510 MiB used of
        // 512, an 8 MiB request finds 2 MiB of room and is refused.
        if (llBytes > llBudget - llUsed) {
            // exchange returns the previous flag, so only the first refusal since it was last
            // cleared logs.
            if (!g_bBudgetWarned.exchange(true))
                RVLog(RV_LOG_WARN, "pixel memory budget of %lld MiB reached: images and textures past it are not made",
                    (long long)(llBudget >> 20));
            return 0;
        }
    } while (!g_llPixelBytes.compare_exchange_weak(llUsed, llUsed + llBytes, std::memory_order_relaxed));
    return 1;
}

void RVReleasePixelBytes(int64_t llBytes)
{
    if (llBytes <= 0)
        return;
    // fetch_sub returns the value before the subtraction; subtracting again gives the new use.
    const int64_t llUsed = g_llPixelBytes.fetch_sub(llBytes, std::memory_order_relaxed) - llBytes;
    RV_ASSERT(llUsed >= 0);
    // With the 512 MiB budget the threshold is 384 MiB; dropping below it re-arms the refusal log.
    if (llUsed < g_llPixelBudget.load(std::memory_order_relaxed) / 4 * 3)
        g_bBudgetWarned.store(false, std::memory_order_relaxed);
}

int64_t RVPixelBytesInUse() { return g_llPixelBytes.load(std::memory_order_relaxed); }

int64_t RVPixelBudget() { return g_llPixelBudget.load(std::memory_order_relaxed); }

void RVSetPixelBudget(int64_t llBytes) { g_llPixelBudget.store(llBytes, std::memory_order_relaxed); }

uint32_t* RVAllocPixels(long long dx, long long dy)
{
    // Each side is checked before the area, so dx * dy stays below 2^30 and cannot overflow the
    // long long product.
    if (dx < 1 || dy < 1 || dx > RV_MAX_CANVAS_SIDE || dy > RV_MAX_CANVAS_SIDE || dx * dy > RV_MAX_CANVAS_PIXELS) {
        AssertDlg(__FILE__, __LINE__, 0);
        RVLog(RV_LOG_WARN, "canvas of %lld x %lld pixels refused", dx, dy);
        return nullptr;
    }
    const int64_t llBytes = (int64_t)(dx * dy) * (int64_t)sizeof(uint32_t);
    if (!RVReservePixelBytes(llBytes))
        return nullptr;
    auto* pBlock = static_cast<unsigned char*>(RVAlloc((size_t)llBytes + kPixelHeader, 1));
    if (!pBlock) {
        // The reservation is handed back, else the budget would keep counting a block that never
        // existed.
        RVReleasePixelBytes(llBytes);
        return nullptr;
    }
    *reinterpret_cast<int64_t*>(pBlock) = llBytes;
    // Callers get the address past the header, which RVFreePixels steps back over.
    return reinterpret_cast<uint32_t*>(pBlock + kPixelHeader);
}

void RVFreePixels(uint32_t* p)
{
    if (!p)
        return;
    unsigned char* pBlock = reinterpret_cast<unsigned char*>(p) - kPixelHeader;
    RVReleasePixelBytes(*reinterpret_cast<int64_t*>(pBlock));
    RVFree(pBlock);
}
