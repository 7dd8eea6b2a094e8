// Times the Windows window's check of a tree as a user sees it, against plavun-cli.exe -r
// on the same tree, in the same run, taking turns and alternating which goes first: the
// real form, shown, the tree's path in the field, "Prehľadávať aj podadresáre" checked,
// then the check button pressed, until the list has been painted with its items; and
// plavun-cli.exe -r TREE started as a program, its output thrown away, until it ends.
// Prints the medians, where the window's time goes (the handler: scan, filter, list;
// the paint), the items listed and the ratio window / plavun-cli.exe.
//
//   bench_winwindow TREE PLAVUN_CLI_EXE [RUNS]     (RUNS defaults to 5)

#include "app/Unit1Win.h"
#include "win32ui/Application.h"
#include "win32ui/Win32Ui.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double Now() {
    LARGE_INTEGER frequency{};
    LARGE_INTEGER counter{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// plavun-cli.exe -r TREE with its output to NUL; the wall time.
double RunCli(const std::wstring& cli, const std::wstring& tree) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE nul =
        CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = nul;
    startup.hStdError = nul;
    startup.hStdInput = nullptr;
    std::wstring command = L"\"" + cli + L"\" -r \"" + tree + L"\"";
    PROCESS_INFORMATION process{};
    const double start = Now();
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "bench_winwindow: cannot start plavun-cli.exe (%lu)\n",
                     GetLastError());
        std::exit(1);
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    const double end = Now();
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(nul);
    return end - start;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_winwindow TREE PLAVUN_CLI_EXE [RUNS]\n");
        return 2;
    }
    const std::wstring tree = argv[1];
    const std::wstring cli = argv[2];
    const int runs = argc > 3 ? _wtoi(argv[3]) : 5;

    // A desktop of its own, as the window's tests have (see tests/winwindow/WindowRig.cpp).
    const std::wstring name = L"plavun-bench-" + std::to_wstring(GetCurrentProcessId());
    const wchar_t size[] = L"1280x1024";
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\Explorer\\Desktops", name.c_str(), REG_SZ,
                    size, sizeof size);
    if (HDESK desktop = CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr)) {
        SetThreadDesktop(desktop);
    }
    {
        plavun::win32ui::Application application;
        TForm1 form;
        form.Show();
        application.ProcessMessages();
        form.RzButtonEdit1->SetCaption(plavun::win32ui::Utf8(tree));
        form.RzCheckBox1->SetChecked(true);
        const HWND button = static_cast<HWND>(form.RzButton1->Handle());
        const HWND list = static_cast<HWND>(form.RzCheckList1->Handle());

        std::vector<double> window, handler, paint, line;
        const auto check = [&] {
            const double start = Now();
            SendMessageW(button, BM_CLICK, 0, 0);
            const double clicked = Now();
            RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            const double painted = Now();
            application.ProcessMessages();
            return std::vector<double>{painted - start, clicked - start, painted - clicked};
        };
        // Once each to warm the disk cache and Wine.
        check();
        RunCli(cli, tree);
        for (int i = 0; i < runs; ++i) {
            for (int turn = 0; turn < 2; ++turn) {
                if ((turn == 0) == (i % 2 == 0)) {
                    const std::vector<double> times = check();
                    window.push_back(times[0]);
                    handler.push_back(times[1]);
                    paint.push_back(times[2]);
                } else {
                    line.push_back(RunCli(cli, tree));
                }
            }
        }
        const double windowMedian = Median(window);
        const double cliMedian = Median(line);
        std::printf("items listed       %zu\n", form.RzCheckList1->Items().Count());
        std::printf("runs of each       %d\n", runs);
        std::printf("window check       median %.3f s (handler %.3f s, paint %.3f s)\n",
                    windowMedian, Median(handler), Median(paint));
        std::printf("plavun-cli.exe -r  median %.3f s\n", cliMedian);
        std::printf("window / plavun-cli.exe  %.2f\n", windowMedian / cliMedian);
    }
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\Explorer\\Desktops", name.c_str());
    return 0;
}
