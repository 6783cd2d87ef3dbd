// The fuzz targets' shared helpers: the scratch folder, file helpers, the
// crash on a broken rule, and the models of the line and number rules.
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Empty until the scratch folder exists, so it doubles as the "already entered" flag and as the
// path to remove at exit.
std::string gScratch;

// Runs as an exit handler, where an escaping exception would terminate the process, so a failed
// removal goes into an error code and is dropped.
void RemoveScratch() {
    std::error_code ignored;
    if (!gScratch.empty()) fs::remove_all(gScratch, ignored);
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

void EnterScratchFolder() {
    if (!gScratch.empty()) return;
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "snake-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so from here on `pattern` holds the real folder name.
    Check(mkdtemp(pattern.data()) != nullptr, "no scratch folder");
    gScratch = pattern;
    fs::current_path(gScratch);
    // abort() runs no exit handlers, so a run ended by Check leaves its folder behind.
    std::atexit(RemoveScratch);
}

void WriteBytes(const char* name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Check(out.good(), "could not write a scratch file");
}

std::string ReadBytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    Check(in.good(), "a file that must exist is missing");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const char* name) {
    return fs::exists(name);
}

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "broken rule: %s\n", what);
    std::abort();
}

std::vector<std::string> ModelLines(std::string_view file) {
    // Without a Ctrl+Z, find gives npos and substr keeps the whole text.
    const std::string_view text = file.substr(0, file.find('\x1a'));
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", i);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        // What a line holds beyond 255 characters is dropped, not carried into the next line,
        // because `i` then moves to the line end.
        lines.emplace_back(text.substr(i, std::min<std::size_t>(stop - i, 255)));
        i = stop;
        // CR LF is one line end, but LF CR is two: "a\n\rb" gives "a", "" and "b".
        if (i < text.size()) i += text.compare(i, 2, "\r\n") == 0 ? 2 : 1;
    }
    return lines;
}

// Every rejected text gives 0, the same result as a text that says 0.
int32_t ModelTextToInt(std::string_view text) {
    // Shape: blanks, an optional sign, an optional "$", one or more digits.
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) return 0;
    const bool negative = text[i] == '-';
    if (text[i] == '+' || text[i] == '-') ++i;
    // The sign comes before the "$": "-$10" is -16, while "$-10" fails the digit check and gives
    // 0.
    const bool hex = i < text.size() && text[i] == '$';
    if (hex) ++i;
    std::string_view digits = text.substr(i);
    if (digits.empty()) return 0;
    for (char c : digits) {
        // A trailing blank is rejected too, so "12 " gives 0.
        if (!(hex ? IsHexDigit(c) : IsDecimalDigit(c))) return 0;
    }
    // Value: a hexadecimal text is a bit pattern of at most 32 bits; a
    // decimal one must lie in the signed 32-bit range.
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
    if (hex) {
        if (digits.size() > 8) return 0;
        const uint32_t pattern =
            digits.empty() ? 0U
                           : static_cast<uint32_t>(std::stoul(std::string(digits), nullptr, 16));
        // Negating in unsigned arithmetic wraps without overflow: "-$1" becomes FFFFFFFF, which is
        // -1, and "-$FFFFFFFF" becomes 1.
        return static_cast<int32_t>(negative ? 0U - pattern : pattern);
    }
    // At most ten digits reach stoll, so it cannot go out of range.
    if (digits.size() > 10) return 0;
    const long long value = digits.empty() ? 0 : std::stoll(std::string(digits));
    if (value > (negative ? 2147483648LL : 2147483647LL)) return 0;
    return static_cast<int32_t>(negative ? -value : value);
}
