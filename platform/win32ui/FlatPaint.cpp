// Painting shared by the Raize Components controls on Windows.

#include "win32ui/FlatPaint.h"

namespace plavun::win32ui {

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
    OffsetRect(&rect, -rect.left, -rect.top);
    DrawFlatFrame(dc, rect, GetSysColor(COLOR_BTNSHADOW));
    ReleaseDC(window, dc);
}

bool ShowsAccessKeys(HWND window) {
    return (SendMessageW(window, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) == 0;
}

bool ShowsFocusRectangles(HWND window) {
    return (SendMessageW(window, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0;
}

void DrawFolderGlyph(HDC dc, int left, int top, int scale) {
    // A closed folder in the 16 standard colours: black outline, yellow face with a
    // white highlight, olive shade.
    static const char* const rows[16] = {
        "................", //
        "................", //
        "..kkkkk.........", //
        ".kwyyyyk........", //
        ".kyyyyyykkkkkkk.", //
        ".kwwwwwwwwwwwwk.", //
        ".kwyyyyyyyyyyok.", //
        ".kwyyyyyyyyyyok.", //
        ".kwyyyyyyyyyyok.", //
        ".kwyyyyyyyyyyok.", //
        ".kwyyyyyyyyyyok.", //
        ".kwyyyyyyyyyyok.", //
        ".kooooooooooook.", //
        ".kkkkkkkkkkkkkk.", //
        "................", //
        "................", //
    };
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            COLORREF colour = 0;
            switch (rows[y][x]) {
            case 'k':
                colour = RGB(0x00, 0x00, 0x00);
                break;
            case 'w':
                colour = RGB(0xff, 0xff, 0xff);
                break;
            case 'y':
                colour = RGB(0xff, 0xff, 0x00);
                break;
            case 'o':
                colour = RGB(0x80, 0x80, 0x00);
                break;
            default:
                continue;
            }
            const RECT pixel{left + x * scale, top + y * scale, left + (x + 1) * scale,
                             top + (y + 1) * scale};
            SetBkColor(dc, colour);
            ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &pixel, nullptr, 0, nullptr);
        }
    }
}

} // namespace plavun::win32ui
