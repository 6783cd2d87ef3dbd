// The per-game allocation area: one block of our own, handed out from the
// bottom up, with freed blocks kept on per-size lists for reuse and a mark
// that releases everything above it in one step.
#include "platform/arena.h"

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
    std::size_t limit = 0;
    std::size_t top = 0;        // offset of the first byte never handed out
    std::size_t freeBytes = 0;  // bytes on the free lists
    std::map<std::size_t, std::vector<std::size_t>> freeLists;  // size -> offsets
};

Area area;

void EnsureArea() {
    if (area.base == nullptr) SetHeapLimit(kDefaultHeapLimit);
}

}  // namespace

void SetHeapLimit(std::size_t bytes) {
    Area fresh;
    fresh.limit = bytes;
    fresh.base.reset(static_cast<std::byte*>(
        ::operator new (bytes == 0 ? kAlign : bytes, std::align_val_t{kAlign})));
    area = std::move(fresh);
}

HeapMarkType MarkHeap() {
    EnsureArea();
    return area.top;
}

void ReleaseHeap(HeapMarkType mark) {
    EnsureArea();
    if (mark >= area.top) return;
    area.top = mark;
    // Free-list entries above the mark vanish with the blocks they describe.
    area.freeBytes = 0;
    for (auto it = area.freeLists.begin(); it != area.freeLists.end();) {
        std::vector<std::size_t>& offsets = it->second;
        std::erase_if(offsets, [mark](std::size_t offset) { return offset >= mark; });
        area.freeBytes += it->first * offsets.size();
        it = offsets.empty() ? area.freeLists.erase(it) : std::next(it);
    }
}

void* GetMem(std::size_t size) {
    EnsureArea();
    if (size > area.limit) RunError(kErrHeapOverflow);
    const std::size_t rounded = size == 0 ? kAlign : (size + kAlign - 1) / kAlign * kAlign;
    // A freed block of the same size is reused before the area grows.
    const auto reusable = area.freeLists.find(rounded);
    if (reusable != area.freeLists.end()) {
        const std::size_t offset = reusable->second.back();
        reusable->second.pop_back();
        if (reusable->second.empty()) area.freeLists.erase(reusable);
        area.freeBytes -= rounded;
        return area.base.get() + offset;
    }
    if (area.limit - area.top < rounded) RunError(kErrHeapOverflow);
    const std::size_t offset = area.top;
    area.top += rounded;
    return area.base.get() + offset;
}

void FreeMem(void* block, std::size_t size) {
    if (block == nullptr || area.base == nullptr) return;
    const std::size_t rounded = size == 0 ? kAlign : (size + kAlign - 1) / kAlign * kAlign;
    const std::size_t offset =
        static_cast<std::size_t>(static_cast<std::byte*>(block) - area.base.get());
    // A block above the top was already released with its mark.
    if (offset >= area.top) return;
    area.freeLists[rounded].push_back(offset);
    area.freeBytes += rounded;
}

std::size_t HeapInUse() {
    return area.top - area.freeBytes;
}
