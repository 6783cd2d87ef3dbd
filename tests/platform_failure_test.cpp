// Tests of the failure path: the runtime error report with the failing
// procedure's name, its three digits and the exit status.
#include <functional>
#include <vector>

#include "platform/files.h"
#include "platform/runtime.h"
#include "test_support.h"

namespace {

void LoadLevel() {
    FailurePlace place{"LoadLevel"};
    RecordFile level;
    level.OpenExisting("labirint.dat", 200);
}

// A helper of a procedure has no place of its own: its failure names the
// procedure that called it.
void OpenTable() {
    TextFile table;
    table.OpenRead("high sco.txt");
}

void GameOver() {
    FailurePlace place{"GameOver"};
    OpenTable();
}

}  // namespace

TEST_F(HeadlessTest, FailureReportNamesTheInnermostPlace) {
    struct Case {
        const char* name;
        std::function<void()> body;
        const char* report;
    };
    const std::vector<Case> cases = {
        {"a procedure's own call", LoadLevel, "Runtime error 002 at LoadLevel.\n"},
        {"through a helper", GameOver, "Runtime error 002 at GameOver.\n"},
        {"nested procedures",
         [] {
             FailurePlace outer{"StartGame"};
             LoadLevel();
         },
         "Runtime error 002 at LoadLevel.\n"},
        {"after an inner procedure returned",
         [] {
             FailurePlace outer{"StartGame"};
             { FailurePlace inner{"SetupGame"}; }
             OpenTable();
         },
         "Runtime error 002 at StartGame.\n"},
        {"outside every procedure", OpenTable, "Runtime error 002 at MainLoop.\n"},
    };
    for (const Case& c : cases) {
        HeadlessReset();
        EXPECT_EQ(ExitStatusOf(c.body), 2) << c.name;
        EXPECT_EQ(HeadlessConsole(), c.report) << c.name;
        // The failure unwound every marker it passed.
        EXPECT_STREQ(CurrentFailurePlace(), kOutermostPlace) << c.name;
    }
}

TEST_F(HeadlessTest, FailureReportHasThreeDigitsAndTheStatus) {
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {{2, "Runtime error 002 at ShowHelp.\n"},
                          {101, "Runtime error 101 at ShowHelp.\n"},
                          {203, "Runtime error 203 at ShowHelp.\n"}};
    for (const Case& c : cases) {
        HeadlessReset();
        EXPECT_EQ(ExitStatusOf([&] {
                      FailurePlace place{"ShowHelp"};
                      RunError(c.code);
                  }),
                  c.code);
        EXPECT_EQ(HeadlessConsole(), c.text);
    }
}

TEST_F(HeadlessTest, EndProcessEndsWithTheStatusAndNoReport) {
    EXPECT_EQ(ExitStatusOf([] { EndProcess(0); }), 0);
    EXPECT_EQ(ExitStatusOf([] { EndProcess(7); }), 7);
    EXPECT_EQ(HeadlessConsole(), "");
}
