// Painting shared by the Raize Components controls on Windows.

#include "win32ui/FlatPaint.h"

#include "core/FolderGlyph.h"

#include <cstddef>
#include <optional>

namespace plavun::win32ui {

// Draws the small pieces of flat look the controls share, straight onto a device context or window
// with no state kept between calls. The frame function is the base: the border painter calls it
// with a window DC, and it draws nothing for an empty or inverted rectangle. The cue queries ask
// the window itself at each call.
void DrawFlatFrame(HDC dc, const RECT& rect, COLORREF colour) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) {
        return;
    }
    const HBRUSH brush = CreateSolidBrush(colour);
    FrameRect(dc, &rect, brush);
    DeleteObject(brush);
}

void PaintFlatBorder(HWND window) {
    const HDC dc = GetWindowDC(window);
    RECT rect{};
    GetWindowRect(window, &rect);
    // A window DC has its origin at the window's own corner, so a window at 300,200 on the screen
    // has its frame drawn from 0,0.
    OffsetRect(&rect, -rect.left, -rect.top);
    DrawFlatFrame(dc, rect, GetSysColor(COLOR_BTNSHADOW));
    ReleaseDC(window, dc);
}

bool ShowsAccessKeys(HWND window) {
    // The answer's bits say what is hidden, so a clear bit means shown.
    return (SendMessageW(window, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) == 0;
}

bool ShowsFocusRectangles(HWND window) {
    return (SendMessageW(window, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0;
}

void DrawFolderGlyph(HDC dc, int left, int top, int scale) {
    for (int y = 0; y < glyphs::kFolderSize; ++y) {
        for (int x = 0; x < glyphs::kFolderSize; ++x) {
            const std::optional<glyphs::Rgb> colour = glyphs::FolderColour(
                glyphs::kFolderRows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
            if (!colour) {
                continue;
            }
            const RECT pixel{left + x * scale, top + y * scale, left + (x + 1) * scale,
                             top + (y + 1) * scale};
            SetBkColor(dc, RGB(colour->Red, colour->Green, colour->Blue));
            // With ETO_OPAQUE and no text this only fills the rectangle with the background
            // colour, which spares a brush for each pixel. The DC keeps the last colour set.
            ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &pixel, nullptr, 0, nullptr);
        }
    }
}

} // namespace plavun::win32ui
