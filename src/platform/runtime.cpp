// The failure report and the one way out of the process: "Runtime error NNN
// at Place." on the console, then the backend ends the process.
#include "platform/runtime.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/backend.h"

namespace {

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '~';
}

// Index of the '(' that matches the ')' at `close`, or npos.
std::size_t MatchOpen(std::string_view text, std::size_t close) {
    int depth = 0;
    for (std::size_t i = close + 1; i-- > 0;) {
        if (text[i] == ')') ++depth;
        if (text[i] == '(' && --depth == 0) return i;
    }
    return std::string_view::npos;
}

std::size_t SkipBlanksBack(std::string_view text, std::size_t end) {
    while (end > 0 && text[end - 1] == ' ')
        --end;
    return end;
}

// Drops " [with T = ...]" and the "::<lambda(...)>" parts that name a lambda
// inside a procedure, so the procedure itself is what remains.
std::string_view StripDecorations(std::string_view text) {
    if (!text.empty() && text.back() == ']') {
        const std::size_t with = text.rfind(" [with ");
        if (with != std::string_view::npos) text = text.substr(0, with);
    }
    for (;;) {
        const std::size_t lambda = text.rfind("::<lambda");
        if (lambda == std::string_view::npos || text.back() != '>') break;
        text = text.substr(0, lambda);
    }
    return text;
}

}  // namespace

std::string PlaceName(const std::source_location& where) {
    const std::string_view full = StripDecorations(where.function_name());
    std::size_t close = full.rfind(')');
    if (close == std::string_view::npos) return std::string(full);
    std::size_t open = MatchOpen(full, close);
    for (;;) {
        if (open == std::string_view::npos) return std::string(full);
        const std::size_t before = SkipBlanksBack(full, open);
        if (full.substr(0, before).ends_with("operator()")) return "operator()";
        if (before == 0 || full[before - 1] != ')') break;
        // A procedure returning a function pointer: its own parameter list is
        // the last one inside the parentheses before this one.
        const std::size_t inner = full.substr(0, before - 1).rfind(')');
        if (inner == std::string_view::npos) return std::string(full);
        open = MatchOpen(full, inner);
    }
    const std::size_t end = SkipBlanksBack(full, open);
    const std::size_t op = full.substr(0, end).rfind("operator");
    if (op != std::string_view::npos && (op == 0 || !IsNameChar(full[op - 1]))) {
        const std::string_view rest = full.substr(op + 8, end - op - 8);
        const bool symbolic = !rest.empty() && !IsNameChar(rest.front());
        if (symbolic || rest.starts_with(' ')) return std::string(full.substr(op, end - op));
    }
    std::size_t start = end;
    while (start > 0 && IsNameChar(full[start - 1]))
        --start;
    return std::string(full.substr(start, end - start));
}

void RunError(int code, const std::source_location& where) {
    char number[16];
    std::snprintf(number, sizeof number, "%03d", code);
    BackendConsoleWrite("Runtime error " + std::string(number) + " at " + PlaceName(where) + ".\n");
    EndProcess(code);
}

void EndProcess(int status) {
    BackendExit(status);
}
