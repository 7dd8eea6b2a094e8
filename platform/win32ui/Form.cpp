// A top-level window of the program: placed, sized and given its font at its monitor's DPI.

#include "win32ui/Form.h"

#include "win32ui/Application.h"
#include "win32ui/BusyCursor.h"
#include "win32ui/Win32Ui.h"

#include <algorithm>

namespace plavun::win32ui {

namespace {

// Makes the top-level window and keeps its font, size and place in step with the DPI of its
// monitor. The constructor makes the window and a first font; Show then takes the real DPI,
// remakes the font, lays the controls out and sizes the frame. A DPI change goes the same way:
// dpi_ is set first, because the font and the scaling both read it, then the font, then the
// window. WndProc also remembers the focused control across activations and passes what it does
// not handle to Control.
constexpr const wchar_t* kFormClass = L"TForm";

void RegisterFormClass() {
    // The static's initialiser runs once however many forms are made; registering the same class
    // name again would fail.
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = Instance();
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        windowClass.lpszClassName = kFormClass;
        // The program's icon (resource 1), where the program has one.
        windowClass.hIcon = LoadIconW(Instance(), MAKEINTRESOURCEW(1));
        windowClass.hIconSm = static_cast<HICON>(
            LoadImageW(Instance(), MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                       GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

// The fixed form lacks the sizing border and the maximise box of WS_OVERLAPPEDWINDOW.
DWORD FormStyle(bool resizable) {
    return resizable ? WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN
                     : WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
}

// The start of a window of `length` that keeps it in [start, start + size) when it fits,
// else at `start`.
int FittedStart(int wanted, int length, int start, int size) {
    // Also keeps the clamp's bounds in order. In an area from 0 to 1000, a length of 300 wanted at
    // 900 starts at 700.
    if (length >= size) {
        return start;
    }
    return std::clamp(wanted, start, start + size - length);
}

} // namespace

// The class has to exist before the window is made. MakeFont finds no earlier font here, so it
// lays nothing out.
Form::Form(std::string name, bool resizable)
    : Control(nullptr, std::move(name)), resizable_(resizable) {
    RegisterFormClass();
    KeepFont();
    CreateHandle(kFormClass, FormStyle(resizable), WS_EX_CONTROLPARENT, "");
    MakeFont();
}

// Destroying the window in this body, not in Control's destructor, means WndProc is still Form's
// and OnDestroy still runs.
Form::~Form() {
    // The windows go first, and with them every use of the font.
    DestroyHandle();
    if (font_ != nullptr) {
        DeleteObject(static_cast<HFONT>(font_));
    }
}

void Form::SetClientSize(int width, int height) {
    // Only recorded here; PlaceWindow turns it into a window size in Show or at a DPI change.
    clientWidth_ = width;
    clientHeight_ = height;
}

void Form::SetPosition(int left, int top) {
    Rect bounds = DesignBounds();
    bounds.Left = left;
    bounds.Top = top;
    SetDesignBounds(bounds);
}

void Form::SetFont(std::string_view family, int points) {
    fontFamily_ = family;
    fontPoints_ = points;
    MakeFont();
}

void Form::MakeFont() {
    LOGFONTW font{};
    // The height in pixels at 96 DPI (8 points: 11 pixels), scaled as every other length.
    font.lfHeight = -Scaled(MulDiv(fontPoints_, 96, 72), dpi_);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = EASTEUROPE_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
    const std::wstring family = Wide(fontFamily_);
    // At most 31 characters are copied into the zeroed structure, so the name stays terminated.
    family.copy(font.lfFaceName, LF_FACESIZE - 1);
    HFONT made = CreateFontIndirectW(&font);
    // On failure the form keeps the font it had, and nothing is laid out again.
    if (made == nullptr) {
        return;
    }
    void* old = font_;
    font_ = made;
    // The controls still hold the old font, so it is deleted only after ApplyLayout has given them
    // the new one and OnDpiChanged has run.
    if (old != nullptr) {
        ApplyLayout();
        if (OnDpiChanged) {
            OnDpiChanged();
        }
        DeleteObject(static_cast<HFONT>(old));
    }
}

void Form::ChangeDpi(unsigned dpi) {
    dpi_ = dpi;
    MakeFont();
    PlaceWindow(true);
}

// Computes the outer size from the client size, then moves the window into the work area. With
// keepPosition it starts from the present corner, otherwise from the design position.
void Form::PlaceWindow(bool keepPosition) {
    const HWND window = static_cast<HWND>(Handle());
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    RECT frame{0, 0, Scale(clientWidth_), Scale(clientHeight_)};
    AdjustForDpi(frame, style, exStyle, dpi_);
    // The adjusted frame usually starts at negative coordinates, so the size is the difference of
    // its edges.
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT now{};
    GetWindowRect(window, &now);
    POINT corner{now.left, now.top};
    if (!keepPosition) {
        corner = {Scale(DesignBounds().Left), Scale(DesignBounds().Top)};
    }
    // Wholly on the work area of the monitor it would be on.
    const RECT wanted{corner.x, corner.y, corner.x + width, corner.y + height};
    const RECT area = WorkAreaOf(wanted);
    corner.x = FittedStart(corner.x, width, area.left, area.right - area.left);
    corner.y = FittedStart(corner.y, height, area.top, area.bottom - area.top);
    SetWindowPos(window, nullptr, corner.x, corner.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void* Form::FirstTabStop() const {
    return GetNextDlgTabItem(static_cast<HWND>(Handle()), nullptr, FALSE);
}

void Form::Show() {
    const HWND window = static_cast<HWND>(Handle());
    // The window was made where the description puts it: its DPI is that monitor's.
    dpi_ = DpiOfWindow(window);
    MakeFont();
    // MakeFont skips the layout when there was no earlier font or the new one could not be made;
    // this call lays the controls out in those cases too.
    ApplyLayout();
    PlaceWindow(false);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    SetForegroundWindow(window);
    if (HWND first = static_cast<HWND>(FirstTabStop()); first != nullptr) {
        ::SetFocus(first);
        lastFocus_ = first;
    }
}

void Form::Close() {
    if (Handle() != nullptr) {
        // Posted, so a control's handler can call Close and still finish before the window goes.
        PostMessageW(static_cast<HWND>(Handle()), WM_CLOSE, 0, 0);
    }
}

bool Form::WndProc(Message& message) {
    const HWND window = static_cast<HWND>(Handle());
    switch (message.Msg) {
    case WM_DPICHANGED: {
        dpi_ = LOWORD(message.WParam);
        MakeFont();
        const auto* suggested = reinterpret_cast<const RECT*>(message.LParam);
        // Only the suggested corner is used. The move comes first because PlaceWindow reads the
        // present corner to find the monitor, and computes the size itself.
        SetWindowPos(window, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
        PlaceWindow(true);
        message.Result = 0;
        return true;
    }
    case WM_ACTIVATE:
        // As a dialog box does: the focus goes back to the control that had it.
        if (LOWORD(message.WParam) == WA_INACTIVE) {
            // A focus outside this form is not recorded.
            if (HWND focus = GetFocus(); focus != nullptr && IsChild(window, focus)) {
                lastFocus_ = focus;
            }
        } else if (!HIWORD(message.WParam)) {
            HWND focus = static_cast<HWND>(lastFocus_);
            // The remembered control may have been destroyed since, or its handle may now belong
            // to another window; the first tab stop then takes the focus.
            if (focus == nullptr || !IsWindow(focus) || !IsChild(window, focus)) {
                focus = static_cast<HWND>(FirstTabStop());
            }
            if (focus != nullptr) {
                ::SetFocus(focus);
            }
            // Left to the default procedure, the message would put the focus on the form itself.
            message.Result = 0;
            return true;
        }
        break;
    case WM_SETCURSOR:
        // Only over the client area, so the borders keep their sizing cursors.
        if (BusyCursor::Showing() && LOWORD(message.LParam) == HTCLIENT) {
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            message.Result = TRUE;
            return true;
        }
        break;
    case DM_GETDEFID:
        // No default button: Enter presses nothing.
        message.Result = 0;
        return true;
    case WM_DESTROY:
        // WM_DESTROY arrives while the child windows still exist; the base class gets the message
        // afterwards.
        if (OnDestroy) {
            OnDestroy();
        }
        break;
    default:
        break;
    }
    return Control::WndProc(message);
}

} // namespace plavun::win32ui
