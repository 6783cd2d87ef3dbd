// The Hershey stroke fonts: the .jhf reader, the file lookup (current
// directory, then the system's font directory) and the cache of loaded fonts.
#include "platform/font_stroke.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics.h"

namespace {

constexpr const char* kDefaultSystemDir = "/usr/share/hershey-fonts";

// The system's font directory; only the test builds can point it elsewhere.
#ifdef SNAKE_TEST_HOOKS
std::string gSystemDir = kDefaultSystemDir;
#else
const std::string gSystemDir = kDefaultSystemDir;
#endif
// Fonts that loaded, by slot: 0 sans-serif, 1 gothic. Failures are not kept,
// so a font missing now may be found on a later call.
std::array<std::unique_ptr<StrokeFont>, 2> gLoaded;

// A coordinate character: printable ASCII only.
std::optional<int8_t> Coordinate(char c) {
    if (c < ' ' || c > '~') return std::nullopt;
    return static_cast<int8_t>(c - 'R');
}

// Reads one record starting at `pos`; moves `pos` past the lines it used.
bool ParseRecord(std::string_view text, size_t* pos, StrokeGlyph* glyph) {
    auto nextLine = [&](std::string_view* line) {
        if (*pos >= text.size()) return false;
        size_t end = text.find('\n', *pos);
        if (end == std::string_view::npos) end = text.size();
        *line = text.substr(*pos, end - *pos);
        if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
        *pos = end + 1;
        return true;
    };
    std::string_view line;
    // Skip blank lines between records.
    do {
        if (!nextLine(&line)) return false;
    } while (line.find_first_not_of(' ') == std::string_view::npos);
    if (line.size() < 8) return false;
    int count = 0;
    for (char c : line.substr(5, 3)) {
        if (c == ' ') continue;
        if (c < '0' || c > '9') return false;
        count = count * 10 + (c - '0');
    }
    if (count < 1) return false;
    // Join lines until the record holds all its pairs.
    std::string pairs(line.substr(8));
    const size_t wanted = static_cast<size_t>(count) * 2;
    while (pairs.size() < wanted) {
        if (!nextLine(&line)) return false;
        pairs.append(line);
    }
    const auto left = Coordinate(pairs[0]);
    const auto right = Coordinate(pairs[1]);
    if (!left || !right) return false;
    glyph->left = *left;
    glyph->right = *right;
    glyph->points.clear();
    for (size_t i = 2; i < wanted; i += 2) {
        if (pairs[i] == ' ' && pairs[i + 1] == 'R') {
            glyph->points.push_back(StrokePoint{0, 0, true});
            continue;
        }
        const auto x = Coordinate(pairs[i]);
        const auto y = Coordinate(pairs[i + 1]);
        if (!x || !y) return false;
        glyph->points.push_back(StrokePoint{*x, *y, false});
    }
    return true;
}

// The whole file through the C library's streams: the C++ ones would bring
// their locales into every build, which the browser's download pays for.
std::optional<std::string> ReadWhole(const std::string& path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
    if (!in) return std::nullopt;
    std::string text;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in.get())) > 0)
        text.append(chunk, got);
    if (std::ferror(in.get()) != 0) return std::nullopt;
    return text;
}

std::unique_ptr<StrokeFont> LoadFrom(const std::string& path) {
    const auto text = ReadWhole(path);
    if (!text) return nullptr;
    auto font = std::make_unique<StrokeFont>();
    if (!ParseStrokeFont(*text, font.get())) return nullptr;
    return font;
}

}  // namespace

bool ParseStrokeFont(std::string_view text, StrokeFont* font) {
    size_t pos = 0;
    for (StrokeGlyph& glyph : font->glyphs) {
        if (!ParseRecord(text, &pos, &glyph)) return false;
    }
    return true;
}

const StrokeFont* StrokeFontFor(int font) {
    if (font != SANS_SERIF_FONT && font != GOTHIC_FONT) return nullptr;
    const size_t slot = font == SANS_SERIF_FONT ? 0 : 1;
    if (!gLoaded[slot]) {
        const std::string name = font == SANS_SERIF_FONT ? "futural.jhf" : "gothiceng.jhf";
        gLoaded[slot] = LoadFrom(name);
        if (!gLoaded[slot]) gLoaded[slot] = LoadFrom(gSystemDir + "/" + name);
    }
    return gLoaded[slot].get();
}

#ifdef SNAKE_TEST_HOOKS
void SetStrokeFontDirectory(const char* dir) {
    gSystemDir = dir != nullptr ? dir : kDefaultSystemDir;
    for (auto& loaded : gLoaded)
        loaded.reset();
}
#endif
