// The settings screen: the stored pair shown in magenta beside its menu, a
// digit key to change the chosen value, Esc to save both and leave.
#include "shell/settings.h"

#include <cstdint>
#include <string>

#include "game/rules.h"
#include "menu/menu.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/numtext.h"
#include "platform/runtime.h"
#include "shell/keys.h"
#include "shell/state.h"

namespace {

constexpr MenuItems SettingsItems = {MakeMenuItem("Labirint"), MakeMenuItem("Speed"),
                                     MakeMenuItem(""),         MakeMenuItem(""),
                                     MakeMenuItem(""),         MakeMenuItem("")};

constexpr int kValueColor = MAGENTA;
constexpr int kAwaitColor = RED;

// Where one setting's label, value and value blanking bar stand.
struct SettingRow {
    const char* label;
    int labelX, labelY;
    int valueX, valueY;
    int barX1, barY1, barX2, barY2;
    char lowest;  // the digit of the smallest value
    int values;   // how many digits from it are taken
};

constexpr SettingRow kLabyrinthRow{"Labirint", 30, 20, 120, 20, 118, 18, 150, 30, '1', kLabyrinths};
constexpr SettingRow kSpeedRow{"Speed", 30, 90, 120, 90, 118, 88, 150, 120, '0', kFastestLevel + 1};

// Marks the row's label as waiting, takes the first code that is one of its
// digits (any other code, the 0 of an extended key too, is passed over),
// shows the digit in place of the old value and returns its value.
uint8_t EditSetting(const SettingRow& row) {
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setcolor(kAwaitColor);
    outtextxy(row.labelX, row.labelY, row.label);
    do {
        Program.Key = ReadKey();
    } while (Program.Key < row.lowest || Program.Key >= row.lowest + row.values);
    setfillstyle(EMPTY_FILL, BLACK);
    bar(row.barX1, row.barY1, row.barX2, row.barY2);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setcolor(kValueColor);
    outtextxy(row.valueX, row.valueY, std::string(1, static_cast<char>(Program.Key)));
    return static_cast<uint8_t>(Program.Key - '0');
}

}  // namespace

void LoadSettings() {
    RecordFile file;
    file.OpenExisting(kSettingsFile, 1);
    file.Read(&Program.Labyrinth);
    file.Read(&Program.SpeedLevel);
    file.Close();
}

void SaveSettings() {
    const DirectoryLock lock;
    RecordFile file;
    file.CreateScratch(kSettingsScratchFile, kSettingsFile, 1);
    file.Write(&Program.Labyrinth);
    file.Write(&Program.SpeedLevel);
    file.Flush();
    ReplaceWrittenFile(kSettingsScratchFile, file.Id(), kSettingsFile, nullptr);
    file.Close();
}

void RunSettings() {
    FailurePlace place{"RunSettings"};
    cleardevice();
    LoadSettings();
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    setcolor(kValueColor);
    outtextxy(kLabyrinthRow.valueX, kLabyrinthRow.valueY, IntToText(Program.Labyrinth));
    outtextxy(kSpeedRow.valueX, kSpeedRow.valueY, IntToText(Program.SpeedLevel));

    do {
        // The menu is drawn again over the screen as it stands.
        switch (RunMenu(SettingsItems, 20, 20, 7, 1)) {
            case 0:
                Program.Labyrinth = EditSetting(kLabyrinthRow);
                break;
            case 1:
                Program.SpeedLevel = EditSetting(kSpeedRow);
                break;
            case 2:
                return;
            default:
                break;
        }
        // Any key but Esc goes back to the menu; Esc saves and leaves.
    } while (ReadKeyCode() != kKeyEsc);
    SaveSettings();
}
