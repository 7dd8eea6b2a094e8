#pragma once
// The Win32 window's controls, as the VCL's windowed controls are: each one a window of
// the system with the bounds the form description gives it in pixels at 96 DPI, scaled to
// the DPI its form is shown at, with its caption, hint and help context. The notifications
// a parent window receives about a child (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM...) are
// handed to the child's own object, so that each control handles its own. An exception
// that escapes a message's handling goes to the application object's default box.
//
// The headers of this library name no Win32 type: a window is a void* here (an HWND),
// a message four integers, so that the form above them includes no system header.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plavun::win32ui {

struct Rect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const Rect&) const = default;
};

// A window message as the window procedure receives it; Result is what it returns.
struct Message {
    unsigned Msg = 0;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

class Form;
struct ControlAccess;

class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return name_; }
    Control* Parent() const { return parent_; }
    // The form the control sits on; for a form, itself.
    Form* OwnerForm() const;
    // The controls this one holds, in the order they were added: the tab order.
    const std::vector<std::unique_ptr<Control>>& Controls() const { return children_; }
    // The window (an HWND); nullptr once it is destroyed.
    void* Handle() const { return handle_; }

    // Makes a control of type T with this one as its parent (T's constructor takes the
    // parent first) and keeps it; it is destroyed with this one.
    template <typename T, typename... Args> T& Add(Args&&... args) {
        auto child = std::make_unique<T>(this, std::forward<Args>(args)...);
        T& added = *child;
        children_.push_back(std::move(child));
        return added;
    }

    // Place and size in pixels at 96 DPI, in the parent's client area (on the screen
    // for a form); the window follows at the form's DPI.
    Rect DesignBounds() const { return design_; }
    void SetDesignBounds(const Rect& bounds);
    // Place and size of the window now, in pixels of its parent's client area.
    Rect Bounds() const;

    // The window's text, UTF-8.
    std::string Caption() const;
    void SetCaption(std::string_view text);
    // Shown as the control's hint (CR LF between lines); set before the hints attach.
    const std::string& Hint() const { return hint_; }
    void SetHint(std::string_view hint) { hint_ = hint; }
    // The help context, kept as the window's own help context ID; 0 for none.
    int HelpContext() const;
    void SetHelpContext(int context);

    bool Focused() const;
    void SetFocus();
    bool Visible() const;
    bool Enabled() const;

    // The windows that show this control's hint: its own, and any inner window of it.
    virtual std::vector<void*> HintWindows() const;

    // The control whose window this is, or nullptr.
    static Control* FromHandle(void* window);

    // Destroys the window now, and with it those of the controls it holds (the objects
    // stay until their owner goes).
    void DestroyHandle();

protected:
    Control(Control* parent, std::string name);

    // Makes the window: a child of the parent's window, or a top-level one for a control
    // without a parent. The class name is UTF-16; the window is placed where
    // DesignBounds says at the form's DPI.
    void CreateHandle(const wchar_t* className, unsigned long style, unsigned long exStyle,
                      std::string_view caption);

    // Every message of the window before the window class sees it; true when handled,
    // with Result set. The default hands the parent's notifications to the child they
    // concern.
    virtual bool WndProc(Message& message);
    // A notification about this control that its parent received (WM_COMMAND,
    // WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM, WM_CTLCOLOR...); true when handled.
    virtual bool Notified(Message& message);
    // The form's DPI or font has changed; the window is placed and has the font already.
    virtual void DpiChanged() {}
    // What the window class does with a message.
    std::intptr_t DefaultHandler(const Message& message);

    // Pixels at 96 DPI at the form's DPI, and that DPI.
    int Scale(int pixels) const;
    unsigned Dpi() const;
    // The form's font (an HFONT).
    void* Font() const;
    // Places the window at its design bounds and gives it the form's font, then tells
    // it and every control it holds (DpiChanged).
    void ApplyLayout();
    // For a window class of the program's own: keeps the font WM_SETFONT gives and
    // answers WM_GETFONT with it, as the system's controls do.
    void KeepFont() { keepsFont_ = true; }

private:
    friend struct ControlAccess;
    friend class Form;

    std::string name_;
    Control* parent_;
    std::vector<std::unique_ptr<Control>> children_;
    void* handle_ = nullptr;
    Rect design_;
    std::string hint_;
    bool keepsFont_ = false;
    void* font_ = nullptr;
};

} // namespace plavun::win32ui
