// Raize's TRzBalloonHints on Windows: one balloon tooltip for the whole form, a tool for
// every window of every control that has a hint.

#include "win32ui/RzBalloonHints.h"

#include "win32ui/Application.h"
#include "win32ui/Control.h"
#include "win32ui/Form.h"
#include "win32ui/Win32Ui.h"

using plavun::win32ui::Control;

namespace {

// Walks the form's tree of controls and registers the windows of each hinted control as tools of a
// single tooltip window. Attach builds that tooltip anew at each call: it destroys the old one,
// counts the hints, reserves room for their texts and only then adds the tools, because a tool is
// given a pointer into texts_. DpiChanged sets the font and the wrap width, both at the end of
// Attach and later on. A message watcher, registered once, pops the balloon, and the destructor
// takes it back.
void AddTools(HWND tooltip, HWND owner, const Control& control, std::vector<std::wstring>& texts) {
    if (!control.Hint().empty()) {
        texts.push_back(plavun::win32ui::Wide(control.Hint()));
        for (void* window : control.HintWindows()) {
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            // The tool is named by its window handle, and the tooltip subclasses that window to
            // see the mouse, so nobody has to relay mouse messages to it.
            tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            tool.hwnd = owner;
            tool.uId = reinterpret_cast<UINT_PTR>(window);
            // One text serves all the windows of the control.
            tool.lpszText = texts.back().data();
            SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
    }
    // Children are visited even when the parent has no hint of its own.
    for (const auto& child : control.Controls()) {
        AddTools(tooltip, owner, *child, texts);
    }
}

} // namespace

TRzBalloonHints::TRzBalloonHints() = default;

TRzBalloonHints::~TRzBalloonHints() {
    // The watcher holds `this`, so it has to go before the object does; the application may
    // already be gone.
    if (watcher_ != 0 && plavun::win32ui::Application::Instance() != nullptr) {
        plavun::win32ui::Application::Instance()->RemoveMessageWatcher(watcher_);
    }
    // Windows destroys an owned window with its owner, so the tooltip may have gone with the form.
    if (tooltip_ != nullptr && IsWindow(static_cast<HWND>(tooltip_))) {
        DestroyWindow(static_cast<HWND>(tooltip_));
    }
}

void TRzBalloonHints::Attach(plavun::win32ui::Form& form) {
    form_ = &form;
    const HWND owner = static_cast<HWND>(form.Handle());
    if (tooltip_ != nullptr && IsWindow(static_cast<HWND>(tooltip_))) {
        DestroyWindow(static_cast<HWND>(tooltip_));
    }
    // Cleared only after the old tooltip is gone, since its tools were given these texts.
    texts_.clear();
    // A tool's text is kept here for as long as the tooltip lives.
    std::size_t hints = 0;
    // Counts by the same walk as AddTools, one per hinted control and not per window: three hinted
    // controls, one of them with two windows, make three texts and four tools. The lambda gets
    // itself as an argument in order to recurse.
    const auto count = [&hints](const Control& control, const auto& self) -> void {
        hints += control.Hint().empty() ? 0 : 1;
        for (const auto& child : control.Controls()) {
            self(*child, self);
        }
    };
    count(form, count);
    // Without the room reserved, a growing vector would move its strings, and the pointer to a
    // short text kept inside its string would dangle.
    texts_.reserve(hints);

    const HWND tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                         WS_POPUP | TTS_BALLOON | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                         owner, nullptr, plavun::win32ui::Instance(), nullptr);
    tooltip_ = tooltip;
    AddTools(tooltip, owner, form, texts_);
    SendMessageW(tooltip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(HintPause, 0));
    SendMessageW(tooltip, TTM_SETDELAYTIME, TTDT_RESHOW, MAKELPARAM(HintShortPause, 0));
    SendMessageW(tooltip, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(HintHidePause, 0));
    // Comes after form_ and tooltip_ are set; with either null it would do nothing.
    DpiChanged();

    // A key press or a wheel turn hides the balloon (the tooltip itself hides it at a click).
    if (watcher_ == 0 && plavun::win32ui::Application::Instance() != nullptr) {
        // Registered at the first Attach only. The lambda reads tooltip_ when it runs, so it
        // follows the tooltip of a later Attach.
        watcher_ = plavun::win32ui::Application::Instance()->AddMessageWatcher(
            [this](const plavun::win32ui::Message& message, void*) {
                switch (message.Msg) {
                case WM_KEYDOWN:
                case WM_SYSKEYDOWN:
                case WM_MOUSEWHEEL:
                case WM_MOUSEHWHEEL:
                    if (tooltip_ != nullptr) {
                        SendMessageW(static_cast<HWND>(tooltip_), TTM_POP, 0, 0);
                    }
                    break;
                default:
                    break;
                }
            });
    }
}

void TRzBalloonHints::DpiChanged() {
    if (tooltip_ == nullptr || form_ == nullptr) {
        return;
    }
    const HWND tooltip = static_cast<HWND>(tooltip_);
    SendMessageW(tooltip, WM_SETFONT, reinterpret_cast<WPARAM>(form_->FormFont()), FALSE);
    // A maximum width is also what makes the tooltip break lines at all. At 144 DPI a CaptionWidth
    // of 250 becomes 375 pixels.
    SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0,
                 plavun::win32ui::Scaled(CaptionWidth, form_->FormDpi()));
}
