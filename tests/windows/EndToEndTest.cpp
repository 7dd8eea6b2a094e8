// plavun-cli.exe as a user on Windows meets it. The tree's names are made through the
// ANSI calls (CreateFileA, CreateDirectoryA) with Windows-1250 bytes, as the old 8-bit
// programs made them; Windows keeps every name as UTF-16, so the program must find
// them as the Slovak text they are. The test runs in a process whose ANSI code page is
// 1250, as on a Slovak Windows (under Wine: a Slovak locale).

#include "support/TempTree.h"
#include "win32/Wide.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "win32/Win32.h"

namespace plavun::test {
namespace {

std::wstring Wide(const std::string& utf8) {
    return utf16::WideFromUtf8(utf8).value();
}

// Windows-1250 bytes of the names below.
constexpr const char* kUcty1250 = "\xDA\xE8ty";                  // Účty
constexpr const char* kZltyKon1250 = "\x8Elt\xFD k\xF4\xF2.txt"; // Žltý kôň.txt
constexpr const char* kCaj1250 = "\350aj.txt";                   // čaj.txt
constexpr const char* kNul1250 = "N\xDAL.txt";                   // NÚL.txt

void AnsiDirectory(const std::string& path) {
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << GetLastError();
}

void AnsiFile(const std::string& path, const std::string& contents) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD written = 0;
    WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, contents.size());
}

// Every entry below root, by its path relative to root ('/' separated, UTF-8), with a
// file's contents ("<dir>" for a directory).
std::map<std::string, std::string> Snapshot(const std::string& root) {
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FsPath(root))) {
        std::string relative = Utf8(std::filesystem::relative(entry.path(), FsPath(root)));
        for (char& c : relative) {
            c = c == '\\' ? '/' : c;
        }
        out[relative] = entry.is_directory() ? "<dir>" : TempTree::Read(Utf8(entry.path()));
    }
    return out;
}

struct CliRun {
    DWORD Status = 0;
    std::string Out;
    std::string Err;
};

// Quotes one argument for the command line the C runtime splits again.
std::wstring Quoted(const std::wstring& argument) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// Runs plavun-cli.exe with UTF-8 arguments, its output and errors into files of the tree.
CliRun Cli(const TempTree& scratch, const std::vector<std::string>& arguments) {
    std::wstring command = Quoted(Wide(PLAVUN_CLI_EXE));
    for (const std::string& argument : arguments) {
        command += L" " + Quoted(Wide(argument));
    }
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const std::string outPath = scratch.Path("out.txt");
    const std::string errPath = scratch.Path("err.txt");
    HANDLE out = CreateFileW(Wide(outPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE err = CreateFileW(Wide(errPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    CliRun run;
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        ADD_FAILURE() << "cannot start " << PLAVUN_CLI_EXE << ": " << GetLastError();
        run.Status = 255;
    } else {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &run.Status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(out);
    CloseHandle(err);
    run.Out = TempTree::Read(outPath);
    run.Err = TempTree::Read(errPath);
    return run;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "the output ends without a line break";
    return lines;
}

class WindowsEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 1250u) << "runs where the ANSI code page is Windows-1250";
        // The tree's own root is ASCII (a temporary folder), so the ANSI paths are the
        // root's bytes and the Windows-1250 names.
        const std::string root = tree_.Root() + "\\";
        AnsiDirectory(root + kUcty1250);
        AnsiFile(root + kUcty1250 + "\\" + kZltyKon1250, "yellow horse");
        AnsiFile(root + kCaj1250, "tea with diacritics");
        AnsiFile(root + "caj.txt", "plain tea");
        AnsiFile(root + kNul1250, "not a device");
        AnsiFile(root + "plain.txt", "untouched");
    }

    TempTree tree_;
    TempTree scratch_; // the runs' output, errors and journal, apart from the tree
};

TEST_F(WindowsEndToEnd, NamesMadeInCodePage1250AreListedAsTheirText) {
    const CliRun run = Cli(scratch_, {"-r", tree_.Root()});
    EXPECT_EQ(run.Status, 0u) << run.Err;
    const std::string root = tree_.Root() + "\\";
    // Files first, then each directory followed by what is below it, as the window
    // lists them; the order of one directory's entries is the file system's own.
    std::vector<std::string> lines = Lines(run.Out);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         root + "NÚL.txt",
                         root + "Účty",
                         root + "Účty\\Žltý kôň.txt",
                         root + "čaj.txt",
                     }));
}

TEST_F(WindowsEndToEnd, RenamesJournalsAndUndoesWithNothingLost) {
    const std::map<std::string, std::string> before = Snapshot(tree_.Root());
    ASSERT_EQ(before.size(), 6u);
    const std::string journal = scratch_.Path("run.journal");

    // The plan foresees the two failures: caj.txt exists, and NUL.txt is a device name
    // Windows would not create as a file.
    const CliRun plan = Cli(scratch_, {"-r", "--children-first", "--dry-run", tree_.Root()});
    EXPECT_EQ(plan.Status, 1u) << plan.Out << plan.Err;
    EXPECT_EQ(Snapshot(tree_.Root()), before) << "a dry run changes nothing";

    const CliRun renamed =
        Cli(scratch_, {"-r", "--children-first", "--rename", "--journal", journal, tree_.Root()});
    EXPECT_EQ(renamed.Status, 1u) << renamed.Out << renamed.Err;
    std::map<std::string, std::string> after = Snapshot(tree_.Root());
    EXPECT_EQ(after, (std::map<std::string, std::string>{
                         {"Ucty", "<dir>"},
                         {"Ucty/Zlty kon.txt", "yellow horse"},
                         {"caj.txt", "plain tea"},
                         {"čaj.txt", "tea with diacritics"},
                         {"NÚL.txt", "not a device"},
                         {"plain.txt", "untouched"},
                     }));
    // Each refusal is told, naming the entry.
    EXPECT_NE(renamed.Err.find("čaj.txt"), std::string::npos) << renamed.Err;
    EXPECT_NE(renamed.Err.find("NÚL.txt"), std::string::npos) << renamed.Err;
    ASSERT_TRUE(TempTree::Exists(journal)) << renamed.Err;

    const CliRun undo =
        Cli(scratch_, {"--undo", journal, "--journal", scratch_.Path("undo.journal")});
    EXPECT_EQ(undo.Status, 0u) << undo.Out << undo.Err;
    EXPECT_EQ(Snapshot(tree_.Root()), before) << "the undo puts every name back";
}

TEST_F(WindowsEndToEnd, AnArgumentOutsideTheAnsiCodePageArrivesWhole) {
    // Привет has no Windows-1250 form: through the ANSI command line it would arrive as
    // question marks, and the directory would not be found.
    const std::string cyrillic = tree_.Path("Привет č");
    ASSERT_TRUE(CreateDirectoryW(Wide(cyrillic).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(Wide(cyrillic + "\\š").c_str(), nullptr));
    const CliRun run = Cli(scratch_, {cyrillic});
    EXPECT_EQ(run.Status, 0u) << run.Err;
    EXPECT_EQ(run.Out, cyrillic + "\\š\n");
}

} // namespace
} // namespace plavun::test
