// The application object on Windows: COM, the common controls, the message loop with its
// keyboard handling, context help and the default exception box.

#include "win32ui/Application.h"

#include "win32ui/Control.h"
#include "win32ui/Form.h"
#include "win32ui/HelpEngine.h"
#include "win32ui/MessageBox.h"
#include "win32ui/Win32Ui.h"

#include <objbase.h>

#include <exception>

namespace plavun::win32ui {

namespace {
// Lets code that holds no reference, such as the controls' window procedure, reach the
// application; it has to allow for nullptr.
Application* instance = nullptr;
}

Application::Application() {
    instance = this;
    // The folder browser needs COM on this thread, in a single-threaded apartment.
    comInitialised_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_LISTVIEW_CLASSES |
                     ICC_BAR_CLASSES | ICC_TAB_CLASSES;
    // Registers the window classes of the common controls, which has to happen before a window of
    // one of them is created.
    InitCommonControlsEx(&controls);
}

Application::~Application() {
    // At exit the help engine is told to close its window.
    HelpEngine::Current().Quit();
    // Only a successful CoInitializeEx may be balanced. S_FALSE, for a thread where COM was
    // already running, counts as success and needs its CoUninitialize too.
    if (comInitialised_) {
        CoUninitialize();
    }
    instance = nullptr;
}

Application* Application::Instance() {
    return instance;
}

// IDs count up from 1 and aren't handed out again, so removing one that is already gone does
// nothing.
int Application::AddMessageWatcher(MessageWatcher watcher) {
    watchers_.emplace_back(nextWatcher_, std::move(watcher));
    return nextWatcher_++;
}

void Application::RemoveMessageWatcher(int id) {
    std::erase_if(watchers_, [id](const auto& entry) { return entry.first == id; });
}

bool Application::PreTranslate(void* raw) {
    MSG& msg = *static_cast<MSG*>(raw);
    const Message message{msg.message, msg.wParam, msg.lParam, 0};
    // Watchers run in the order they were added and return nothing, so they can't hold a message
    // back.
    for (std::size_t i = 0; i < watchers_.size(); ++i) {
        watchers_[i].second(message, msg.hwnd);
    }
    // GetKeyState is negative while a key is down, so this takes F1 only without Shift and Ctrl.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1 && GetKeyState(VK_SHIFT) >= 0 &&
        GetKeyState(VK_CONTROL) >= 0) {
        // The focused control or the nearest control above it with a help context.
        for (HWND window = msg.hwnd; window != nullptr; window = GetParent(window)) {
            // The walk over windows passes those with no Control of their own. From the first
            // Control on, ShowHelpFor climbs the parents itself, so the walk ends there; if none
            // has a context, F1 is treated like any other key.
            if (Control* control = Control::FromHandle(window); control != nullptr) {
                if (ShowHelpFor(control)) {
                    return true;
                }
                break;
            }
        }
    }
    // The keyboard of a dialog box in the program's own windows.
    const HWND root = msg.hwnd != nullptr ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    // IsDialogMessageW translates and dispatches what it takes, so a true result must keep the
    // caller from dispatching the message again. Roots that aren't a Form skip it.
    if (root != nullptr && dynamic_cast<Form*>(Control::FromHandle(root)) != nullptr &&
        IsDialogMessageW(root, &msg)) {
        return true;
    }
    return false;
}

int Application::Run(Form& mainForm) {
    // The form's own handler is kept and runs first; the quit message is posted after it.
    auto previous = std::move(mainForm.OnDestroy);
    mainForm.OnDestroy = [this, previous] {
        if (previous) {
            previous();
        }
        PostQuitMessage(0);
    };
    MSG msg{};
    int status = 0;
    terminated_ = false;
    // The flag is tested as well as WM_QUIT because a ProcessMessages call inside a handler may
    // already have taken that message off the queue. GetMessageW would then wait for a quit that
    // never comes. The status stays 0 in that case.
    while (!terminated_) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // GetMessageW has three outcomes: 0 for WM_QUIT, whose wParam is the exit code, -1 for an
        // error, which ends the loop with 1, and otherwise a message to handle.
        if (got == 0 || got == -1) {
            terminated_ = true;
            status = got == 0 ? static_cast<int>(msg.wParam) : 1;
            break;
        }
        // An exception costs only the message it came from: it is shown, and the loop takes the
        // next one.
        try {
            if (!PreTranslate(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        } catch (...) {
            HandleException();
        }
    }
    return status;
}

bool Application::ProcessMessages() {
    MSG msg{};
    // PeekMessageW doesn't wait, so this ends as soon as the queue is empty.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            terminated_ = true;
            return false;
        }
        try {
            if (!PreTranslate(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        } catch (...) {
            HandleException();
        }
    }
    return true;
}

void Application::ShowException(std::string_view message) {
    HWND active = GetActiveWindow();
    const Control* owner = Control::FromHandle(active);
    ShowMessageBox(message, Title, BoxIcon::Stop, owner);
}

// Rethrowing finds the type of the current exception. With none being handled, the bare throw
// would end the program through std::terminate.
void Application::HandleException() {
    try {
        throw;
    } catch (const std::exception& error) {
        ShowException(error.what());
    } catch (...) {
        ShowException("An unknown exception occurred.");
    }
}

// A context of 0 means none. For a button with 0 on a form with 12, the button is passed over and
// topic 12 is shown.
bool Application::ShowHelpFor(const Control* control) const {
    for (; control != nullptr; control = control->Parent()) {
        if (const int context = control->HelpContext(); context != 0) {
            HelpEngine::Current().ShowContext(HelpFile, context);
            return true;
        }
    }
    return false;
}

} // namespace plavun::win32ui
