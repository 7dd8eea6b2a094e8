// Drives Plavun.exe from outside, for the end-to-end test: waits for its window, reads its
// list and its message boxes and presses their OK, as a screen reader or a test tool
// would, through window messages to the other process. Output is UTF-8.
//
//   driver wait TITLE SECONDS    a top-level window of that title is there (exit 0) or not
//   driver list TITLE COUNT SECONDS
//                                once the list of that window holds COUNT items, prints them
//   driver box SECONDS           prints the title and text of the next message box and
//                                presses its OK
//   driver nobox SECONDS         no message box comes up in that time
//   driver text CLASS SECONDS    prints the text of the edit control in the top-level window
//                                of that class (Notepad's is "Notepad")
//   driver close TITLE SECONDS   closes the top-level window of that title (WM_CLOSE)
//   driver closeclass CLASS SECONDS
//                                closes the top-level window of that class

#include "win32ui/Win32Ui.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using plavun::win32ui::Utf8;
using plavun::win32ui::Wide;
using plavun::win32ui::WindowText;

void Print(const std::string& line) {
    const std::string out = line + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size()), &written,
              nullptr);
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

struct Search {
    std::wstring Title;
    std::wstring Class;
    HWND Found = nullptr;
};

BOOL CALLBACK FindTopLevel(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<Search*>(data);
    if (!IsWindowVisible(window)) {
        return TRUE;
    }
    if ((search.Title.empty() || WindowText(window) == search.Title) &&
        (search.Class.empty() || ClassOf(window) == search.Class)) {
        search.Found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK FindChild(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<Search*>(data);
    if (ClassOf(window) == search.Class) {
        search.Found = window;
        return FALSE;
    }
    return TRUE;
}

HWND WaitFor(const std::wstring& title, const std::wstring& className, double seconds) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    do {
        Search search{title, className};
        EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&search));
        if (search.Found != nullptr) {
            return search.Found;
        }
        Sleep(50);
    } while (GetTickCount64() < end);
    return nullptr;
}

// The texts of a list view in another process, read through memory lent in that process.
std::vector<std::string> ListTexts(HWND list) {
    DWORD processId = 0;
    GetWindowThreadProcessId(list, &processId);
    const HANDLE process =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    std::vector<std::string> texts;
    if (process == nullptr) {
        return texts;
    }
    constexpr int kChars = 4096;
    const SIZE_T size = sizeof(LVITEMW) + kChars * sizeof(wchar_t);
    auto* remote = static_cast<char*>(
        VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        LVITEMW item{};
        item.iSubItem = 0;
        item.cchTextMax = kChars;
        item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
        WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
        const auto length = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i),
                                         reinterpret_cast<LPARAM>(remote));
        std::wstring text(static_cast<std::size_t>(length), L'\0');
        ReadProcessMemory(process, remote + sizeof(LVITEMW), text.data(),
                          text.size() * sizeof(wchar_t), nullptr);
        texts.push_back(Utf8(text));
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return texts;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"wait" && argc == 4) {
        return WaitFor(argv[2], L"", _wtof(argv[3])) != nullptr ? 0 : 1;
    }
    if (command == L"list" && argc == 5) {
        const HWND window = WaitFor(argv[2], L"", _wtof(argv[4]));
        if (window == nullptr) {
            return 1;
        }
        Search search{L"", L"SysListView32"};
        EnumChildWindows(window, FindChild, reinterpret_cast<LPARAM>(&search));
        if (search.Found == nullptr) {
            return 1;
        }
        const int wanted = _wtoi(argv[3]);
        const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(_wtof(argv[4]) * 1000);
        while (SendMessageW(search.Found, LVM_GETITEMCOUNT, 0, 0) != wanted &&
               GetTickCount64() < end) {
            Sleep(50);
        }
        for (const std::string& text : ListTexts(search.Found)) {
            Print(text);
        }
        return SendMessageW(search.Found, LVM_GETITEMCOUNT, 0, 0) == wanted ? 0 : 1;
    }
    if (command == L"box" && argc == 3) {
        const HWND box = WaitFor(L"", L"#32770", _wtof(argv[2]));
        if (box == nullptr) {
            return 1;
        }
        Print(Utf8(WindowText(box)));
        std::wstring text = plavun::win32ui::ItemText(box, 0xFFFF);
        // The lines without the direction marks they are painted in.
        std::wstring plain;
        for (const wchar_t c : text) {
            if (c != 0x202D && c != 0x202C) {
                plain += c == L'\r' ? L'|' : c;
            }
        }
        Print(Utf8(plain));
        SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        // Gone before the next box is looked for.
        for (int i = 0; i < 100 && IsWindow(box) && IsWindowVisible(box); ++i) {
            Sleep(20);
        }
        return 0;
    }
    if (command == L"text" && argc == 4) {
        const HWND window = WaitFor(L"", argv[2], _wtof(argv[3]));
        if (window == nullptr) {
            return 1;
        }
        Search search{L"", L"Edit"};
        EnumChildWindows(window, FindChild, reinterpret_cast<LPARAM>(&search));
        if (search.Found == nullptr) {
            return 1;
        }
        // WM_GETTEXT is carried to the other process with its text.
        const auto length = SendMessageW(search.Found, WM_GETTEXTLENGTH, 0, 0);
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        text.resize(static_cast<std::size_t>(SendMessageW(search.Found, WM_GETTEXT, text.size(),
                                                          reinterpret_cast<LPARAM>(text.data()))));
        Print(Utf8(text));
        return 0;
    }
    if ((command == L"close" || command == L"closeclass") && argc == 4) {
        const HWND window = command == L"close" ? WaitFor(argv[2], L"", _wtof(argv[3]))
                                                : WaitFor(L"", argv[2], _wtof(argv[3]));
        if (window == nullptr) {
            return 1;
        }
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    }
    if (command == L"nobox" && argc == 3) {
        return WaitFor(L"", L"#32770", _wtof(argv[2])) == nullptr ? 0 : 1;
    }
    Print("usage: driver wait TITLE SECONDS | list TITLE COUNT SECONDS | box SECONDS | nobox "
          "SECONDS");
    return 2;
}
