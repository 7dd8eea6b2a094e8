#pragma once
// What the tests of the Win32 window share: the application object for the whole test
// program, the real form shown, messages posted to its windows and handled by the
// application's own loop (as a user's keys are: the dialog keys, F1 and the Alt keys are
// the loop's), and a recording help engine. Windows only.

#include "app/Unit1Win.h"
#include "win32ui/Application.h"
#include "win32ui/HelpEngine.h"
#include "win32ui/MessageBox.h"
#include "win32ui/Win32Ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plavun::test {

// The one application object, made before the first test and kept to the end.
win32ui::Application& App();

// Handles the messages waiting, a few rounds, so that those they bring are handled too.
void Pump(int rounds = 3);

inline HWND Window(const win32ui::Control* control) {
    return static_cast<HWND>(control->Handle());
}

// A key pressed and released on the window that has the focus (or `target`).
void Key(UINT key, HWND target = nullptr);
// Alt and a letter, as the loop receives them (the WM_SYSCHAR that TranslateMessage
// makes of them).
void AltKey(wchar_t letter);
// Typed into the focused window, one WM_CHAR per UTF-16 unit.
void Type(const std::wstring& text);

// Shift (or Ctrl) held down for the keys that follow while it lives.
class HeldKey {
public:
    explicit HeldKey(int key);
    ~HeldKey();
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;

private:
    int key_;
};

// Records the contexts asked of the help engine while it lives.
class RecordingHelpEngine final : public win32ui::HelpEngine {
public:
    RecordingHelpEngine() { SetCurrent(this); }
    ~RecordingHelpEngine() override { SetCurrent(nullptr); }
    void ShowContext(const std::string& helpFile, int context) override {
        shown.emplace_back(helpFile, context);
    }
    void Quit() override { ++quits; }
    std::vector<std::pair<std::string, int>> shown;
    int quits = 0;
};

// Reads every message box that comes up while it lives and closes it with OK.
class BoxAnswerer {
public:
    BoxAnswerer();
    ~BoxAnswerer();
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;
    std::vector<win32ui::BoxSeen> boxes;
};

// While it lives, a dialog box of this thread (a message box, the folder browser) that is
// still up after some seconds is cancelled, and the test fails: a test that waits for
// the wrong thing fails instead of hanging.
class ModalGuard {
public:
    explicit ModalGuard(UINT seconds = 15);
    ~ModalGuard();
    ModalGuard(const ModalGuard&) = delete;
    ModalGuard& operator=(const ModalGuard&) = delete;

private:
    UINT_PTR timer_;
};

// The text without the direction controls the box and the list paint lines inside.
std::string WithoutDirectionMarks(std::string text);

// A form shown for each test, and gone after it.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TForm1& Form() { return *form_; }
    HWND FormWindow() { return Window(form_.get()); }
    // The item texts of the list as the list view gives them.
    std::vector<std::string> ListTexts();

private:
    std::unique_ptr<ModalGuard> guard_;
    std::unique_ptr<TForm1> form_;
};

} // namespace plavun::test
