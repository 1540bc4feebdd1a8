#include "menu.h"

#include "canvas.h"
#include "font.h"
#include "remote.h"
#include "screen.h"

namespace tkboot {

namespace {

constexpr int kRows = 6;
constexpr int kTextHeight = 68;
constexpr uint8_t kMenuText = 4, kHighlightBar = 5, kHighlightEdge = 3, kHighlightText = 2;
constexpr uint8_t kScrollBar = 128;

int rowY(int k) { return 50 + 80 * k; }

// The 25 x 51 arrow: row r has min(r, 50 - r) pixels of colour 3 at its left, then colour 5.
struct Arrow {
    uint8_t pixels[51 * 25];
    Arrow()
    {
        for (int r = 0; r < 51; ++r) {
            int edge = r < 50 - r ? r : 50 - r;
            for (int c = 0; c < 25; ++c)
                pixels[r * 25 + c] = c < edge ? kHighlightEdge : kHighlightBar;
        }
    }
};

class MenuPainter {
public:
    MenuPainter(const Canvas& c, const EntryTable& e) : c_(c), e_(e) {}

    void text(int row, int entry, bool highlighted) const
    {
        drawText(c_, 175, rowY(row) + 1, kTextHeight, e_.text[entry], highlighted ? kHighlightText : kMenuText);
    }
    void highlight(int row) const
    {
        static const Arrow arrow;
        fillBox(c_, 135, rowY(row) - 2, 480, 65, kHighlightBar);
        fillBox(c_, 135, rowY(row) - 4, 480, 2, kHighlightEdge);
        fillBox(c_, 135, rowY(row) + 63, 480, 2, kHighlightEdge);
        copyPicture(c_, 135, rowY(row) + 4, 25, 51, arrow.pixels);
    }
    // The 73 rows from 4 above rowY take in both the highlight, which ends 64 below it, and the
    // text, which ends 68 below it.
    void removeHighlight(int row) const { fillBox(c_, 135, rowY(row) - 4, 480, 73, 0); }
    // Pixels per entry, rounded down: ten entries give 45, so the thumb is 270 high and at top = 4
    // ends at row 503, inside the track.
    int step() const { return 452 / (e_.last + 1); }
    void thumb(int top) const
    {
        if (e_.last > 5)
            fillBox(c_, 654, 54 + top * step(), 12, 6 * step(), kScrollBar);
    }
    // The whole list anew after a scroll, highlight in `row`.
    void page(const MenuState& s, bool down) const
    {
        // After a scroll up the highlight is still in row 0, and its part above 50 is simply
        // painted over.
        fillBox(c_, 135, down ? 0 : 50, 480, 520, 0);
        highlight(s.row);
        // Scrolling needs more than six entries and keeps top + 5 within last, so six rows can be
        // drawn without a check.
        for (int k = 0; k < kRows; ++k)
            text(k, s.top + k, k == s.row);
        fillBox(c_, 654, 54, 12, 452, 0);
        thumb(s.top);
    }

private:
    const Canvas& c_;
    const EntryTable& e_;
};

}  // namespace

// An entry past the first six starts in the bottom row: preselected 8 gives top 3 and row 5.
MenuState initialMenuState(int last, int preselected)
{
    MenuState s;
    s.row = preselected;
    if (preselected > 5) {
        s.top = preselected - 5;
        s.row = 5;
    }
    (void)last;
    return s;
}

// With last 8, top 0 and row 5, a step gives top 1 and row 5 and returns true; on the last entry
// nothing changes.
bool menuDown(MenuState& s, int last)
{
    if (s.top + s.row >= last)
        return false;
    if (++s.row < kRows)
        return false;
    s.row = kRows - 1;
    ++s.top;
    return true;
}

bool menuUp(MenuState& s)
{
    if (s.row > 0) {
        --s.row;
        return false;
    }
    if (s.top == 0)
        return false;
    --s.top;
    return true;
}

void drawMissingGoScreen(const Canvas& c)
{
    fillBox(c, 0, 0, 720, 576, kHighlightEdge);
    drawText(c, 80, 240, 72, "No GO file found !", kHighlightText);
    drawText(c, 80, 340, 72, "Please reinstall Tunerkeeper Ovix !!", kHighlightText);
    drawText(c, 80, 440, 72, "Starting flash image....", kHighlightText);
}

void drawIncompleteImageScreen(const Canvas& c, const char* name)
{
    fillBox(c, 0, 0, 720, 576, kHighlightEdge);
    drawText(c, 80, 200, 72, "Image incomplete !", kHighlightText);
    drawText(c, 80, 320, 48, name, kHighlightText);
    drawText(c, 80, 440, 72, "Starting flash image....", kHighlightText);
}

MenuChoice bootMenu(Screen& screen, Remote& remote, const EntryTable& entries)
{
    screen.setColour(kMenuText, 40, 50, 240);
    screen.setColour(kHighlightBar, 40, 90, 40);
    // These greys also supply the scroll bar's colour 128. The colours are all set first and then
    // loaded with one call.
    for (unsigned i = 16; i < 256; ++i)
        screen.setColour(i, static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i));
    screen.loadPalette();
    const Canvas& c = screen.canvas();
    MenuPainter paint(c, entries);
    drawPictureDoubled(c, 50, 30, kBannerWidth, kBannerHeight, kBanner);

    const int last = entries.last;
    MenuState s = initialMenuState(last, entries.preselected);
    const int shown = last < 5 ? last : 5;
    for (int k = 0; k <= shown; ++k)
        paint.text(k, s.top + k, false);
    paint.highlight(s.row);
    paint.text(s.row, s.top + s.row, true);
    frameBox(c, 650, 50, 20, 460, kScrollBar);
    paint.thumb(s.top);

    int previous = s.row;
    for (;;) {
        if (s.row != previous) {
            paint.removeHighlight(previous);
            // top has not changed on this path, so it still leads to the entry that stood in the
            // previous row.
            paint.text(previous, s.top + previous, false);
            paint.highlight(s.row);
            paint.text(s.row, s.top + s.row, true);
            previous = s.row;
        }
        // A key that does not choose starts a new full wait; a timeout takes the highlighted entry
        // just as OK does.
        uint8_t key = remote.waitKey(600, 0);
        if (key == kKeyTimeout || key == kKeyOk || key == kKeyNoLogo)
            return MenuChoice{s.top + s.row, key == kKeyNoLogo};
        if (key == kKeyDown && menuDown(s, last)) {
            paint.page(s, true);
            previous = s.row;
        } else if (key == kKeyUp && menuUp(s)) {
            paint.page(s, false);
            previous = s.row;
        }
    }
}

}  // namespace tkboot
