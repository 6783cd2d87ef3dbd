// Every place outside the game that a change of kLabyrinths (game/rules.h)
// touches: the texts that tell players which labyrinths there are, the page
// test's labyrinth that Settings does not offer, and the page's list of the
// help pages that builds have shipped. Each failure is one line naming the
// file and what to write there.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/rules.h"

namespace {

const std::string kSource = SNAKE_SOURCE_DIR;

// The whole of file `name` under the source tree; empty when it is missing.
std::string Source(const std::string& name) {
    std::ifstream in(kSource + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text with each run of white space (line ends too) made one space, so
// that a phrase reads the same however its file wraps it.
std::string OneLine(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        if (!space) {
            out += c;
        } else if (!out.empty() && out.back() != ' ') {
            out += ' ';
        }
    }
    return out;
}

// How a text names the digits that Settings takes: "1", "1 or 2", "1 to 5".
std::string Choice(int count) {
    if (count == 1) return "1";
    if (count == 2) return "1 or 2";
    return "1 to " + std::to_string(count);
}

// How a text counts the labyrinths: "one" to "nine".
std::string Word(int count) {
    static const std::array<const char*, 10> kWords = {"none", "one", "two",   "three", "four",
                                                       "five", "six", "seven", "eight", "nine"};
    return kWords.at(static_cast<std::size_t>(count));
}

// A text for players that counts the labyrinths: its file, the phrase (its
// one group is the count), and the count it must say.
struct PlayerText {
    const char* file;
    std::string phrase;
    std::string want;
};

TEST(LabyrinthPlacesTest, EachTextForPlayersCountsTheLabyrinthsOfTheSettingsScreen) {
    const std::string digits = "([0-9](?: (?:or|to) [0-9])?)";
    const std::vector<PlayerText> texts = {
        {"README.md", "\"Labirint\" \\(" + std::string(digits) + "\\)", Choice(kLabyrinths)},
        {"install/wriggle.6.in", "the labyrinth, " + digits + ", and the speed",
         Choice(kLabyrinths)},
        {"data/help.txt", digits + " the labyrinth to play", Choice(kLabyrinths)},
        {"src/platform/web/help.txt", "then " + digits + " is the labyrinth", Choice(kLabyrinths)},
        {"install/package.cmake", "offers ([a-z]+) labyrinths? and", Word(kLabyrinths)},
        {"install/wriggle.metainfo.xml.in", "offers ([a-z]+) labyrinths? and", Word(kLabyrinths)},
    };
    for (const PlayerText& text : texts) {
        const std::string body = OneLine(Source(text.file));
        const std::regex phrase(text.phrase);
        int found = 0;
        for (auto it = std::sregex_iterator(body.begin(), body.end(), phrase);
             it != std::sregex_iterator(); ++it) {
            ++found;
            if ((*it)[1] != text.want) {
                ADD_FAILURE() << text.file << " tells players \"" << (*it)[1]
                              << "\" (in: " << it->str()
                              << "), but the settings screen offers labyrinths "
                              << Choice(kLabyrinths)
                              << " (kLabyrinths in src/game/rules.h): write \"" << text.want
                              << "\" there";
            }
        }
        if (found == 0) {
            ADD_FAILURE() << text.file
                          << " no longer tells players how many labyrinths there are (no \""
                          << text.phrase << "\"): write \"" << text.want
                          << "\" there, or mend its row in tests/labyrinth_places_test.cpp";
        }
    }
}

TEST(LabyrinthPlacesTest, ThePageTestTakesTheLabyrinthSettingsDoesNotOfferFromTheBuild) {
    const std::string test = Source("tests/web/app_test.mjs");
    ASSERT_FALSE(test.empty()) << "tests/web/app_test.mjs is missing";
    const std::regex held("names labyrinth ([1-9])");
    for (auto it = std::sregex_iterator(test.begin(), test.end(), held);
         it != std::sregex_iterator(); ++it) {
        ADD_FAILURE() << "tests/web/app_test.mjs holds labyrinth " << (*it)[1]
                      << " by hand as one the page refuses, which a new labyrinth makes one that "
                         "the settings screen offers (now "
                      << Choice(kLabyrinths)
                      << ", kLabyrinths in src/game/rules.h): take it from data/labirint.dat, "
                         "which the page is built with";
    }
}

// What `command` writes to its standard output, and whether it succeeded.
std::pair<bool, std::string> Output(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return {false, ""};
    std::string out;
    std::array<char, 4096> block{};
    std::size_t got = 0;
    while ((got = std::fread(block.data(), 1, block.size(), pipe.get())) > 0)
        out.append(block.data(), got);
    return {pclose(pipe.release()) == 0, out};
}

// The page's hash of a help page (snakeHash in page_files.js): 32-bit FNV-1a.
uint32_t PageHash(const std::string& bytes) {
    uint32_t hash = 0x811c9dc5;
    for (const char b : bytes)
        hash = (hash ^ static_cast<unsigned char>(b)) * 0x01000193;
    return hash;
}

// A help page's length and hash as page_files.js writes them: "[2430, 0x36509738]".
std::string Pair(std::size_t length, uint32_t hash) {
    std::array<char, 40> text{};
    std::snprintf(text.data(), text.size(), "[%zu, 0x%08x]", length, hash);
    return text.data();
}

TEST(LabyrinthPlacesTest, EveryHelpPageOfTheMainLineIsKnownToThePage) {
    // A help page in the main line of the history (a branch's drafts never
    // shipped) that is not the one shipped now must be in kShippedHelps:
    // the page then replaces it, in a player's folder, by the new one. Each
    // missing pair is named once, at the newest commit that has it.
    const std::string git = "git -C '" + kSource + "' ";
    const auto [checkout, commits] = Output(git +
                                            "log --first-parent --format=%H -- data/help.txt "
                                            "src/platform/web/help.txt 2>/dev/null");
    if (!checkout)
        GTEST_SKIP() << kSource << " is not a git checkout: its help pages' history is unknown";
    const std::string list = Source("src/platform/web/page_files.js");
    std::smatch listed;
    ASSERT_TRUE(
        std::regex_search(list, listed, std::regex("export const kShippedHelps = \\[([^;]*)\\];")))
        << "src/platform/web/page_files.js has no kShippedHelps list";
    std::set<std::string> known;
    const std::string pairs = listed[1];
    const std::regex pair("\\[([0-9]+), 0x([0-9a-fA-F]+)\\]");
    for (auto it = std::sregex_iterator(pairs.begin(), pairs.end(), pair);
         it != std::sregex_iterator(); ++it)
        known.insert(
            Pair(std::stoul((*it)[1]), static_cast<uint32_t>(std::stoul((*it)[2], nullptr, 16))));
    const std::array<std::string, 2> files = {"data/help.txt", "src/platform/web/help.txt"};
    const std::array<std::string, 2> now = {Source(files[0]), Source(files[1])};
    std::istringstream lines(commits);
    std::string commit;
    while (std::getline(lines, commit)) {
        for (const std::string& file : files) {
            const auto [held, bytes] = Output(git + "show " + commit + ":" + file + " 2>/dev/null");
            if (!held || bytes == now[0] || bytes == now[1]) continue;
            const std::string written = Pair(bytes.size(), PageHash(bytes));
            if (known.insert(written).second) {
                ADD_FAILURE() << "a player whose browser holds the help page that an older build "
                                 "shipped goes on seeing it: add "
                              << written << " (" << file << " of " << commit.substr(0, 7)
                              << ") to kShippedHelps in src/platform/web/page_files.js";
            }
        }
    }
}

}  // namespace
