// The paths a journal holds: made absolute against the working directory and
// otherwise left exactly as given, with the rules of POSIX systems and of Windows
// (drive-relative "C:dir" and root-relative "\dir" included), on every platform.

#include "cli/CliPaths.h"

#include <gtest/gtest.h>

namespace plavun::cli {
namespace {

using paths::Style;

struct AbsoluteCase {
    std::string name;
    Style style;
    std::string cwd;
    std::string path;
    std::string absolute;
};

class CliAbsolutePath : public testing::TestWithParam<AbsoluteCase> {};

TEST_P(CliAbsolutePath, JoinsOnlyWhatDependsOnTheWorkingDirectory) {
    const AbsoluteCase& c = GetParam();
    // Drive D's current directory, as the system would keep it; E has none.
    const DriveDirectoryFn drives = [](char drive) {
        return drive == 'D' || drive == 'd' ? std::string("D:\\Práca\\Účty") : std::string();
    };
    EXPECT_EQ(AbsolutePath(c.path, c.cwd, drives, c.style), c.absolute);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliAbsolutePath,
    testing::Values(
        AbsoluteCase{"PosixRelative", Style::Posix, "/home/jana", "Účty/./ž",
                     "/home/jana/Účty/./ž"},
        AbsoluteCase{"PosixDot", Style::Posix, "/home/jana", ".", "/home/jana/."},
        AbsoluteCase{"PosixCwdIsTheRoot", Style::Posix, "/", "a", "/a"},
        AbsoluteCase{"PosixAbsolute", Style::Posix, "/home/jana", "/etc/ž", "/etc/ž"},
        // A backslash is a letter of a POSIX name.
        AbsoluteCase{"PosixBackslash", Style::Posix, "/home", "C:\\x", "/home/C:\\x"},
        AbsoluteCase{"PosixUnknownCwd", Style::Posix, "", "a", "a"},
        AbsoluteCase{"WindowsRelative", Style::Windows, "C:\\Users\\Jana", "Účty\\ž.txt",
                     "C:\\Users\\Jana\\Účty\\ž.txt"},
        AbsoluteCase{"WindowsRelativeSlashes", Style::Windows, "C:\\Users\\Jana", "Účty/ž.txt",
                     "C:\\Users\\Jana\\Účty/ž.txt"},
        AbsoluteCase{"WindowsDot", Style::Windows, "C:\\Users", ".", "C:\\Users\\."},
        AbsoluteCase{"WindowsCwdIsADriveRoot", Style::Windows, "C:\\", "a", "C:\\a"},
        AbsoluteCase{"WindowsAbsolute", Style::Windows, "C:\\Users", "D:\\x", "D:\\x"},
        AbsoluteCase{"WindowsUnc", Style::Windows, "C:\\Users", "\\\\server\\share\\x",
                     "\\\\server\\share\\x"},
        AbsoluteCase{"WindowsLongPrefix", Style::Windows, "C:\\Users", "\\\\?\\C:\\x",
                     "\\\\?\\C:\\x"},
        // "C:dir" with C the working directory's drive: the working directory.
        AbsoluteCase{"DriveRelativeSameDrive", Style::Windows, "C:\\Users\\Jana", "c:Účty",
                     "C:\\Users\\Jana\\Účty"},
        AbsoluteCase{"DriveAloneSameDrive", Style::Windows, "C:\\Users", "C:", "C:\\Users"},
        // Another drive: its own current directory, else its root.
        AbsoluteCase{"DriveRelativeOtherDrive", Style::Windows, "C:\\Users", "D:ž.txt",
                     "D:\\Práca\\Účty\\ž.txt"},
        AbsoluteCase{"DriveRelativeUnknownDrive", Style::Windows, "C:\\Users", "E:ž.txt",
                     "E:\\ž.txt"},
        // "\dir": the root of the working directory's drive or share.
        AbsoluteCase{"RootRelative", Style::Windows, "C:\\Users\\Jana", "\\Temp\\ž", "C:\\Temp\\ž"},
        AbsoluteCase{"RootRelativeOnAShare", Style::Windows, "\\\\server\\share\\dir", "\\x",
                     "\\\\server\\share\\x"},
        AbsoluteCase{"WindowsUnknownCwd", Style::Windows, "", "a", "a"}),
    [](const testing::TestParamInfo<AbsoluteCase>& info) { return info.param.name; });

// The directory a run is over: only a Windows path relative to a drive's current
// directory changes, to the relative path it is on the working directory's drive and
// to the whole path from that drive's current directory on another; every other path
// stays as given.
struct RunDirectoryCase {
    std::string name;
    Style style;
    std::string cwd;
    std::string directory;
    std::string run;
};

void PrintTo(const RunDirectoryCase& c, std::ostream* os) {
    *os << c.name;
}

class CliRunDirectory : public testing::TestWithParam<RunDirectoryCase> {};

TEST_P(CliRunDirectory, IsTheDrivesCurrentOneForADriveRelativePath) {
    const RunDirectoryCase& c = GetParam();
    const DriveDirectoryFn drives = [](char drive) {
        return drive == 'D' || drive == 'd' ? std::string("D:\\Práca\\Účty") : std::string();
    };
    EXPECT_EQ(RunDirectory(c.directory, c.cwd, drives, c.style), c.run);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliRunDirectory,
    testing::Values(
        RunDirectoryCase{"DriveAloneIsTheWorkingDirectory", Style::Windows, "D:\\Účty", "D:", "."},
        RunDirectoryCase{"BelowTheWorkingDirectory", Style::Windows, "D:\\Účty", "d:Ďalší",
                         "Ďalší"},
        RunDirectoryCase{"AnotherDrivesCurrentDirectory", Style::Windows, "C:\\Users",
                         "D:", "D:\\Práca\\Účty"},
        RunDirectoryCase{"BelowAnotherDrivesCurrentDirectory", Style::Windows, "C:\\Users",
                         "D:Ďalší", "D:\\Práca\\Účty\\Ďalší"},
        RunDirectoryCase{"ADriveWithoutOneIsItsRoot", Style::Windows, "C:\\Users", "E:", "E:\\"},
        RunDirectoryCase{"NoWorkingDirectoryKnown", Style::Windows, "", "D:Ďalší",
                         "D:\\Práca\\Účty\\Ďalší"},
        RunDirectoryCase{"ADrivesRootStays", Style::Windows, "C:\\Users", "D:\\", "D:\\"},
        RunDirectoryCase{"RelativeStays", Style::Windows, "C:\\Users", "Účty", "Účty"},
        RunDirectoryCase{"RootRelativeStays", Style::Windows, "C:\\Users", "\\Účty", "\\Účty"},
        RunDirectoryCase{"PosixColonIsALetter", Style::Posix, "/home", "D:", "D:"}),
    [](const testing::TestParamInfo<RunDirectoryCase>& info) { return info.param.name; });

} // namespace
} // namespace plavun::cli
