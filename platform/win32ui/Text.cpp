// UTF-8 and UTF-16 at the system's boundary, and the DPI of windows and monitors.

#include "win32ui/Win32Ui.h"

namespace plavun::win32ui {

// Wraps Win32 calls so that callers get whole strings and usable DPI values. The conversions and
// WindowText ask for a length, then fill a buffer of that size. The DPI functions look up newer
// system calls by name once, keep the pointer in a static, and fall back to older calls when it is
// null or the call fails.
std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), units);
    return wide;
}

std::string Utf8(std::wstring_view wide) {
    // The system call treats a length of zero as an error, so empty text never reaches it.
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    // The reported length can be larger than the text really is, so the string is cut to the count
    // actually copied; the extra unit held the terminating null.
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

std::wstring ItemText(HWND dialog, int item) {
    const HWND control = GetDlgItem(dialog, item);
    return control != nullptr ? WindowText(control) : std::wstring();
}

namespace {

// Calls of Windows 10 and 8.1, looked up so that the program still starts before them.
template <typename Function> Function Lookup(const wchar_t* module, const char* name) {
    // A module already loaded is used as it is. One loaded here is never freed, which keeps the
    // function pointers held by the callers valid. A null result means the module or the function
    // is absent.
    HMODULE library = GetModuleHandleW(module);
    if (library == nullptr) {
        library = LoadLibraryW(module);
    }
    if (library == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

UINT SystemDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

} // namespace

UINT DpiOfWindow(HWND window) {
    using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
    static const auto call = Lookup<GetDpiForWindowCall>(L"user32.dll", "GetDpiForWindow");
    if (call != nullptr && window != nullptr) {
        // The call gives 0 for an invalid window, and the system's DPI is used then too.
        if (const UINT dpi = call(window); dpi != 0) {
            return dpi;
        }
    }
    return SystemDpi();
}

UINT DpiAtPoint(POINT point) {
    // MDT_EFFECTIVE_DPI is 0.
    using GetDpiForMonitorCall = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const auto call = Lookup<GetDpiForMonitorCall>(L"shcore.dll", "GetDpiForMonitor");
    UINT x = 0;
    UINT y = 0;
    if (call != nullptr &&
        SUCCEEDED(call(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), 0, &x, &y)) && x != 0) {
        return x;
    }
    return SystemDpi();
}

void AdjustForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi) {
    using AdjustCall = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto call = Lookup<AdjustCall>(L"user32.dll", "AdjustWindowRectExForDpi");
    // FALSE says that the window has no menu bar. The fallback below sizes the frame without
    // regard to `dpi`.
    if (call != nullptr && call(&rect, style, FALSE, exStyle, dpi)) {
        return;
    }
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

RECT WorkAreaOf(const RECT& rect) {
    MONITORINFO info{};
    // GetMonitorInfoW needs the size set beforehand. A rectangle off every screen still gets the
    // nearest monitor.
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

HINSTANCE Instance() {
    return GetModuleHandleW(nullptr);
}

} // namespace plavun::win32ui
