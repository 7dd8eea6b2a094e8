// The base of the Win32 window's controls: the window, its subclass procedure, and the
// parent's notifications handed to the child they concern.

#include "win32ui/Control.h"

#include "win32ui/Application.h"
#include "win32ui/Form.h"
#include "win32ui/Win32Ui.h"

#include <stdexcept>

namespace plavun::win32ui {

namespace {
// Removing the subclass takes the same procedure and ID that installed it.
constexpr UINT_PTR kSubclassId = 1;
// The window property that holds the Control's address; FromHandle gets from a window to its
// object through it.
constexpr const wchar_t* kControlProperty = L"Plavun.Control";
} // namespace

// The subclass procedure of every control's window.
struct ControlAccess {
    // WndProc sees a message first. When it returns true, Result is the answer; otherwise the
    // message goes on to the window class's own procedure.
    static LRESULT CALLBACK Procedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                      DWORD_PTR data) {
        auto* control = reinterpret_cast<Control*>(data);
        // The last message a window gets, also when Windows destroys it along with its parent.
        // Clearing handle_ here keeps DestroyHandle from destroying a window that is already gone.
        // WndProc doesn't see this message.
        if (msg == WM_NCDESTROY) {
            RemoveWindowSubclass(window, Procedure, kSubclassId);
            RemovePropW(window, kControlProperty);
            control->handle_ = nullptr;
            return DefSubclassProc(window, msg, wParam, lParam);
        }
        Message message{msg, wParam, lParam, 0};
        // An exception must not unwind through the Windows code that called this procedure, so it
        // is shown here and the message is answered with 0.
        try {
            if (control->WndProc(message)) {
                return message.Result;
            }
        } catch (...) {
            if (Application* application = Application::Instance()) {
                application->HandleException();
            }
            return 0;
        }
        return DefSubclassProc(window, msg, wParam, lParam);
    }

    // The control being made, while CreateWindowExW runs.
    static inline Control* creating = nullptr;

    // Finds the child that a message sent to its parent is about. The sender sits in a different
    // place for each message. The result is nullptr for other messages, for a WM_COMMAND from a
    // menu, whose lParam is 0, and for a window with no Control.
    static Control* Child(HWND parent, const Message& message) {
        HWND from = nullptr;
        switch (message.Msg) {
        case WM_COMMAND:
            from = reinterpret_cast<HWND>(message.LParam);
            break;
        case WM_NOTIFY:
            from = reinterpret_cast<const NMHDR*>(message.LParam)->hwndFrom;
            break;
        case WM_DRAWITEM:
            from = reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam)->hwndItem;
            break;
        case WM_MEASUREITEM: {
            // Also sent while the child's window is being made, before it can be found
            // by its handle.
            const auto* item = reinterpret_cast<const MEASUREITEMSTRUCT*>(message.LParam);
            if (Control* found =
                    Control::FromHandle(GetDlgItem(parent, static_cast<int>(item->CtlID)))) {
                return found;
            }
            // The child being created has no property on its window yet, so the lookup by ID can't
            // find it; CreateHandle has left its address here.
            return creating;
        }
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSTATIC:
            from = reinterpret_cast<HWND>(message.LParam);
            break;
        default:
            return nullptr;
        }
        return from != nullptr ? Control::FromHandle(from) : nullptr;
    }
};

// Makes only the object; the window comes with CreateHandle.
Control::Control(Control* parent, std::string name) : name_(std::move(name)), parent_(parent) {}

Control::~Control() {
    // The children's windows go with this one's; their objects go after it.
    DestroyHandle();
}

// DestroyWindow sends WM_NCDESTROY before it returns, and that clears handle_, so a second call
// does nothing.
void Control::DestroyHandle() {
    if (handle_ != nullptr) {
        DestroyWindow(static_cast<HWND>(handle_));
    }
}

// Climbs to the topmost control. The result is nullptr when that one isn't a Form, and callers
// such as Dpi and Font allow for it.
Form* Control::OwnerForm() const {
    const Control* control = this;
    while (control->parent_ != nullptr) {
        control = control->parent_;
    }
    return dynamic_cast<Form*>(const_cast<Control*>(control));
}

void Control::CreateHandle(const wchar_t* className, unsigned long style, unsigned long exStyle,
                           std::string_view caption) {
    // The parent's window has to be there first, since a window with the WS_CHILD style can't be
    // created without one.
    HWND parentWindow = parent_ != nullptr ? static_cast<HWND>(parent_->handle_) : nullptr;
    const Rect at = design_;
    // Every child has an ID of its own, as dialog items do.
    static int nextId = 1000;
    // For a child window the menu argument carries its ID, the one GetDlgItem looks for in
    // ControlAccess::Child.
    const HMENU id =
        parent_ != nullptr ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId++)) : nullptr;
    ControlAccess::creating = this;
    // A child's position is in design pixels and is scaled; a top-level window's is passed on as
    // it stands. The size is scaled for both.
    HWND window = CreateWindowExW(exStyle, className, Wide(caption).c_str(), style,
                                  parent_ != nullptr ? Scale(at.Left) : at.Left,
                                  parent_ != nullptr ? Scale(at.Top) : at.Top, Scale(at.Width),
                                  Scale(at.Height), parentWindow, id, Instance(), nullptr);
    // Cleared before the failure check, so that a throw doesn't leave it pointing at a control
    // whose window was never made.
    ControlAccess::creating = nullptr;
    if (window == nullptr) {
        throw std::runtime_error("CreateWindowExW failed: " + std::to_string(GetLastError()));
    }
    handle_ = window;
    // The property and the subclass are set once the window exists, so messages sent during
    // CreateWindowExW, WM_CREATE among them, don't reach this control's WndProc.
    SetPropW(window, kControlProperty, this);
    SetWindowSubclass(window, ControlAccess::Procedure, kSubclassId,
                      reinterpret_cast<DWORD_PTR>(this));
    if (void* font = Font(); font != nullptr) {
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
}

Control* Control::FromHandle(void* window) {
    if (window == nullptr) {
        return nullptr;
    }
    return static_cast<Control*>(GetPropW(static_cast<HWND>(window), kControlProperty));
}

bool Control::WndProc(Message& message) {
    // A control that keeps its font answers both font messages itself, as DefWindowProc stores no
    // font for a window. The low word of lParam says whether to redraw.
    if (keepsFont_ && message.Msg == WM_SETFONT) {
        font_ = reinterpret_cast<void*>(message.WParam);
        if (LOWORD(message.LParam)) {
            InvalidateRect(static_cast<HWND>(handle_), nullptr, TRUE);
        }
        message.Result = 0;
        return true;
    }
    if (keepsFont_ && message.Msg == WM_GETFONT) {
        message.Result = reinterpret_cast<std::intptr_t>(font_);
        return true;
    }
    // A message about a child goes to that child's Notified, and its answer decides whether the
    // parent's default handling still runs. The test against this keeps a control from being
    // notified as its own child.
    if (Control* child = ControlAccess::Child(static_cast<HWND>(handle_), message);
        child != nullptr && child != this) {
        return child->Notified(message);
    }
    return false;
}

bool Control::Notified(Message&) {
    return false;
}

// Goes past WndProc, so an override can get the default behaviour in the middle of its own work
// without being called again.
std::intptr_t Control::DefaultHandler(const Message& message) {
    return DefSubclassProc(static_cast<HWND>(handle_), message.Msg, message.WParam, message.LParam);
}

// The bounds are stored unscaled, so each later layout starts from the design values and rounding
// doesn't add up. Without a window they wait for CreateHandle; a top-level window isn't moved.
void Control::SetDesignBounds(const Rect& bounds) {
    design_ = bounds;
    if (handle_ != nullptr && parent_ != nullptr) {
        SetWindowPos(static_cast<HWND>(handle_), nullptr, Scale(bounds.Left), Scale(bounds.Top),
                     Scale(bounds.Width), Scale(bounds.Height), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Gives real pixels, not design ones: on the screen for a top-level window, in the parent's client
// area for a child. A child at 300,200 on the screen, in a parent whose client area starts at
// 280,150, is at 20,50. The RECT is mapped as two points, its opposite corners.
Rect Control::Bounds() const {
    RECT rect{};
    const HWND window = static_cast<HWND>(handle_);
    GetWindowRect(window, &rect);
    if (parent_ != nullptr) {
        MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    }
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

std::string Control::Caption() const {
    return Utf8(WindowText(static_cast<HWND>(handle_)));
}

void Control::SetCaption(std::string_view text) {
    SetWindowTextW(static_cast<HWND>(handle_), Wide(text).c_str());
}

// The context is kept by the window, not the object, so it can be set only after CreateHandle and
// goes when the window does.
int Control::HelpContext() const {
    return static_cast<int>(GetWindowContextHelpId(static_cast<HWND>(handle_)));
}

void Control::SetHelpContext(int context) {
    SetWindowContextHelpId(static_cast<HWND>(handle_), static_cast<DWORD>(context));
}

bool Control::Focused() const {
    return handle_ != nullptr && GetFocus() == static_cast<HWND>(handle_);
}

void Control::SetFocus() {
    ::SetFocus(static_cast<HWND>(handle_));
}

bool Control::Visible() const {
    // IsWindowVisible also needs the parents to be visible, so a control on a hidden parent gives
    // false. IsWindowEnabled, used below, looks at the window's own state only.
    return handle_ != nullptr && IsWindowVisible(static_cast<HWND>(handle_));
}

bool Control::Enabled() const {
    return handle_ != nullptr && IsWindowEnabled(static_cast<HWND>(handle_));
}

std::vector<void*> Control::HintWindows() const {
    return {handle_};
}

unsigned Control::Dpi() const {
    const Form* form = OwnerForm();
    // 96 is the Windows DPI for 100 % scaling, used while there is no form to ask.
    return form != nullptr ? form->FormDpi() : 96;
}

int Control::Scale(int pixels) const {
    return Scaled(pixels, Dpi());
}

void* Control::Font() const {
    const Form* form = OwnerForm();
    return form != nullptr ? form->FormFont() : nullptr;
}

// Places the control again from its design bounds with the form's present DPI and font, so it can
// run after either changes. DpiChanged comes last and finds the new size and font in place.
void Control::ApplyLayout() {
    if (handle_ != nullptr) {
        const HWND window = static_cast<HWND>(handle_);
        if (parent_ != nullptr) {
            SetWindowPos(window, nullptr, Scale(design_.Left), Scale(design_.Top),
                         Scale(design_.Width), Scale(design_.Height),
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), TRUE);
        DpiChanged();
    }
    // Parents are laid out before their children, and children are visited even when this control
    // has no window.
    for (const auto& child : children_) {
        child->ApplyLayout();
    }
}

} // namespace plavun::win32ui
