#pragma once
// Names painted as they are stored, whatever their script: the display form of a name
// holds no character that steers the text's direction, but letters of right-to-left
// scripts would still reorder a path around them. Private to the library.

#include "win32ui/Win32Ui.h"

#include <usp10.h>

#include <string>
#include <string_view>
#include <vector>

namespace plavun::win32ui {

// One line laid out with Uniscribe in the device context's font (and fallback fonts for
// what it lacks), every character in stored order from left to right.
class LeftToRightLine {
public:
    LeftToRightLine(HDC dc, std::wstring_view text);
    ~LeftToRightLine();
    LeftToRightLine(const LeftToRightLine&) = delete;
    LeftToRightLine& operator=(const LeftToRightLine&) = delete;

    int Width() const;
    // The left edge of each UTF-16 unit, in pixels from the line's start.
    std::vector<int> Positions() const;
    void Draw(int x, int y, const RECT& clip) const;

private:
    SCRIPT_STRING_ANALYSIS analysis_ = nullptr;
    int length_ = 0;
};

// `text` as it fits `width` pixels: whole, or its first and last letters around "…", as
// many as fit, the first half one letter longer when they are odd.
std::wstring ElideMiddle(HDC dc, const std::wstring& text, int width);

// Text for a control the system paints (a message box, a static): each line that holds a
// letter of a right-to-left script inside a LEFT-TO-RIGHT OVERRIDE; other lines as they are.
std::wstring LeftToRightWhereNeeded(std::wstring_view text);

} // namespace plavun::win32ui
