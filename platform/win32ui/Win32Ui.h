#pragma once
// What the Win32 implementation of the window's components shares, private to the
// library: the Win32 headers, UTF-8 and UTF-16 at the system's boundary, and pixels
// scaled from 96 DPI to a window's DPI.

#ifndef _WIN32
#error "win32ui is for the Windows build only"
#endif

#include "win32/Win32.h"

#include <commctrl.h>
#include <windowsx.h>

#include <string>
#include <string_view>

namespace plavun::win32ui {

// The UTF-16 form of UTF-8 text; a byte that is not UTF-8 becomes U+FFFD.
std::wstring Wide(std::string_view utf8);
// The UTF-8 form of UTF-16 text; an unpaired surrogate becomes U+FFFD.
std::string Utf8(std::wstring_view wide);

// A window's text, and the text of a dialog's item.
std::wstring WindowText(HWND window);
std::wstring ItemText(HWND dialog, int item);

// A length in pixels at 96 DPI, at `dpi`.
inline int Scaled(int pixels, UINT dpi) {
    return MulDiv(pixels, static_cast<int>(dpi), 96);
}

// The DPI a window is shown at (the DPI of its monitor, the process being aware of each
// monitor's DPI); the system's DPI where Windows cannot tell (before Windows 10).
UINT DpiOfWindow(HWND window);
// The DPI of the monitor that holds a point of the screen.
UINT DpiAtPoint(POINT point);
// AdjustWindowRectEx for a DPI.
void AdjustForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi);
// The work area of the monitor that holds the rectangle (most of it) or the point.
RECT WorkAreaOf(const RECT& rect);

// The module the program runs from.
HINSTANCE Instance();

} // namespace plavun::win32ui
