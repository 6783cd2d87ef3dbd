// A run's body framed as the encoder frames it (the format version, the
// length as a varint, the body, its FNV-1a checksum, all in base64url),
// written out apart from run_code.cpp so that the run-code table test and
// its fuzz target can hand-make texts the encoder would never write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/run_code.h"

// The `size` bytes at `body` under a good length and checksum, as format
// `version`; called by the tests to reach the body's rules past the frame.
inline std::string FrameRunBody(const uint8_t* body, std::size_t size,
                                uint8_t version = kRunFormatVersion) {
    std::vector<uint8_t> bytes{version};
    for (uint64_t length = size + 4;; length >>= 7) {
        bytes.push_back(static_cast<uint8_t>(length >= 0x80 ? (length | 0x80) : length));
        if (length < 0x80) break;
    }
    bytes.insert(bytes.end(), body, body + size);
    const uint32_t sum = Fnv1a32(bytes.data(), bytes.size());
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(sum >> (8 * i)));
    constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    uint32_t bits = 0;
    int held = 0;
    for (const uint8_t b : bytes) {
        bits = (bits << 8) | b;
        held += 8;
        while (held >= 6) {
            held -= 6;
            text.push_back(kAlphabet[(bits >> held) & 63U]);
        }
    }
    if (held > 0) text.push_back(kAlphabet[(bits << (6 - held)) & 63U]);
    return text;
}
