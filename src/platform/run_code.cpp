// The run's compact form: a version byte, the length of what follows, the
// body (header fields, then each key as one varint of its tick gap times 5
// plus its kind, with the code's byte after it for a key of no common kind),
// and an FNV-1a checksum over all before it; written in base64url.
#include "platform/run_code.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

constexpr uint8_t kFlagDaily = 1;
constexpr std::size_t kMaxBest = 255;
// The key kinds 0 to 3 need no byte of their own; kind 4 is followed by it.
constexpr std::array<uint8_t, 4> kCommonKeys = {72, 80, 75, 77};  // Up, Down, Left, Right
constexpr uint32_t kKinds = 5;
constexpr uint32_t kOtherKind = 4;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

using Bytes = std::vector<uint8_t>;

bool IsCommonKey(uint8_t code) {
    for (const uint8_t common : kCommonKeys) {
        if (common == code) return true;
    }
    return false;
}

void PutVarint(Bytes& out, uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<uint8_t>(value));
}

void PutU32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Reads from a byte range; any read past the end or out of range fails the
// reader for good.
struct Reader {
    const uint8_t* at;
    const uint8_t* end;
    bool ok = true;

    uint8_t Byte() {
        if (at == end) {
            ok = false;
            return 0;
        }
        return *at++;
    }
    // A varint of at most `limit`, in its shortest form.
    uint64_t Varint(uint64_t limit) {
        uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = Byte();
            if (!ok) return 0;
            // Bits shifted out past 64 would wrap the value round.
            const uint64_t part = b & 0x7FU;
            if (part > (UINT64_MAX >> shift)) break;
            value |= part << shift;
            if ((b & 0x80U) == 0) {
                if ((b == 0 && shift > 0) || value > limit) ok = false;
                return value;
            }
            if (value > limit) break;
        }
        ok = false;
        return 0;
    }
    uint32_t U32() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t{Byte()} << (8 * i);
        return value;
    }
};

std::string Base64Url(const Bytes& bytes) {
    std::string text;
    text.reserve((bytes.size() * 4 + 2) / 3);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        uint32_t group = uint32_t{bytes[i]} << 16;
        if (n > 1) group |= uint32_t{bytes[i + 1]} << 8;
        if (n > 2) group |= bytes[i + 2];
        for (std::size_t c = 0; c <= n; ++c)
            text.push_back(kAlphabet[(group >> (18 - 6 * c)) & 0x3FU]);
    }
    return text;
}

int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

// The bytes of base64url text; false on a foreign character. `exact` tells
// whether the text is as the encoder writes it: no lone last character
// (which holds no whole byte: a cut, or one too many) and no bits set past
// the last byte.
bool FromBase64Url(std::string_view text, Bytes& bytes, bool& exact) {
    uint32_t bits = 0;
    int held = 0;
    for (const char c : text) {
        const int v = Sextet(c);
        if (v < 0) return false;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes.push_back(static_cast<uint8_t>(bits >> held));
        }
    }
    exact = held < 6 && (bits & ((1U << held) - 1)) == 0;
    return true;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The body's fields into `run`; false when they break the rules.
bool ReadBody(Reader& in, RunRecord& run) {
    const uint8_t flags = in.Byte();
    if ((flags & ~kFlagDaily) != 0) return false;
    run.daily = (flags & kFlagDaily) != 0;
    run.seed = static_cast<uint32_t>(in.Varint(UINT32_MAX));
    run.speed = in.Byte();
    run.labyrinth = static_cast<uint8_t>(in.Varint(UINT8_MAX));
    run.labyrinthHash = in.U32();
    run.day = run.daily ? static_cast<uint32_t>(in.Varint(UINT32_MAX)) : 0;
    const std::size_t bestLength = in.Varint(kMaxBest);
    if (!in.ok || static_cast<std::size_t>(in.end - in.at) < bestLength) return false;
    run.best.assign(reinterpret_cast<const char*>(in.at), bestLength);
    in.at += bestLength;
    // Each key takes a byte at least: a count beyond the bytes left is false.
    const uint64_t count = in.Varint(static_cast<uint64_t>(in.end - in.at));
    if (!in.ok || count == 0) return false;
    run.keys.clear();
    run.keys.reserve(count);
    uint64_t tick = 0;
    for (uint64_t k = 0; k < count && in.ok; ++k) {
        const uint64_t value = in.Varint(uint64_t{UINT32_MAX} * kKinds + kKinds - 1);
        const uint32_t kind = static_cast<uint32_t>(value % kKinds);
        // The first key is at tick 0 plus its gap, every later one a tick on.
        tick += value / kKinds + (k == 0 ? 0 : 1);
        const uint8_t code = kind == kOtherKind ? in.Byte() : kCommonKeys[kind];
        if (tick > UINT32_MAX || (k == 0 && tick != 0)) return false;
        // A common key has one form only: its kind.
        if (kind == kOtherKind && IsCommonKey(code)) return false;
        run.keys.push_back(RunKey{static_cast<uint32_t>(tick), code});
    }
    tick += in.Varint(UINT32_MAX);
    if (tick > UINT32_MAX) return false;
    run.endTick = static_cast<uint32_t>(tick);
    run.score = static_cast<uint16_t>(in.Varint(UINT16_MAX));
    return in.ok && in.at == in.end;
}

}  // namespace

uint32_t Fnv1a32(const uint8_t* bytes, std::size_t count) {
    uint32_t hash = 2166136261U;
    for (std::size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= 16777619U;
    }
    return hash;
}

const char* RefusalSentence(RunRefusal refusal) {
    switch (refusal) {
        case RunRefusal::Ok:
            return "";
        case RunRefusal::Cut:
            return "This run is cut short: part of it is missing, so it cannot be played.";
        case RunRefusal::Altered:
            return "This run has been altered since it was recorded, so it cannot be played.";
        case RunRefusal::NewerVersion:
            return "This run was recorded by another version of the game and cannot be played.";
        case RunRefusal::Malformed:
            return "This is not a run this game can play.";
    }
    return "";
}

std::string EncodeRun(const RunRecord& run) {
    Bytes body;
    body.push_back(run.daily ? kFlagDaily : 0);
    PutVarint(body, run.seed);
    body.push_back(run.speed);
    PutVarint(body, run.labyrinth);
    PutU32(body, run.labyrinthHash);
    if (run.daily) PutVarint(body, run.day);
    const std::size_t bestLength = run.best.size() < kMaxBest ? run.best.size() : kMaxBest;
    PutVarint(body, bestLength);
    body.insert(body.end(), run.best.begin(), run.best.begin() + static_cast<long>(bestLength));
    PutVarint(body, run.keys.size());
    uint64_t last = 0;
    for (std::size_t k = 0; k < run.keys.size(); ++k) {
        const RunKey& key = run.keys[k];
        const uint64_t gap = k == 0 ? key.tick : key.tick - last - 1;
        uint32_t kind = kOtherKind;
        for (uint32_t i = 0; i < kCommonKeys.size(); ++i) {
            if (kCommonKeys[i] == key.code) kind = i;
        }
        PutVarint(body, gap * kKinds + kind);
        if (kind == kOtherKind) body.push_back(key.code);
        last = key.tick;
    }
    PutVarint(body, run.endTick - last);
    PutVarint(body, run.score);

    Bytes bytes{kRunFormatVersion};
    PutVarint(bytes, body.size() + 4);
    bytes.insert(bytes.end(), body.begin(), body.end());
    PutU32(bytes, Fnv1a32(bytes.data(), bytes.size()));
    return Base64Url(bytes);
}

RunRefusal DecodeRun(std::string_view text, RunRecord& run) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    Bytes bytes;
    bool exact = false;
    if (!FromBase64Url(text, bytes, exact)) return RunRefusal::Altered;

    // The version and the length, before anything else can be judged.
    Reader head{bytes.data(), bytes.data() + bytes.size()};
    const uint8_t version = head.Byte();
    const uint64_t length = head.Varint(UINT32_MAX);
    if (!head.ok) return bytes.size() < 6 ? RunRefusal::Cut : RunRefusal::Altered;
    const std::size_t headSize = static_cast<std::size_t>(head.at - bytes.data());
    const std::size_t have = bytes.size() - headSize;
    if (have < length) return RunRefusal::Cut;
    if (have > length || length < 4 || !exact) return RunRefusal::Altered;
    const std::size_t signedSize = bytes.size() - 4;
    Reader sum{bytes.data() + signedSize, bytes.data() + bytes.size()};
    if (sum.U32() != Fnv1a32(bytes.data(), signedSize)) return RunRefusal::Altered;
    if (version != kRunFormatVersion) return RunRefusal::NewerVersion;

    RunRecord decoded;
    Reader body{head.at, bytes.data() + signedSize};
    if (!ReadBody(body, decoded)) return RunRefusal::Malformed;
    run = std::move(decoded);
    return RunRefusal::Ok;
}
