// The system's message box, with every line painted left to right, and the watcher
// that lets a test read and close it.

#include "win32ui/MessageBox.h"

#include "win32ui/BusyCursor.h"
#include "win32ui/Form.h"
#include "win32ui/LeftToRight.h"
#include "win32ui/Win32Ui.h"

namespace plavun::win32ui {

namespace {

// The items of the system's message box.
constexpr int kBoxText = 0xFFFF;
constexpr int kBoxIcon = 0x440;

// The hook procedure gets no context argument, so its state is kept here. `hook` is set only while
// a watched box is up; `seen` is the box last reported, forgotten with the hook so that a later
// box given the same handle is still reported.
BoxWatcher watcher;
HHOOK hook = nullptr;
HWND seen = nullptr;

// Takes a snapshot through the box's own windows. Edges become left, top, width and height: a
// frame from 100,50 to 400,200 gives a size of 300 by 150.
BoxSeen Read(HWND box) {
    BoxSeen view;
    view.Window = box;
    view.Title = Utf8(WindowText(box));
    view.Text = Utf8(ItemText(box, kBoxText));
    const HWND icon = GetDlgItem(box, kBoxIcon);
    // A system icon is shared, so comparing handles is enough to recognise it.
    view.StopIcon =
        icon != nullptr && reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0)) ==
                               LoadIconW(nullptr, IDI_HAND);
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[32] = {};
        GetClassNameW(child, className, 32);
        if (lstrcmpiW(className, L"Button") == 0) {
            view.Buttons.push_back(Utf8(WindowText(child)));
        }
    }
    RECT frame{};
    GetWindowRect(box, &frame);
    view.Frame = {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
    const RECT area = WorkAreaOf(frame);
    view.WorkArea = {area.left, area.top, area.right - area.left, area.bottom - area.top};
    return view;
}

LRESULT CALLBACK Watch(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && watcher) {
        const HWND window = reinterpret_cast<HWND>(wParam);
        wchar_t className[16] = {};
        GetClassNameW(window, className, 16);
        // A box can be activated many times but is reported once. The class alone would match
        // other dialogs too, hence the look for the text item.
        if (window != seen && lstrcmpW(className, L"#32770") == 0 &&
            GetDlgItem(window, kBoxText) != nullptr) {
            // Marked before the watcher runs, so that an activation during the call does not
            // report the box again.
            seen = window;
            if (watcher(Read(window))) {
                // Posted, not sent: the activation finishes first, and the box's own message loop
                // then takes the command.
                PostMessageW(window, WM_COMMAND, IDOK, 0);
            }
        }
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

} // namespace

void SetBoxWatcher(BoxWatcher newWatcher) {
    watcher = std::move(newWatcher);
}

void ShowMessageBox(std::string_view text, std::string_view title, BoxIcon icon,
                    const Control* owner) {
    const BusyCursor::Aside ordinaryCursor;
    HWND ownerWindow = nullptr;
    if (owner != nullptr && owner->OwnerForm() != nullptr) {
        ownerWindow = static_cast<HWND>(owner->OwnerForm()->Handle());
    }
    // A box opened while a watched one is up uses the hook already set; only the call that set it
    // takes it away.
    const bool watching = static_cast<bool>(watcher) && hook == nullptr;
    if (watching) {
        hook = SetWindowsHookExW(WH_CBT, Watch, nullptr, GetCurrentThreadId());
    }
    const UINT flags = MB_OK | (icon == BoxIcon::Stop ? MB_ICONSTOP : MB_ICONWARNING);
    MessageBoxW(ownerWindow, LeftToRightWhereNeeded(Wide(text)).c_str(), Wide(title).c_str(),
                flags);
    if (watching) {
        UnhookWindowsHookEx(hook);
        hook = nullptr;
        seen = nullptr;
    }
}

void ShowErrorBox(std::string_view text, const Control* owner) {
    ShowMessageBox(text, "Error", BoxIcon::Stop, owner);
}

} // namespace plavun::win32ui
