// plavun-cli run as a child process on Windows: CreateProcessW with a UTF-16 command
// line quoted as the C library's argument parsing reads it back, pipes for the three
// standard streams, an environment block of its own and the exit code.

#include "CliProcess.h"

#include "support/TempTree.h"
#include "win32/Wide.h"

#include "win32/Win32.h"
#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <map>
#include <thread>

#ifndef PLAVUN_CLI_PATH
#error "PLAVUN_CLI_PATH must name the plavun-cli program"
#endif

namespace plavun::test {

std::vector<std::string> LanguageSettings() {
    return {"LC_ALL=sk_SK.UTF-8", "LANGUAGE="};
}

namespace {

std::wstring Wide(const std::string& utf8) {
    std::optional<std::wstring> wide = utf16::WideFromUtf8(utf8);
    if (!wide) {
        std::abort(); // the tests give only UTF-8
    }
    return *wide;
}

// The program as Windows names it. A cross build names it by its path on the build
// machine; Wine, which runs the tests there, tells the Windows path of such a path.
std::wstring ProgramPath() {
    const std::string built = PLAVUN_CLI_PATH;
    if (!built.starts_with("/")) {
        return Wide(built);
    }
    using ToDos = wchar_t*(CDECL*)(const char*);
    const auto toDos = reinterpret_cast<ToDos>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (toDos != nullptr) {
        if (wchar_t* dos = toDos(built.c_str())) {
            std::wstring path = dos;
            HeapFree(GetProcessHeap(), 0, dos);
            return path;
        }
    }
    return Wide(built);
}

// One argument as CommandLineToArgvW and the C library read it: quoted when it is
// empty or holds a blank or a quote; a quote escaped by a backslash, and the
// backslashes before a quote (or before the closing quote) doubled.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line.push_back(L'"');
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        backslashes = 0;
        line.push_back(c);
    }
    line.append(backslashes * 2, L'\\');
    line.push_back(L'"');
}

struct NameLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](wchar_t x, wchar_t y) { return std::towupper(x) < std::towupper(y); });
    }
};

// This process's environment with `settings` ("NAME=value") laid over it, as the
// block CreateProcessW takes: sorted by name, whose case does not count.
std::wstring EnvironmentBlock(const std::vector<std::string>& settings) {
    std::map<std::wstring, std::wstring, NameLess> variables;
    wchar_t* own = GetEnvironmentStringsW();
    for (const wchar_t* at = own; *at != L'\0'; at += std::wcslen(at) + 1) {
        const std::wstring entry = at;
        // Entries such as "=C:=C:\dir" (the drives' directories) begin with '='.
        const std::size_t equals = entry.find(L'=', 1);
        if (equals != std::wstring::npos) {
            variables[entry.substr(0, equals)] = entry.substr(equals + 1);
        }
    }
    FreeEnvironmentStringsW(own);
    for (const std::string& setting : settings) {
        const std::wstring entry = Wide(setting);
        const std::size_t equals = entry.find(L'=', 1);
        variables[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    std::wstring block;
    for (const auto& [name, value] : variables) {
        block += name + L"=" + value;
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

struct Pipe {
    HANDLE Read = nullptr;
    HANDLE Write = nullptr;
};

// A pipe whose end `childEnd` (the read end when true) the child inherits.
Pipe MustPipe(bool childReads) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    Pipe pipe;
    if (CreatePipe(&pipe.Read, &pipe.Write, &inherit, 0) == 0) {
        std::abort();
    }
    SetHandleInformation(childReads ? pipe.Write : pipe.Read, HANDLE_FLAG_INHERIT, 0);
    return pipe;
}

void Close(HANDLE& handle) {
    if (handle != nullptr) {
        CloseHandle(handle);
        handle = nullptr;
    }
}

void ReadAll(HANDLE from, std::string& into) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0) {
        into.append(buffer, got);
    }
}

CliResult Run(const std::vector<std::wstring>& args, const std::string& input,
              const std::vector<std::string>& env, bool closeOutput, const std::string& cwd) {
    std::vector<std::string> settings = LanguageSettings();
    settings.push_back("XDG_STATE_HOME=" + StateHome());
    settings.push_back("LOCALAPPDATA=" + StateHome());
    settings.insert(settings.end(), env.begin(), env.end());
    std::wstring environment = EnvironmentBlock(settings);
    const std::wstring program = ProgramPath();
    std::wstring line;
    AppendQuoted(line, program);
    for (const std::wstring& arg : args) {
        line.push_back(L' ');
        AppendQuoted(line, arg);
    }

    Pipe in = MustPipe(true);
    Pipe out = MustPipe(false);
    Pipe err = MustPipe(false);
    if (closeOutput) {
        Close(out.Read); // the reader has gone away before the program starts
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.Read;
    startup.hStdOutput = out.Write;
    startup.hStdError = err.Write;
    PROCESS_INFORMATION process{};
    const std::wstring directory = cwd.empty() ? std::wstring() : Wide(cwd);
    if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT, environment.data(),
                       directory.empty() ? nullptr : directory.c_str(), &startup, &process) == 0) {
        std::abort();
    }
    Close(process.hThread);
    Close(in.Read);
    Close(out.Write);
    Close(err.Write);

    // Feed standard input and drain both outputs together, so that no pipe fills up;
    // a program that stops reading early makes the writer stop, nothing more.
    CliResult result;
    std::thread feeder([&] {
        std::size_t written = 0;
        while (written < input.size()) {
            DWORD put = 0;
            const DWORD ask =
                static_cast<DWORD>(std::min<std::size_t>(input.size() - written, 1 << 16));
            if (WriteFile(in.Write, input.data() + written, ask, &put, nullptr) == 0) {
                break;
            }
            written += put;
        }
        Close(in.Write);
    });
    std::thread errors([&] { ReadAll(err.Read, result.Err); });
    if (out.Read != nullptr) {
        ReadAll(out.Read, result.Out);
    }
    errors.join();
    feeder.join();
    Close(out.Read);
    Close(err.Read);

    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    Close(process.hProcess);
    result.Status = static_cast<int>(code);
    return result;
}

std::vector<std::wstring> WideArgs(const std::vector<std::string>& args) {
    std::vector<std::wstring> wide;
    for (const std::string& arg : args) {
        wide.push_back(Wide(arg));
    }
    return wide;
}

} // namespace

const std::string& StateHome() {
    static const TempTree home;
    return home.Root();
}

CliResult RunCli(const std::vector<std::string>& args, const std::string& input,
                 const std::vector<std::string>& env) {
    return Run(WideArgs(args), input, env, false, {});
}

CliResult RunCliWide(const std::vector<std::wstring>& args, const std::vector<std::string>& env) {
    return Run(args, {}, env, false, {});
}

CliResult RunCliIn(const std::string& cwd, const std::vector<std::string>& args,
                   const std::vector<std::string>& env) {
    return Run(WideArgs(args), {}, env, false, cwd);
}

CliResult RunCliIntoClosedPipe(const std::vector<std::string>& args,
                               const std::vector<std::string>& env) {
    return Run(WideArgs(args), {}, env, true, {});
}

CliResult RunCliOnTerminal(const std::vector<std::string>&, const std::vector<std::string>&) {
    // Windows has no pseudo-terminals; the tests that want one are skipped there.
    std::abort();
}

bool CliRunsUnprivileged() {
    return false;
}

} // namespace plavun::test
