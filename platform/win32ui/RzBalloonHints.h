#pragma once
// Raize's TRzBalloonHints on Windows: the controls' hints shown as the system's balloon
// tooltips (TTS_BALLOON), with the hint timings: a balloon shows HintPause ms after the
// mouse comes to rest over a control, HintShortPause ms when moving on from a control
// whose balloon shows, and goes after HintHidePause ms, at any key press, mouse click or
// wheel turn, or when the mouse leaves the control. The text is left-aligned in the form's
// font, wrapped at CaptionWidth pixels (at 96 DPI), each CR LF starting a new line; the
// balloon never takes the focus and stays on top.

#include <string>
#include <vector>

namespace plavun::win32ui {
class Form;
}

class TRzBalloonHints {
public:
    TRzBalloonHints();
    ~TRzBalloonHints();
    TRzBalloonHints(const TRzBalloonHints&) = delete;
    TRzBalloonHints& operator=(const TRzBalloonHints&) = delete;

    int HintPause = 500;
    int HintShortPause = 50;
    int HintHidePause = 2500;
    int CaptionWidth = 250;

    // Takes over the hints of every control on `form` that has one; again after the
    // settings change.
    void Attach(plavun::win32ui::Form& form);
    // Scales the wrap width and the font to the form's DPI now (after a DPI change).
    void DpiChanged();

    // The tooltip window (an HWND), once attached.
    void* Tooltip() const { return tooltip_; }

private:
    plavun::win32ui::Form* form_ = nullptr;
    void* tooltip_ = nullptr;
    int watcher_ = 0;
    std::vector<std::wstring> texts_;
};
