// The recorder: one run in memory, noted as the game takes its seed, settings
// and keys, or followed key by key in a replay. A tick costs one increment;
// a key a push onto the run's list.
#include "platform/replay_record.h"

#include <cstddef>

#include "platform/backend.h"
#include "platform/run_code.h"

namespace {

struct RecorderState {
    RunMode mode = RunMode::Record;
    RunRecord given;          // the header (Daily) or whole run (Play) given
    RunRecord run;            // the game in progress, as recorded or played
    uint32_t tick = 0;        // ticks since the game's first key
    std::size_t nextKey = 0;  // in a replay, the played run's next key
    bool ended = false;
    bool stopped = false;  // the viewer left a replay before its end
};

RecorderState gRun;

}  // namespace

void SetRunMode(RunMode mode, const RunRecord& run) {
    gRun = RecorderState{};
    gRun.mode = mode;
    gRun.given = run;
}

RunMode CurrentRunMode() {
    return gRun.mode;
}

bool RunPlaying() {
    return gRun.mode == RunMode::Play;
}

uint32_t RunSeed(uint32_t clockSeed) {
    if (gRun.mode == RunMode::Record) {
        gRun.run = RunRecord{};
        gRun.run.seed = clockSeed;
    } else {
        gRun.run = gRun.given;
        gRun.run.keys.clear();
    }
    gRun.tick = 0;
    gRun.nextKey = 0;
    gRun.ended = false;
    return gRun.run.seed;
}

void RunSettings(uint8_t& labyrinth, uint8_t& speed) {
    if (gRun.mode == RunMode::Record) {
        gRun.run.labyrinth = labyrinth;
        gRun.run.speed = speed;
    } else {
        labyrinth = gRun.given.labyrinth;
        speed = gRun.given.speed;
    }
}

void RunLabyrinth(const uint8_t* record) {
    gRun.run.labyrinthHash = Fnv1a32(record, kRunLabyrinthBytes);
}

void RunShownBest(std::string& best) {
    if (gRun.mode == RunMode::Record) {
        gRun.run.best = best;
    } else {
        best = gRun.given.best;
    }
}

void RunShownSpeed(uint8_t& speed) {
    if (gRun.mode != RunMode::Record) speed = gRun.given.speed;
}

void RunTick() {
    ++gRun.tick;
}

void RecordKey(uint8_t code) {
    gRun.run.keys.push_back(RunKey{gRun.tick, code});
}

bool PlayedKeyDue() {
    return gRun.nextKey < gRun.given.keys.size() && gRun.given.keys[gRun.nextKey].tick == gRun.tick;
}

uint8_t TakePlayedKey() {
    const uint8_t code = gRun.given.keys[gRun.nextKey++].code;
    gRun.run.keys.push_back(RunKey{gRun.tick, code});
    return code;
}

bool PlayedPastEnd() {
    return gRun.tick > gRun.given.endTick;
}

void StopPlaying() {
    gRun.stopped = true;
}

bool PlayStopped() {
    return gRun.stopped;
}

void RunEnded(uint16_t score) {
    gRun.run.endTick = gRun.tick;
    gRun.run.score = score;
    gRun.ended = true;
}

const RunRecord& CurrentRun() {
    return gRun.run;
}

bool PlayedAsRecorded() {
    return gRun.ended && gRun.run == gRun.given;
}

void KeepRun() {
    if (gRun.mode != RunMode::Play && gRun.ended) BackendKeepRun(EncodeRun(gRun.run));
}
