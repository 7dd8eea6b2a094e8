// Whether the window can have a display, decided from the environment the way Qt picks
// its platform plugin (the program gives Qt no command-line argument).

#include "vcl/Display.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using plavun::vcl::NoDisplayMessage;

// One row of the table below: an environment, the answer the faked file check gives, and whether
// the window is expected to open. A variable missing from the map reads as unset, while one mapped
// to "" reads as set but empty, and the table has a case for each.
struct DisplayCase {
    const char* name;
    std::map<std::string, std::string> environment; // everything else is unset
    bool waylandZero;                               // $XDG_RUNTIME_DIR/wayland-0 exists
    bool opens;                                     // some platform may come up
};
// GoogleTest finds this overload by argument-dependent lookup, so a failing case prints its name
// instead of a dump of the struct's bytes.
void PrintTo(const DisplayCase& c, std::ostream* os) {
    *os << c.name;
}

class DisplayCases : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayCases, RefusesOnlyWhenNoPlatformCanHaveADisplay) {
    const DisplayCase& c = GetParam();
    // Stands in for getenv: nullptr for an unset variable, otherwise a pointer into the case's own
    // map, which stays valid for the whole test.
    const auto environment = [&](const char* name) -> const char* {
        const auto found = c.environment.find(name);
        return found != c.environment.end() ? found->second.c_str() : nullptr;
    };
    std::vector<std::string> probed;
    // Gives the same answer for whatever path is asked, so the path itself has to be checked
    // afterwards from the recorded list.
    const auto exists = [&](const std::string& path) {
        probed.push_back(path);
        return c.waylandZero;
    };
    const std::string message = NoDisplayMessage(environment, exists);
    // An empty message means that a platform may come up; any text is the refusal to show.
    EXPECT_EQ(message.empty(), c.opens);
    if (!c.opens) {
        // One line, in Slovak, that names the program to use instead.
        EXPECT_NE(message.find("plavun-cli"), std::string::npos);
        EXPECT_EQ(message.find('\n'), std::string::npos);
        EXPECT_NE(message.find("okno"), std::string::npos);
    }
    // Passes trivially when nothing was probed, so it limits where the function may look without
    // demanding that it looks.
    for (const std::string& path : probed) {
        EXPECT_EQ(path, "/run/user/1000/wayland-0");
    }
}

const std::map<std::string, std::string> kRuntime = {{"XDG_RUNTIME_DIR", "/run/user/1000"}};

// Takes the first map by value, so kRuntime stays unchanged. insert() keeps the existing value
// when a key is in both maps, so this can add variables but not override them.
std::map<std::string, std::string> With(std::map<std::string, std::string> env,
                                        const std::map<std::string, std::string>& more) {
    env.insert(more.begin(), more.end());
    return env;
}

// The name lambda turns each case name into part of the test's name, so names must be unique and
// free of spaces and punctuation. Some rows pair a tempting sign with a refusal: the x11 session
// type is refused although the socket exists, and xcb without DISPLAY is refused although
// WAYLAND_DISPLAY is set.
INSTANTIATE_TEST_SUITE_P(
    Platforms, DisplayCases,
    testing::Values(
        DisplayCase{"NothingOverSsh", kRuntime, false, false},
        DisplayCase{"X11", With(kRuntime, {{"DISPLAY", ":0"}}), false, true},
        DisplayCase{"EmptyDisplay", With(kRuntime, {{"DISPLAY", ""}}), false, false},
        DisplayCase{"WaylandSession", {{"WAYLAND_DISPLAY", "wayland-0"}}, false, true},
        DisplayCase{"WaylandSessionTypeWithSocket",
                    With(kRuntime, {{"XDG_SESSION_TYPE", "wayland"}}), true, true},
        DisplayCase{"X11SessionTypeWithoutDisplay", With(kRuntime, {{"XDG_SESSION_TYPE", "x11"}}),
                    true, false},
        DisplayCase{"Offscreen", {{"QT_QPA_PLATFORM", "offscreen"}}, false, true},
        DisplayCase{
            "OffscreenWithOptions", {{"QT_QPA_PLATFORM", "offscreen:size=1280x1024"}}, false, true},
        DisplayCase{"Vnc", {{"QT_QPA_PLATFORM", "vnc"}}, false, true},
        DisplayCase{"XcbAskedForWithoutDisplay",
                    With(kRuntime, {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "w"}}), false,
                    false},
        DisplayCase{"WaylandAskedForWithItsDefaultSocket",
                    With(kRuntime, {{"QT_QPA_PLATFORM", "wayland"}}), true, true},
        DisplayCase{"WaylandAskedForWithoutCompositor",
                    With(kRuntime, {{"QT_QPA_PLATFORM", "wayland-egl"}}), false, false},
        DisplayCase{"FallbackListReachesX11",
                    {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":1"}},
                    false,
                    true}),
    [](const testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

// Covers the other message, which takes no environment; it has to stay on one line too.
TEST(PlatformFailed, IsOneLineThatNamesTheCommandLineProgram) {
    const std::string message = plavun::vcl::PlatformFailedMessage();
    EXPECT_NE(message.find("plavun-cli"), std::string::npos);
    EXPECT_EQ(message.find('\n'), std::string::npos);
}

} // namespace
