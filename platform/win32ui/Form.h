#pragma once
// A top-level window of the program, as the VCL's form: its caption, its client area's
// size and its place on the screen in pixels at 96 DPI, scaled to the DPI of the monitor it
// is on (again whenever it moves to a monitor of another DPI), and one font for every
// control on it. A fixed single border, unless made resizable. The keyboard works as
// in a dialog box: Tab and Shift+Tab go through the controls in tab order, an Alt key
// presses the control whose caption marks it, and the focus comes back to the control
// that had it when the window is activated again.

#include "win32ui/Control.h"

#include <functional>
#include <string>

namespace plavun::win32ui {

class Form : public Control {
public:
    explicit Form(std::string name, bool resizable = false);
    ~Form() override;

    // The size of the client area and the top-left corner of the window on the screen,
    // at 96 DPI. Where the window would not be wholly on its monitor's work area there,
    // it goes as near as keeps it there.
    void SetClientSize(int width, int height);
    void SetPosition(int left, int top);
    // The font of every control on the form.
    void SetFont(std::string_view family, int points);

    // Lays the form out at its monitor's DPI and shows it, the focus on its first
    // control; Close asks it to close (it closes once the message is handled).
    void Show();
    void Close();

    // The form's DPI and its font (an HFONT) at that DPI.
    unsigned FormDpi() const { return dpi_; }
    void* FormFont() const { return font_; }
    // Lays the form out again at `dpi` (what a move to another monitor does).
    void ChangeDpi(unsigned dpi);

    // Run when the window has been destroyed.
    std::function<void()> OnDestroy;
    // Run when the form has been laid out at a new DPI or with a new font, while the
    // old font still exists.
    std::function<void()> OnDpiChanged;

protected:
    bool WndProc(Message& message) override;

private:
    void MakeFont();
    void PlaceWindow(bool keepPosition);
    void* FirstTabStop() const;

    bool resizable_;
    unsigned dpi_ = 96;
    void* font_ = nullptr;
    std::string fontFamily_ = "Tahoma";
    int fontPoints_ = 8;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    void* lastFocus_ = nullptr;
};

} // namespace plavun::win32ui
