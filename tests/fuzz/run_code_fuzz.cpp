// Fuzz target: the run decoder. The first byte chooses: odd, the rest is the
// run's text as it stands; even, the rest is a body that the target frames
// with a good length and checksum, so that the body's rules are reached.
// Decoding never fails other than by a refusal, a refused text leaves the
// record alone, and a run it accepts keeps the rules (the first key at tick
// 0, one key a tick at most, the end at or after the last) and encodes back
// to the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "../run_code_frame.h"
#include "fuzz_support.h"
#include "platform/run_code.h"

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text = (data[0] & 1U) != 0
                                 ? std::string(reinterpret_cast<const char*>(data + 1), size - 1)
                                 : FrameRunBody(data + 1, size - 1);
    RunRecord run;
    run.seed = 77;
    const RunRefusal refusal = DecodeRun(text, run);
    if (refusal != RunRefusal::Ok) {
        RunRecord untouched;
        untouched.seed = 77;
        Check(run == untouched, "a refused run changed the record");
        return 0;
    }
    Check(!run.keys.empty() && run.keys.front().tick == 0, "the first key is at tick 0");
    for (std::size_t k = 1; k < run.keys.size(); ++k)
        Check(run.keys[k].tick > run.keys[k - 1].tick, "one key a tick at most");
    Check(run.endTick >= run.keys.back().tick, "the end is at or after the last key");
    Check(run.best.size() <= 255, "the best line is at most 255 characters");
    // The accepted text is the encoder's own, but for space around it.
    std::string_view trimmed = text;
    while (!trimmed.empty() && IsSpace(trimmed.front()))
        trimmed.remove_prefix(1);
    while (!trimmed.empty() && IsSpace(trimmed.back()))
        trimmed.remove_suffix(1);
    Check(EncodeRun(run) == trimmed, "an accepted run encodes back to its text");
    return 0;
}
