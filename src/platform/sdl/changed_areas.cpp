// Keeping the changed areas of the picture few: sorted by their top row,
// neighbours close in rows joined into the rectangle around them.
#include "platform/sdl/changed_areas.h"

#include <algorithm>

namespace {

PictureArea Around(const PictureArea& a, const PictureArea& b) {
    return {std::min(a.top, b.top), std::max(a.bottom, b.bottom), std::min(a.left, b.left),
            std::max(a.right, b.right)};
}

}  // namespace

void AddChangedArea(ChangedAreas& changed, const PictureArea& area) {
    auto& areas = changed.areas;
    int& count = changed.count;
    // In by its top row.
    int at = count;
    for (; at > 0 && areas[at - 1].top > area.top; --at)
        areas[at] = areas[at - 1];
    areas[at] = area;
    ++count;
    // Join the neighbours that lie close in rows.
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (kept > 0 && areas[i].top - areas[kept - 1].bottom < kJoinRows) {
            areas[kept - 1] = Around(areas[kept - 1], areas[i]);
        } else {
            areas[kept++] = areas[i];
        }
    }
    count = kept;
    if (count <= kMaxShownAreas) return;
    // Too many: the two with the fewest rows between them become one.
    int closest = 0;
    for (int i = 1; i + 1 < count; ++i) {
        if (areas[i + 1].top - areas[i].bottom < areas[closest + 1].top - areas[closest].bottom)
            closest = i;
    }
    areas[closest] = Around(areas[closest], areas[closest + 1]);
    for (int i = closest + 1; i + 1 < count; ++i)
        areas[i] = areas[i + 1];
    --count;
}
