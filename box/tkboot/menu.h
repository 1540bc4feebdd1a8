// The boot menu: six rows of entries with a highlight bar moved by the remote control,
// a scroll bar, and a time-out of about six seconds without a key.
#pragma once

#include "entries.h"

namespace tkboot {

class Remote;
class Screen;

struct MenuChoice {
    int entry = 0;
    bool withoutLogo = false;  // ended by the boot-without-logo key
};

// The menu's rows and scroll position; `row` the highlighted row, entry top + row.
struct MenuState {
    int top = 0;
    int row = 0;
};

// Where the menu starts for L = `last` and preselected entry `preselected`.
MenuState initialMenuState(int last, int preselected);
// Moves the highlight one entry down or up; true when the list scrolled.
bool menuDown(MenuState& s, int last);
bool menuUp(MenuState& s);

struct Canvas;
// The screen shown when the start script is missing: three lines on red.
void drawMissingGoScreen(const Canvas& c);
// The screen shown when the chosen image folder lacks what its start needs: the same red,
// the image's name between the two lines.
void drawIncompleteImageScreen(const Canvas& c, const char* name);

// Runs on a screen that is set up; leaves it set up.
MenuChoice bootMenu(Screen& screen, Remote& remote, const EntryTable& entries);

}  // namespace tkboot
