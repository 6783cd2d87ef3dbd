// The parts of the picture written into the window surface but not yet shown:
// a few rectangles of picture pixels, those close above one another joined.
// Only the SDL backend's window (and its tests) use this header.
#pragma once

#include <array>

// A rectangle of picture pixels: rows [top, bottom), columns [left, right).
struct PictureArea {
    int top;
    int bottom;
    int left;
    int right;
    bool operator==(const PictureArea&) const = default;
};

// Most rectangles a present hands to the display.
constexpr int kMaxShownAreas = 8;
// Areas fewer picture rows apart than this are shown as one rectangle: the
// display takes a few unchanged rows in between for less than another
// rectangle costs.
constexpr int kJoinRows = 8;

// The areas to show, top to bottom, each at least kJoinRows below the one
// before (one place more than kept, while a new one goes in).
struct ChangedAreas {
    std::array<PictureArea, kMaxShownAreas + 1> areas{};
    int count = 0;
};

// Adds `area` to `changed`: areas whose rows overlap or lie fewer than
// kJoinRows apart become the rectangle around both, and when there are more
// than kMaxShownAreas the two closest above one another do. Called by the
// window's upload for every run of changed rows.
void AddChangedArea(ChangedAreas& changed, const PictureArea& area);
