// The per-game allocation area: blocks taken after a mark are all released
// to it in one step; freed blocks are reused. A request it cannot meet ends
// the process with error 203.
#pragma once

#include <cstddef>
#include <new>

using HeapMarkType = std::size_t;

// The area's size unless SetHeapLimit chose another.
constexpr std::size_t kDefaultHeapLimit = std::size_t{1} << 20;

// The mark to release to later; taken before a game allocates anything.
HeapMarkType MarkHeap();
// Frees every block allocated since `mark`.
void ReleaseHeap(HeapMarkType mark);
// A block of `size` bytes, not cleared, aligned for any object.
void* GetMem(std::size_t size);
// Returns a block of `size` bytes for reuse.
void FreeMem(void* block, std::size_t size);
// Bytes handed out and not yet freed or released, each block counted at its
// size rounded up to the alignment.
std::size_t HeapInUse();
// Starts the area afresh with room for `bytes` (default kDefaultHeapLimit):
// every block is released. For start-up and tests of the 203 path.
void SetHeapLimit(std::size_t bytes);

// A T in a fresh block; T must be trivially destructible, since release frees
// without destructors.
template <class T>
T* NewBlock() {
    return new (GetMem(sizeof(T))) T;
}
template <class T>
void FreeBlock(T* block) {
    FreeMem(block, sizeof(T));
}
