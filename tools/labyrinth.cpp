// The labyrinth tool for maintainers: turns drawings (40 lines of 50
// characters, '#' wall, '.' free) into the level file's 200-byte records of
// 50 wall rectangles, and shows a record of a level file as a drawing again.
// The build makes labirint.dat with it from tools/labyrinths/1.txt, 2.txt ...
//   labyrinth build 1.txt 2.txt > labirint.dat
//   labyrinth build -o labirint.dat 1.txt 2.txt
//   labyrinth draw labirint.dat N
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/rules.h"

namespace {

constexpr int kCols = kBoardCols;
constexpr int kRows = kBoardRows;
constexpr int kRecordSize = kLevelRecordSize;
constexpr int kRects = kRecordSize / 4;

using Walls = std::array<std::array<bool, kCols>, kRows>;  // [row][column], 0-based
using Record = std::array<uint8_t, kRecordSize>;

struct Rect {
    int x1, y1, x2, y2;  // 1-based, inclusive
};

// The drawing in `path`, or a message on standard error and nothing.
std::optional<Walls> ReadDrawing(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "labyrinth: cannot open " << path << "\n";
        return std::nullopt;
    }
    Walls walls{};
    std::string line;
    int row = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (row == kRows) {
            if (line.empty()) continue;  // blank lines after the drawing
            std::cerr << path << ": more than " << kRows << " lines\n";
            return std::nullopt;
        }
        if (line.size() != kCols) {
            std::cerr << path << ":" << row + 1 << ": " << line.size()
                      << " characters, a line holds " << kCols << "\n";
            return std::nullopt;
        }
        for (int col = 0; col < kCols; ++col) {
            const char c = line[col];
            if (c != '#' && c != '.') {
                std::cerr << path << ":" << row + 1 << ":" << col + 1 << ": '" << c
                          << "' is neither '#' (wall) nor '.' (free)\n";
                return std::nullopt;
            }
            walls[row][col] = c == '#';
        }
        ++row;
    }
    if (row != kRows) {
        std::cerr << path << ": " << row << " lines, a drawing has " << kRows << "\n";
        return std::nullopt;
    }
    return walls;
}

bool AllWall(const Walls& walls, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            if (!walls[y][x]) return false;
        }
    }
    return true;
}

int Uncovered(const Walls& covered, const Rect& r) {
    int n = 0;
    for (int y = r.y1; y <= r.y2; ++y) {
        for (int x = r.x1; x <= r.x2; ++x)
            n += covered[y][x] ? 0 : 1;
    }
    return n;
}

// The largest all-wall rectangle from corner (x, y), grown across first or
// down first (0-based corners).
Rect Grow(const Walls& walls, int x, int y, bool acrossFirst) {
    Rect r{x, y, x, y};
    if (acrossFirst) {
        while (r.x2 + 1 < kCols && walls[y][r.x2 + 1])
            ++r.x2;
        while (r.y2 + 1 < kRows && AllWall(walls, r.x1, r.y2 + 1, r.x2, r.y2 + 1))
            ++r.y2;
    } else {
        while (r.y2 + 1 < kRows && walls[r.y2 + 1][x])
            ++r.y2;
        while (r.x2 + 1 < kCols && AllWall(walls, r.x2 + 1, r.y1, r.x2 + 1, r.y2))
            ++r.x2;
    }
    return r;
}

// Covers the walls with rectangles (they may overlap): from each wall cell
// not yet covered, in reading order, the larger of the two grown rectangles.
std::vector<Rect> Decompose(const Walls& walls) {
    Walls covered{};
    std::vector<Rect> rects;
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kCols; ++x) {
            if (!walls[y][x] || covered[y][x]) continue;
            Rect a = Grow(walls, x, y, true);
            Rect b = Grow(walls, x, y, false);
            const Rect& r = Uncovered(covered, a) >= Uncovered(covered, b) ? a : b;
            for (int yy = r.y1; yy <= r.y2; ++yy) {
                for (int xx = r.x1; xx <= r.x2; ++xx)
                    covered[yy][xx] = true;
            }
            rects.push_back(Rect{r.x1 + 1, r.y1 + 1, r.x2 + 1, r.y2 + 1});
        }
    }
    return rects;
}

// The walls a record describes, by the game's own rules: X1 0 unused, corners
// in reverse order swapped, a rectangle reaching off the board ignored.
Walls RecordWalls(const Record& record) {
    Walls walls{};
    auto onBoard = [](int x, int y) { return x >= 1 && x <= kCols && y >= 1 && y <= kRows; };
    for (int i = 0; i < kRects; ++i) {
        int x1 = record[i * 4], y1 = record[i * 4 + 1];
        int x2 = record[i * 4 + 2], y2 = record[i * 4 + 3];
        if (x1 == 0 || !onBoard(x1, y1) || !onBoard(x2, y2)) continue;
        if (x1 > x2) std::swap(x1, x2);
        if (y1 > y2) std::swap(y1, y2);
        for (int y = y1; y <= y2; ++y) {
            for (int x = x1; x <= x2; ++x)
                walls[y - 1][x - 1] = true;
        }
    }
    return walls;
}

// The records of the drawings `paths`, on standard output, or whole into
// `output` (written only when every drawing is good).
int Build(const char* output, int count, char** paths) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        const std::optional<Walls> walls = ReadDrawing(paths[i]);
        if (!walls) return 1;
        const std::vector<Rect> rects = Decompose(*walls);
        if (rects.size() > kRects) {
            std::cerr << paths[i] << ": the walls need " << rects.size()
                      << " rectangles, a record holds " << kRects << "\n";
            return 1;
        }
        Record record{};
        for (std::size_t r = 0; r < rects.size(); ++r) {
            record[r * 4] = static_cast<uint8_t>(rects[r].x1);
            record[r * 4 + 1] = static_cast<uint8_t>(rects[r].y1);
            record[r * 4 + 2] = static_cast<uint8_t>(rects[r].x2);
            record[r * 4 + 3] = static_cast<uint8_t>(rects[r].y2);
        }
        if (RecordWalls(record) != *walls) {
            std::cerr << paths[i] << ": internal error, the record does not match\n";
            return 1;
        }
        out.append(record.begin(), record.end());
    }
    if (output == nullptr) {
        std::fwrite(out.data(), 1, out.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file << out;
    file.close();
    if (!file) {
        std::cerr << "labyrinth: cannot write " << output << "\n";
        return 1;
    }
    return 0;
}

int Draw(const char* path, const char* number) {
    char* end = nullptr;
    const long n = std::strtol(number, &end, 10);
    if (*number == '\0' || *end != '\0' || n < 1) {
        std::cerr << "labyrinth: '" << number << "' is not a labyrinth number (1, 2, ...)\n";
        return 2;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "labyrinth: cannot open " << path << "\n";
        return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() / kRecordSize < static_cast<unsigned long>(n)) {
        std::cerr << path << ": no whole record for labyrinth " << n << " ("
                  << bytes.size() / kRecordSize << " in the file)\n";
        return 1;
    }
    Record record{};
    for (int i = 0; i < kRecordSize; ++i) {
        record[i] = static_cast<uint8_t>(bytes[(n - 1) * kRecordSize + i]);
    }
    const Walls walls = RecordWalls(record);
    for (const auto& row : walls) {
        std::string line;
        for (bool wall : row)
            line += wall ? '#' : '.';
        std::cout << line << "\n";
    }
    return 0;
}

int Usage() {
    std::cerr << "usage: labyrinth build [-o LEVELFILE] DRAWING... (> labirint.dat)\n"
                 "       labyrinth draw LEVELFILE N\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::string(argv[1]) == "build" && std::string(argv[2]) == "-o") {
        return Build(argv[3], argc - 4, argv + 4);
    }
    if (argc >= 3 && std::string(argv[1]) == "build") return Build(nullptr, argc - 2, argv + 2);
    if (argc == 4 && std::string(argv[1]) == "draw") return Draw(argv[2], argv[3]);
    return Usage();
}
