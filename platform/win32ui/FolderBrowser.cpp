// The shell's folder browser, driven through its browse callback.

#include "win32ui/FolderBrowser.h"

#include "win32ui/Form.h"
#include "win32ui/LeftToRight.h"
#include "win32ui/ShellPathText.h"
#include "win32ui/Win32Ui.h"

#include <shlobj.h>

#include <algorithm>

namespace plavun::win32ui {

namespace {

// The browser's items.
constexpr int kPromptItem = 0x3742;
constexpr int kStatusItem = 0x3743;

// One for all browsers; while it is empty, Tell returns before it reads anything from the dialog.
BrowserWatcher watcher;

// What one BrowseForFolder call shares with its callback. It lives on that call's stack, which
// outlasts the dialog because SHBrowseForFolderW returns only after the dialog has closed.
struct Browse {
    const BrowseOptions* Options = nullptr;
    HWND Owner = nullptr;
    std::wstring Initial;
    std::string Selected;
    std::wstring Pending; // a folder the watcher asked for
};

// The item's path in UTF-8, or an empty string when it has none, as with My Computer. The state of
// OK and the NoPath outcome both rest on that empty string.
std::string PathOf(LPCITEMIDLIST item) {
    // Long paths need more room than MAX_PATH.
    std::wstring path(32768, L'\0');
    using LongPathCall = BOOL(WINAPI*)(LPCITEMIDLIST, LPWSTR, DWORD, int);
    // Looked up once at run time, so that a shell without this export still works through
    // SHGetPathFromIDListW below.
    static const auto longPath = reinterpret_cast<LongPathCall>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"shell32.dll"), "SHGetPathFromIDListEx")));
    BOOL found = FALSE;
    if (longPath != nullptr) {
        found = longPath(item, path.data(), static_cast<DWORD>(path.size()), 0);
    } else {
        found = SHGetPathFromIDListW(item, path.data());
    }
    if (!found) {
        return {};
    }
    // Cuts the buffer at the terminator; otherwise the result would carry the rest of the 32768
    // characters as nulls.
    path.resize(wcslen(path.c_str()));
    return Utf8(path);
}

Rect RectOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// Shows the dialog's present state to the watcher and carries out the step it returns. The steps
// are posted, not sent, so the callback that is running returns before the dialog acts on them.
void Tell(HWND dialog, Browse& browse, BrowserEvent event) {
    if (!watcher) {
        return;
    }
    BrowserSeen seen;
    seen.Title = Utf8(WindowText(dialog));
    seen.Prompt = Utf8(ItemText(dialog, kPromptItem));
    seen.Status = Utf8(ItemText(dialog, kStatusItem));
    seen.Selected = browse.Selected;
    const HWND ok = GetDlgItem(dialog, IDOK);
    seen.OkEnabled = ok != nullptr && IsWindowEnabled(ok);
    seen.Frame = RectOf(dialog);
    const BrowserStep step = watcher(event, seen);
    switch (step.Do) {
    case BrowserStep::Select:
        // The posted message carries only a pointer, so the text is kept in Browse, where it still
        // exists when the dialog reads it.
        browse.Pending = Wide(step.Folder);
        PostMessageW(dialog, BFFM_SETSELECTIONW, TRUE,
                     reinterpret_cast<LPARAM>(browse.Pending.c_str()));
        break;
    case BrowserStep::Ok:
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        break;
    case BrowserStep::Cancel:
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        break;
    case BrowserStep::Wait:
        break;
    }
}

// The shell calls this with the address of the Browse that BrowseForFolder put in lParam. Opening
// sets the title, place and first selection; each later selection refreshes the path, the status
// line and OK.
int CALLBACK Callback(HWND dialog, UINT msg, LPARAM lParam, LPARAM data) {
    auto& browse = *reinterpret_cast<Browse*>(data);
    const BrowseOptions& options = *browse.Options;
    switch (msg) {
    case BFFM_INITIALIZED: {
        // BROWSEINFOW has no field for the title, so it is set once the dialog exists.
        SetWindowTextW(dialog, Wide(options.Title).c_str());
        if (browse.Owner != nullptr) {
            const Rect frame = RectOf(dialog);
            const Rect owner = RectOf(browse.Owner);
            const RECT ownerRect{owner.Left, owner.Top, owner.Left + owner.Width,
                                 owner.Top + owner.Height};
            const RECT area = WorkAreaOf(ownerRect);
            const Point at =
                PlaceBrowser(frame.Width, frame.Height, owner,
                             {area.left, area.top, area.right - area.left, area.bottom - area.top});
            SetWindowPos(dialog, nullptr, at.X, at.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
        if (!browse.Initial.empty()) {
            SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE,
                         reinterpret_cast<LPARAM>(browse.Initial.c_str()));
        }
        if (options.EnableOk) {
            SendMessageW(dialog, BFFM_ENABLEOK, 0, TRUE);
        }
        // Comes last, so that the watcher sees the title, place and OK button as set above.
        Tell(dialog, browse, BrowserEvent::Opened);
        break;
    }
    case BFFM_SELCHANGED: {
        browse.Selected = PathOf(reinterpret_cast<LPCITEMIDLIST>(lParam));
        if (options.StatusText) {
            const std::wstring status =
                options.ShowPath ? LeftToRightWhereNeeded(Wide(ShortenPath(browse.Selected, 40)))
                                 : std::wstring();
            SendMessageW(dialog, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(status.c_str()));
        }
        // With FileSystemOnly, an item without a path turns OK off unless EnableOk is set. With
        // both set, OK on My Computer is possible and ends as NoPath.
        const bool ok = options.EnableOk || !options.FileSystemOnly || !browse.Selected.empty();
        SendMessageW(dialog, BFFM_ENABLEOK, 0, ok ? TRUE : FALSE);
        Tell(dialog, browse, BrowserEvent::SelectionChanged);
        break;
    }
    default:
        break;
    }
    return 0;
}

} // namespace

Point PlaceBrowser(int width, int height, const Rect& owner, const Rect& screen) {
    Point at{owner.Left + (owner.Width - width) / 2, owner.Top + (owner.Height - height) / 2};
    // An owner at 780, 200 wide, and a browser 400 wide centre at 680; on a screen 1000 wide that
    // ends at 1080, so the browser moves to 780 + 200 - 400 = 580 and ends at 980.
    if (at.X + width > screen.Left + screen.Width) {
        at.X = owner.Left + owner.Width - width;
    }
    if (at.Y + height > screen.Top + screen.Height) {
        at.Y = owner.Top + owner.Height - height;
    }
    at.X = std::max(at.X, 0);
    at.Y = std::max(at.Y, 0);
    return at;
}

void SetBrowserWatcher(BrowserWatcher newWatcher) {
    watcher = std::move(newWatcher);
}

// Collects what the callback needs, runs the dialog and turns the chosen item into an outcome. An
// owner without a form leaves the dialog unowned, and the callback then does not move it.
BrowseResult BrowseForFolder(const Control* owner, const BrowseOptions& options) {
    Browse browse;
    browse.Options = &options;
    if (owner != nullptr && owner->OwnerForm() != nullptr) {
        browse.Owner = static_cast<HWND>(owner->OwnerForm()->Handle());
    }
    browse.Initial = Wide(options.InitialFolder);
    const std::wstring prompt = Wide(options.Prompt);

    LPITEMIDLIST root = nullptr;
    // If this fails, root stays null, which the shell takes as the desktop. The list belongs to
    // this function and is freed after the dialog.
    SHGetSpecialFolderLocation(browse.Owner, CSIDL_DRIVES, &root);
    BROWSEINFOW info{};
    info.hwndOwner = browse.Owner;
    info.pidlRoot = root;
    info.lpszTitle = prompt.c_str();
    // The status line needs the browser of the classic style.
    info.ulFlags = (options.StatusText ? BIF_STATUSTEXT : 0u) |
                   (options.FileSystemOnly ? BIF_RETURNONLYFSDIRS : 0u);
    info.lpfn = Callback;
    info.lParam = reinterpret_cast<LPARAM>(&browse);
    LPITEMIDLIST chosen = SHBrowseForFolderW(&info);
    if (root != nullptr) {
        CoTaskMemFree(root);
    }
    BrowseResult result;
    // No item means the dialog was cancelled, which is the result's default outcome.
    if (chosen == nullptr) {
        return result;
    }
    result.Folder = PathOf(chosen);
    result.Outcome = result.Folder.empty() ? BrowseOutcome::NoPath : BrowseOutcome::Folder;
    CoTaskMemFree(chosen);
    return result;
}

} // namespace plavun::win32ui
