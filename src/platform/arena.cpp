// The per-game allocation area: one block of our own, handed out from the
// bottom up, with freed blocks kept on per-size lists for reuse and a mark
// that releases everything above it in one step.
#include "platform/arena.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "platform/runtime.h"

namespace {

constexpr std::size_t kAlign = alignof(std::max_align_t);

struct AlignedDelete {
    void operator()(std::byte* p) const { ::operator delete (p, std::align_val_t{kAlign}); }
};

struct Area {
    std::unique_ptr<std::byte, AlignedDelete> base;
    bool started = false;  // set up by SetHeapLimit (an area of limit 0 if none was given)
    std::size_t limit = 0;
    std::size_t top = 0;        // offset of the first byte never handed out
    std::size_t highWater = 0;  // the highest top since the area started
    std::size_t freeBytes = 0;  // bytes on the free lists
    std::map<std::size_t, std::vector<std::size_t>> freeLists;  // size -> offsets
};

Area gArea;

void EnsureArea() {
    if (!gArea.started) SetHeapLimit(kDefaultHeapLimit);
}

}  // namespace

void SetHeapLimit(std::size_t bytes) {
    Area fresh;
    fresh.started = true;
    // An area the system cannot give stays empty: every request then fails
    // with 203, as one the area cannot meet.
    fresh.base.reset(static_cast<std::byte*>(
        ::operator new (bytes == 0 ? kAlign : bytes, std::align_val_t{kAlign}, std::nothrow)));
    fresh.limit = fresh.base != nullptr ? bytes : 0;
    gArea = std::move(fresh);
}

HeapMarkType MarkHeap() {
    EnsureArea();
    return gArea.top;
}

void ReleaseHeap(HeapMarkType mark) {
    EnsureArea();
    if (mark >= gArea.top) return;
    gArea.top = mark;
    // Free-list entries above the mark vanish with the blocks they describe.
    gArea.freeBytes = 0;
    for (auto it = gArea.freeLists.begin(); it != gArea.freeLists.end();) {
        std::vector<std::size_t>& offsets = it->second;
        std::erase_if(offsets, [mark](std::size_t offset) { return offset >= mark; });
        gArea.freeBytes += it->first * offsets.size();
        it = offsets.empty() ? gArea.freeLists.erase(it) : std::next(it);
    }
}

void* GetMem(std::size_t size) {
    EnsureArea();
    if (size > gArea.limit) RunError(kErrHeapOverflow);
    const std::size_t rounded = size == 0 ? kAlign : (size + kAlign - 1) / kAlign * kAlign;
    // A freed block of the same size is reused before the area grows.
    const auto reusable = gArea.freeLists.find(rounded);
    if (reusable != gArea.freeLists.end()) {
        const std::size_t offset = reusable->second.back();
        reusable->second.pop_back();
        if (reusable->second.empty()) gArea.freeLists.erase(reusable);
        gArea.freeBytes -= rounded;
        return gArea.base.get() + offset;
    }
    if (gArea.limit - gArea.top < rounded) RunError(kErrHeapOverflow);
    const std::size_t offset = gArea.top;
    gArea.top += rounded;
    gArea.highWater = std::max(gArea.highWater, gArea.top);
    return gArea.base.get() + offset;
}

void FreeMem(void* block, std::size_t size) {
    if (block == nullptr || gArea.base == nullptr) return;
    const std::size_t rounded = size == 0 ? kAlign : (size + kAlign - 1) / kAlign * kAlign;
    const std::size_t offset =
        static_cast<std::size_t>(static_cast<std::byte*>(block) - gArea.base.get());
    // A block above the top was already released with its mark.
    if (offset >= gArea.top) return;
    gArea.freeLists[rounded].push_back(offset);
    gArea.freeBytes += rounded;
}

std::size_t HeapHighWater() {
    return gArea.highWater;
}

std::size_t HeapInUse() {
    return gArea.top - gArea.freeBytes;
}
