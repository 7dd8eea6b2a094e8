#pragma once
// Painting shared by the Raize Components controls on Windows: the one-pixel flat frame
// in the button-shadow colour, keyboard cues, and the folder glyph. Private to the library.

#include "win32ui/Win32Ui.h"

namespace plavun::win32ui {

// A one-pixel outline along the inside edge of `rect`.
void DrawFlatFrame(HDC dc, const RECT& rect, COLORREF colour);
// The flat frame over a window's one-pixel border (WS_BORDER), after the window class
// has painted its non-client area.
void PaintFlatBorder(HWND window);
// Whether the window shows access-key underlines and focus rectangles now (Windows hides
// both until the keyboard is used).
bool ShowsAccessKeys(HWND window);
bool ShowsFocusRectangles(HWND window);
// The 16 x 16 folder glyph (16-colour picture), each of its pixels `scale` pixels square.
void DrawFolderGlyph(HDC dc, int left, int top, int scale);

} // namespace plavun::win32ui
