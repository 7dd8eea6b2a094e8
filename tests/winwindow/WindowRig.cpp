// What the tests of the Win32 window share.

#include "WindowRig.h"

namespace plavun::test {

namespace {

class AppEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        // A desktop of this process's own, so that test programs run side by side do not
        // take the focus from each other's windows. Under Wine a desktop of a size set for
        // its name is a Wine desktop, whose windows need no window manager.
        name_ = L"plavun-test-" + std::to_wstring(GetCurrentProcessId());
        const wchar_t size[] = L"1280x1024";
        // The size of a REG_SZ is in bytes and includes the terminating null, which sizeof on the
        // array gives: 10 units, 20 bytes. The value must be in place before the desktop of that
        // name is made.
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\Explorer\\Desktops", name_.c_str(),
                        REG_SZ, size, sizeof size);
        HDESK desktop = CreateDesktopW(name_.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
        if (desktop != nullptr) {
            // Windows refuses this once the thread has a window or a hook, so it comes before the
            // Application is made. If no desktop could be made, the tests run on the one the
            // process started with.
            SetThreadDesktop(desktop);
        }
        app_ = std::make_unique<win32ui::Application>();
        app_->SetTitle("Plavun");
        app_->HelpFile = "plavun.hlp";
    }
    void TearDown() override {
        app_.reset();
        RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\Explorer\\Desktops", name_.c_str());
    }
    win32ui::Application& App() { return *app_; }

private:
    std::unique_ptr<win32ui::Application> app_;
    std::wstring name_;
};

// GoogleTest takes ownership and deletes the object. Registering in a static initialiser puts it
// in place before RUN_ALL_TESTS, which calls its SetUp ahead of the first test.
AppEnvironment* environment =
    static_cast<AppEnvironment*>(::testing::AddGlobalTestEnvironment(new AppEnvironment));

} // namespace

// Usable only between the environment's SetUp and TearDown; outside them app_ is null.
win32ui::Application& App() {
    return environment->App();
}

void Pump(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        App().ProcessMessages();
    }
}

void Key(UINT key, HWND target) {
    // Read once, so that press and release go to the same window. With no focus this is null, and
    // the messages are posted to the thread and reach no window.
    const HWND window = target != nullptr ? target : GetFocus();
    const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
    PostMessageW(window, WM_KEYDOWN, key, 1 | (scan << 16));
    // Bits 30 and 31 mark a key that was down and is now released. Esc, scan code 1, gives
    // 0x00010001 for the press and 0xC0010001 here.
    PostMessageW(window, WM_KEYUP, key, 1 | (scan << 16) | (3u << 30));
    Pump();
}

void AltKey(wchar_t letter) {
    // Bit 29 says that Alt is held.
    PostMessageW(GetFocus(), WM_SYSCHAR, letter, 1 | (1 << 29));
    Pump();
}

void Type(const std::wstring& text) {
    const HWND window = GetFocus();
    for (const wchar_t c : text) {
        PostMessageW(window, WM_CHAR, c, 1);
    }
    Pump();
}

HeldKey::HeldKey(int key) : key_(key) {
    // SetKeyboardState replaces all 256 entries of the thread's table, so the present state is
    // read first and only one key's high bit, "down", is changed.
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[key_] |= 0x80;
    SetKeyboardState(keys);
}

HeldKey::~HeldKey() {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[key_] &= 0x7F;
    SetKeyboardState(keys);
}

namespace {

BOOL CALLBACK CancelDialog(HWND window, LPARAM) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (lstrcmpW(name, L"#32770") == 0 && IsWindowVisible(window)) {
        ADD_FAILURE() << "a dialog box was still up: "
                      << win32ui::Utf8(win32ui::WindowText(window));
        // Posted rather than sent, so the dialog closes after the enumeration, not in the middle
        // of it.
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    }
    return TRUE;
}

// Runs from whichever loop dispatches the thread's messages, a modal box's own included, so it
// works while the test is blocked inside that box.
void CALLBACK CancelDialogs(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), CancelDialog, 0);
}

} // namespace

// Without a window the system picks the timer's id, which KillTimer needs later. The timer
// repeats, by default every 15,000 ms.
ModalGuard::ModalGuard(UINT seconds)
    : timer_(SetTimer(nullptr, 0, seconds * 1000, CancelDialogs)) {}

ModalGuard::~ModalGuard() {
    KillTimer(nullptr, timer_);
}

BoxAnswerer::BoxAnswerer() {
    // The watcher captures this, so the object must not be copied and has to unhook itself when
    // destroyed.
    win32ui::SetBoxWatcher([this](const win32ui::BoxSeen& box) {
        boxes.push_back(box);
        return true;
    });
}

BoxAnswerer::~BoxAnswerer() {
    win32ui::SetBoxWatcher({});
}

std::string WithoutDirectionMarks(std::string text) {
    for (const char* mark : {"\u202D", "\u202C"}) {
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
            // Each mark takes three bytes in UTF-8.
            text.erase(at, 3);
        }
    }
    return text;
}

void WindowTest::SetUp() {
    // Set before the form exists and released after it is gone, so a dialog that comes up while it
    // opens or closes is cancelled too.
    guard_ = std::make_unique<ModalGuard>();
    form_ = std::make_unique<TForm1>();
    form_->Show();
    Pump();
}

void WindowTest::TearDown() {
    form_.reset();
    Pump();
    guard_.reset();
}

std::vector<std::string> WindowTest::ListTexts() {
    const HWND list = Window(form_->RzCheckList1);
    const int count = ListView_GetItemCount(list);
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        // Texts longer than 1023 units are cut.
        wchar_t text[1024] = {};
        ListView_GetItemText(list, i, 0, text, 1024);
        texts.push_back(win32ui::Utf8(text));
    }
    return texts;
}

} // namespace plavun::test
