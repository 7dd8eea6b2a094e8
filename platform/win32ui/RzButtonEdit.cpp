// Raize Components' TRzButtonEdit on Windows: the system's edit control with a flat frame,
// holding the folder button as a child window of its own.

#include "win32ui/RzControls.h"

#include "translit/HostNames.h"
#include "win32ui/FlatPaint.h"
#include "win32ui/Win32Ui.h"

using plavun::win32ui::Message;

namespace {

// Makes an edit control and the small button inside it work as one field. The button is a child
// window of the edit, which keeps a right margin free for it and puts it back in place after a
// change of size or DPI; a click on the button and F2 in the edit both run OnAltBtnClick. Beside
// the displayed text the field keeps the host bytes it came from: SetHostText stores them,
// HostText prefers them, and a change made by the user drops them.
constexpr const wchar_t* kAltButtonClass = L"TRzAltButton";
// The gap between the frame and the button, at 96 DPI.
constexpr int kGap = 1;

void RegisterAltButtonClass() {
    // The static local runs the registration once, at the first button; registering the same class
    // name again would fail.
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = plavun::win32ui::Instance();
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kAltButtonClass;
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

} // namespace

// The alternate button: flat, raised while the mouse is over it, sunken while pressed;
// it never takes the focus.
class TRzButtonEdit::FolderButton final : public plavun::win32ui::Control {
public:
    FolderButton(Control* parent, TRzButtonEdit* field)
        : Control(parent, field->Name() + ".AltButton"), field_(field) {
        // The class has to exist before CreateHandle names it. The position 0,0 is provisional:
        // Place sets the real one.
        RegisterAltButtonClass();
        KeepFont();
        SetDesignBounds({0, 0, kAltButtonSize, kAltButtonSize});
        CreateHandle(kAltButtonClass, WS_CHILD | WS_VISIBLE, 0, "");
    }

    // At the right end inside the field's frame, centred from top to bottom.
    void Place() {
        const HWND window = static_cast<HWND>(Handle());
        RECT client{};
        GetClientRect(GetParent(window), &client);
        const int size = Scale(kAltButtonSize);
        // In a client area of 200 by 21 pixels, a button of 17 with a gap of 1 goes to x = 200 - 1
        // - 17 = 182 and y = (21 - 17) / 2 = 2.
        SetWindowPos(window, nullptr, client.right - Scale(kGap) - size, (client.bottom - size) / 2,
                     size, size, SWP_NOZORDER | SWP_NOACTIVATE);
    }

protected:
    void DpiChanged() override { Place(); }

    // Two flags drive the look: hot_ while the mouse is over the button, pressed_ from the press
    // until the capture ends. Each change invalidates the window, and WM_PAINT draws from the
    // flags alone.
    bool WndProc(Message& message) override {
        const HWND window = static_cast<HWND>(Handle());
        switch (message.Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            // The focus goes to the edit with its whole text selected, so pressing the button
            // leaves the keyboard in the field.
            const HWND edit = GetParent(window);
            ::SetFocus(edit);
            SendMessageW(edit, EM_SETSEL, 0, -1);
            // With the capture, a release outside the button is still reported here.
            SetCapture(window);
            pressed_ = true;
            InvalidateRect(window, nullptr, TRUE);
            message.Result = 0;
            return true;
        }
        case WM_MOUSEMOVE: {
            const bool over = Inside(message.LParam);
            // A request for WM_MOUSELEAVE is good for one leave, so it is made again whenever the
            // mouse was not over the button before.
            if (!hot_) {
                TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
                TrackMouseEvent(&track);
            }
            // While captured, moves outside arrive too and turn hot_ off, so a pressed button
            // rises when the mouse is dragged off it.
            if (over != hot_) {
                hot_ = over;
                InvalidateRect(window, nullptr, TRUE);
            }
            message.Result = 0;
            return true;
        }
        case WM_MOUSELEAVE:
            hot_ = false;
            InvalidateRect(window, nullptr, TRUE);
            message.Result = 0;
            return true;
        case WM_LBUTTONUP:
            // Without the capture the press did not begin here, or was broken off, and the release
            // is no click.
            if (GetCapture() == window) {
                const bool over = Inside(message.LParam);
                // Sends WM_CAPTURECHANGED before it returns, so pressed_ is off and the mouse is
                // free by the time the handler runs, even if that opens a dialog.
                ReleaseCapture();
                if (over && field_->OnAltBtnClick) {
                    field_->OnAltBtnClick();
                }
            }
            message.Result = 0;
            return true;
        // The one place that clears pressed_; it serves both a normal release and a capture taken
        // by another window.
        case WM_CAPTURECHANGED:
            pressed_ = false;
            InvalidateRect(window, nullptr, TRUE);
            message.Result = 0;
            return true;
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            const HDC dc = BeginPaint(window, &paint);
            RECT rect{};
            GetClientRect(window, &rect);
            FillRect(dc, &rect, GetSysColorBrush(COLOR_WINDOW));
            const bool down = pressed_ && hot_;
            if (down) {
                DrawEdge(dc, &rect, BDR_SUNKENOUTER, BF_RECT);
            } else if (hot_) {
                DrawEdge(dc, &rect, BDR_RAISEDINNER, BF_RECT);
            }
            // The glyph grows in whole steps: scale 1 at 96 and at 144 DPI, 2 at 192, and never
            // below 1.
            const int scale = std::max(1, static_cast<int>(Dpi()) / 96);
            const int glyph = 16 * scale;
            const int shift = down ? 1 : 0;
            plavun::win32ui::DrawFolderGlyph(dc, (rect.right - glyph) / 2 + shift,
                                             (rect.bottom - glyph) / 2 + shift, scale);
            EndPaint(window, &paint);
            message.Result = 0;
            return true;
        }
        default:
            return Control::WndProc(message);
        }
    }

private:
    // The coordinates are read as signed: under capture, a point left of or above the button is
    // negative. The right and bottom edges count as outside.
    bool Inside(std::intptr_t lParam) const {
        RECT rect{};
        GetClientRect(static_cast<HWND>(Handle()), &rect);
        const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        return PtInRect(&rect, point) != 0;
    }

    TRzButtonEdit* field_;
    bool pressed_ = false;
    bool hot_ = false;
};

TRzButtonEdit::TRzButtonEdit(Control* parent, std::string name) : Control(parent, std::move(name)) {
    CreateHandle(WC_EDITW,
                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_CLIPCHILDREN | ES_AUTOHSCROLL,
                 0, "");
    // button_ is null until here, while the edit's window already gets messages; hence the null
    // checks in DpiChanged and WM_SIZE.
    button_ = &Add<FolderButton>(this);
    DpiChanged();
}

TRzButtonEdit::~TRzButtonEdit() = default;

void* TRzButtonEdit::AltButton() const {
    return button_->Handle();
}

// Both windows, so that the field's hint shows over the button as well as over the text.
std::vector<void*> TRzButtonEdit::HintWindows() const {
    return {Handle(), button_->Handle()};
}

void TRzButtonEdit::SetHostText(const std::string& hostPath) {
    // A new caption can bring an EN_CHANGE; the flag tells Notified that it is not the user's
    // edit. The bytes are kept because the display form need not lead back to them.
    settingHostText_ = true;
    SetCaption(plavun::translit::DisplayUtf8(hostPath));
    settingHostText_ = false;
    hostBytes_ = hostPath;
    hasHostBytes_ = true;
}

// Once the user has changed the text, the caption is the answer, even if it is typed back as it
// was; only SetHostText brings bytes back.
std::string TRzButtonEdit::HostText() const {
    return hasHostBytes_ ? hostBytes_ : Caption();
}

void TRzButtonEdit::DpiChanged() {
    // The text keeps clear of the button.
    const int right = Scale(kAltButtonSize) + 2 * Scale(kGap);
    // The left margin goes in the low word, the right in the high word. With a button of 17 at 96
    // DPI, the right one is 17 + 2 * 1 = 19, a gap on each side.
    SendMessageW(static_cast<HWND>(Handle()), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                 MAKELPARAM(Scale(2), right));
    if (button_ != nullptr) {
        button_->Place();
    }
}

bool TRzButtonEdit::WndProc(Message& message) {
    switch (message.Msg) {
    case WM_KEYDOWN:
        // GetKeyState is negative while a key is down, so this is F2 without Shift, Ctrl or Alt. A
        // hidden or disabled button cannot be pressed by key either. The key is used up even when
        // there is no handler.
        if (message.WParam == VK_F2 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 &&
            GetKeyState(VK_MENU) >= 0 && IsWindowVisible(static_cast<HWND>(button_->Handle())) &&
            IsWindowEnabled(static_cast<HWND>(button_->Handle()))) {
            if (OnAltBtnClick) {
                OnAltBtnClick();
            }
            message.Result = 0;
            return true;
        }
        break;
    case WM_NCPAINT:
        // The system's border comes first, then the flat one over it.
        message.Result = DefaultHandler(message);
        plavun::win32ui::PaintFlatBorder(static_cast<HWND>(Handle()));
        return true;
    case WM_SIZE:
        message.Result = DefaultHandler(message);
        if (button_ != nullptr) {
            button_->Place();
        }
        return true;
    default:
        break;
    }
    return Control::WndProc(message);
}

bool TRzButtonEdit::Notified(Message& message) {
    if (message.Msg == WM_COMMAND && HIWORD(message.WParam) == EN_CHANGE && !settingHostText_) {
        hasHostBytes_ = false;
        hostBytes_.clear();
    }
    // False even for a change handled above: the field only takes note of it and does not claim
    // the message.
    return false;
}
