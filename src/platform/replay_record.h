// The record of the game in progress, and the played run in a replay: the
// game reports its seed, settings, labyrinth, status values, ticks and keys
// here as it takes them; a replay's game takes them from here instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/run_code.h"

// The name of the last run's file in the game's folder, and its scratch name.
constexpr const char* kLastRunFile = "last-run.txt";
constexpr const char* kLastRunScratchFile = "last-run.tmp";

// The bytes of the labyrinth record whose hash a run keeps.
constexpr std::size_t kRunLabyrinthBytes = 200;

// What the next game does with its record.
enum class RunMode {
    Record,  // an ordinary game, recorded (the default)
    Daily,   // a game of the day: seed, speed, labyrinth, day and best line given
    Play,    // a replay: everything from the run given, keys included
};

// Chooses the mode of the games that follow and the run they follow (its
// header for Daily, the whole run for Play). Called by the replay program
// before its game; the game itself never calls it.
void SetRunMode(RunMode mode, const RunRecord& run = RunRecord{});
RunMode CurrentRunMode();
// True in a replay: the game takes its keys from the played run.
bool RunPlaying();

// A new game begins: returns the seed it plays with (the clock's
// `clockSeed` when recording, else the given run's) and starts its record
// afresh. Called by Randomize.
uint32_t RunSeed(uint32_t clockSeed);
// The settings a game plays with, as read from the settings file: noted when
// recording, replaced by the given run's in a game of the day and a replay.
// Called by StartGame after LoadSettings.
void RunSettings(uint8_t& labyrinth, uint8_t& speed);
// The labyrinth's record (kRunLabyrinthBytes) as read: its hash is noted.
// Called by LoadLevel.
void RunLabyrinth(const uint8_t* record);
// The best line and the speed the status panel shows, as read from the
// files: the best line noted when recording, both replaced by the given run's
// in a game of the day and a replay. Called by SetupGame.
void RunShownBest(std::string& best);
void RunShownSpeed(uint8_t& speed);

// One tick's delay is over. Called by the game loop after each tick's Delay.
void RunTick();
// The game took `code` at this tick (the key read, or "p" for a look-away).
// Called by the game loop when recording; at most once a tick.
void RecordKey(uint8_t code);
// In a replay, true when the played run has a key at this tick.
bool PlayedKeyDue();
// In a replay, the played run's key at this tick (PlayedKeyDue was true).
uint8_t TakePlayedKey();
// In a replay, true once the game has gone past the tick the run ended at
// (the game ends there: it does not play as recorded).
bool PlayedPastEnd();
// In a replay, the viewer stopped watching (Esc): the game ends here. Called
// by the game loop.
void StopPlaying();
// True once the viewer stopped the replay since SetRunMode.
bool PlayStopped();
// The game ended with `score` at this tick. Called by the game loop as it
// returns.
void RunEnded(uint16_t score);

// The run of the game in progress or last played, as far as it went.
const RunRecord& CurrentRun();
// In a replay that ended, true when it ended at the run's end tick with its
// score, so the replay showed the game as it was played.
bool PlayedAsRecorded();
// After a recorded game (Game Over or Esc): hands the run's text to the
// backend, which keeps it where the player can send it. Called by StartGame.
void KeepRun();
