// Raize Components' TRzGroupBox on Windows: a container window that paints its flat frame
// and caption.

#include "win32ui/RzControls.h"

#include "win32ui/FlatPaint.h"
#include "win32ui/Win32Ui.h"

#include <algorithm>

using plavun::win32ui::Message;
using plavun::win32ui::Rect;

namespace {

// Paints a container from a window class of its own: the class is registered once with the default
// window procedure, the constructor creates the window from it, and WndProc does the drawing.
// CaptionRect and FrameRect work out the geometry afresh from the window's present text, font and
// size, so painting uses the same rectangles that callers get. The frame goes down first and the
// caption is then laid over its top line.
constexpr const wchar_t* kGroupBoxClass = L"TRzGroupBox";
// The caption starts this far from the left edge, as classic group boxes place it.
constexpr int kCaptionLeft = 8;

void RegisterGroupBoxClass() {
    // The initialiser of the static runs on the first call only, so later group boxes reuse the
    // class; registering the same name again in one module would fail.
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = plavun::win32ui::Instance();
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        windowClass.lpszClassName = kGroupBoxClass;
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

int FontHeight(HWND window, HDC dc) {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    // GetTextMetricsW measures whatever font the context holds, so the window's font goes in first
    // and the old one is put back before the caller releases the context.
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    return metrics.tmHeight;
}

} // namespace

TRzGroupBox::TRzGroupBox(Control* parent, std::string name, std::string_view caption)
    : Control(parent, std::move(name)) {
    RegisterGroupBoxClass();
    KeepFont();
    // WS_EX_CONTROLPARENT lets Tab handling go into the children, and WS_CLIPCHILDREN keeps the
    // box's own painting off them.
    CreateHandle(kGroupBoxClass, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                 WS_EX_CONTROLPARENT, caption);
}

Rect TRzGroupBox::CaptionRect() const {
    const HWND window = static_cast<HWND>(Handle());
    const std::wstring text = plavun::win32ui::WindowText(window);
    if (text.empty()) {
        return {};
    }
    const HDC dc = GetDC(window);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
    RECT size{0, 0, 0, 0};
    // DT_CALCRECT only measures. An access-key prefix adds nothing to the width, just as when
    // WndProc draws the text.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &size,
              DT_CALCRECT | DT_SINGLELINE | DT_LEFT);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    RECT client{};
    GetClientRect(window, &client);
    const int left = Scale(kCaptionLeft);
    // Leaves the same margin on both sides: at 96 DPI a box 200 pixels wide has 200 - 16 = 184 for
    // the caption. A box narrower than its margins gives 0, and WndProc then draws no caption.
    const int room = std::max(0, static_cast<int>(client.right) - 2 * left);
    return {left, 0, std::min(static_cast<int>(size.right), room), metrics.tmHeight};
}

Rect TRzGroupBox::FrameRect() const {
    const HWND window = static_cast<HWND>(Handle());
    RECT client{};
    GetClientRect(window, &client);
    const HDC dc = GetDC(window);
    // Puts the top line near the middle of the caption: a font 13 pixels high gives 13 / 2 - 1 =
    // 5.
    const int top = std::max(0, FontHeight(window, dc) / 2 - 1);
    ReleaseDC(window, dc);
    return {0, top, client.right, std::max(0, static_cast<int>(client.bottom) - top)};
}

bool TRzGroupBox::WndProc(Message& message) {
    const HWND window = static_cast<HWND>(Handle());
    switch (message.Msg) {
    case WM_PAINT:
    case WM_PRINTCLIENT: {
        PAINTSTRUCT paint{};
        const HDC dc = message.Msg == WM_PAINT ? BeginPaint(window, &paint)
                                               : reinterpret_cast<HDC>(message.WParam);
        RECT client{};
        GetClientRect(window, &client);
        // BeginPaint has the background erased with the class brush; WM_PRINTCLIENT brings a
        // context in WParam without that, so it is filled here.
        if (message.Msg == WM_PRINTCLIENT) {
            FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        }
        const Rect frame = FrameRect();
        const RECT frameRect{frame.Left, frame.Top, frame.Left + frame.Width,
                             frame.Top + frame.Height};
        plavun::win32ui::DrawFlatFrame(dc, frameRect, GetSysColor(COLOR_BTNSHADOW));
        if (const Rect caption = CaptionRect(); caption.Width > 0) {
            RECT captionRect{caption.Left, caption.Top, caption.Left + caption.Width,
                             caption.Top + caption.Height};
            // Interrupts the frame line behind the caption, which would otherwise show through the
            // transparently drawn text.
            FillRect(dc, &captionRect, GetSysColorBrush(COLOR_BTNFACE));
            const HGDIOBJ old =
                SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(IsWindowEnabled(window) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
            const std::wstring text = plavun::win32ui::WindowText(window);
            UINT format = DT_SINGLELINE | DT_LEFT | DT_TOP | DT_END_ELLIPSIS;
            if (!plavun::win32ui::ShowsAccessKeys(window)) {
                format |= DT_HIDEPREFIX;
            }
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &captionRect, format);
            SelectObject(dc, old);
        }
        if (message.Msg == WM_PAINT) {
            EndPaint(window, &paint);
        }
        message.Result = 0;
        return true;
    }
    case WM_SETTEXT:
    case WM_UPDATEUISTATE:
        // The default handling goes first, so that the repaint finds the new text or access-key
        // state. The whole window is repainted because a shorter caption uncovers part of the
        // frame line.
        message.Result = DefaultHandler(message);
        InvalidateRect(window, nullptr, TRUE);
        return true;
    default:
        break;
    }
    return Control::WndProc(message);
}
