#pragma once
// Whether the application object can start: Qt gives up with an abort when no platform
// plugin comes up, typically when the program is started where there is no display
// (over ssh, from a service). These let the program say so in one line and exit 1.

#include <cstdlib>
#include <functional>
#include <string>

namespace plavun::vcl {

// Reads an environment variable; nullptr when it is not set.
using EnvironmentReader = std::function<const char*(const char*)>;
using FileProbe = std::function<bool(const std::string&)>;

// The line to print when the platform Qt would choose cannot have a display: every
// platform it would try (QT_QPA_PLATFORM, else xcb, after wayland in a Wayland session;
// the application object gives Qt no command-line argument) is xcb without DISPLAY or
// Wayland without a compositor's socket. Empty when some platform may come up, which
// includes every platform that needs no display (offscreen, minimal, vnc, eglfs...).
std::string NoDisplayMessage(const EnvironmentReader& environment = std::getenv,
                             const FileProbe& exists = nullptr);

// The line printed when the platform was tried and did not come up.
std::string PlatformFailedMessage();

// While it lives, Qt's fatal message (which it gives when no platform plugin could be
// started) prints PlatformFailedMessage and exits with status 1 instead of aborting.
// Other messages go where they went before.
class PlatformStartGuard {
public:
    PlatformStartGuard();
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
};

} // namespace plavun::vcl
