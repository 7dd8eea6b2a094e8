// Whether the application object can start, decided the way Qt picks its platform.

#include "vcl/Display.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace plavun::vcl {
namespace {

// Predicts from the environment whether Qt could open a window, and turns a failed start into one
// printed line. The prediction walks the platform names in the order Qt would try them and ends at
// the first that may work, giving the message when none does. The environment and the socket test
// come in as functions, so both can be replaced. The guard covers failures the prediction cannot
// see, by way of a message handler.
bool IsSet(const EnvironmentReader& environment, const char* name) {
    const char* value = environment(name);
    return value != nullptr && *value != '\0';
}

// "wayland;xcb:option=1" gives "wayland" and "xcb"; empty entries are dropped.
std::vector<std::string> SplitPlatforms(std::string_view platformList) {
    std::vector<std::string> names;
    while (!platformList.empty()) {
        const std::size_t end = std::min(platformList.find(';'), platformList.size());
        std::string_view name = platformList.substr(0, end);
        name = name.substr(0, std::min(name.find(':'), name.size())); // "xcb:option=1"
        if (!name.empty()) {
            names.emplace_back(name);
        }
        // The last entry has no ';', so end + 1 would pass the end of the view, which
        // remove_prefix does not allow.
        platformList.remove_prefix(std::min(end + 1, platformList.size()));
    }
    return names;
}

bool SocketExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

QtMessageHandler previousHandler = nullptr;

void StartHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        const std::string line = PlatformFailedMessage() + "\n";
        std::fputs(line.c_str(), stderr);
        // _Exit flushes no streams and runs no destructors, so the line is flushed by hand.
        // Returning from here instead would let Qt abort.
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (previousHandler != nullptr) {
        previousHandler(type, context, message);
    }
}

} // namespace

std::string NoDisplayMessage(const EnvironmentReader& environment, const FileProbe& exists) {
    std::string platformList;
    if (IsSet(environment, "QT_QPA_PLATFORM")) {
        platformList = environment("QT_QPA_PLATFORM");
    }
    // Also taken when QT_QPA_PLATFORM is set but empty, as IsSet counts that as unset.
    if (platformList.empty()) {
        const char* session = environment("XDG_SESSION_TYPE");
        const bool wayland = IsSet(environment, "WAYLAND_DISPLAY") ||
                             (session != nullptr && std::string_view(session) == "wayland");
        platformList = wayland ? "wayland;xcb" : "xcb";
    }

    const FileProbe probe = exists != nullptr ? exists : FileProbe(SocketExists);
    for (const std::string& name : SplitPlatforms(platformList)) {
        if (name == "xcb") {
            if (IsSet(environment, "DISPLAY")) {
                return {};
            }
        } else if (name.starts_with("wayland")) {
            // Without WAYLAND_DISPLAY the client library looks for "wayland-0".
            const char* runtime = environment("XDG_RUNTIME_DIR");
            // Either variable is enough by itself; the default socket is probed only when both are
            // unset and the runtime directory is an absolute path.
            if (IsSet(environment, "WAYLAND_DISPLAY") || IsSet(environment, "WAYLAND_SOCKET") ||
                (runtime != nullptr && *runtime == '/' &&
                 probe(std::string(runtime) + "/wayland-0"))) {
                return {};
            }
        } else {
            return {}; // a platform of its own: offscreen, minimal, vnc, eglfs, linuxfb...
        }
    }
    return "plavun: okno sa nemá kde otvoriť (nie je nastavené DISPLAY ani WAYLAND_DISPLAY); "
           "bez grafického prostredia použite plavun-cli, pozri „plavun-cli --help“.";
}

std::string PlatformFailedMessage() {
    return "plavun: okno sa nepodarilo otvoriť, grafické prostredie sa nedá použiť; bez "
           "grafického prostredia použite plavun-cli, pozri „plavun-cli --help“.";
}

PlatformStartGuard::PlatformStartGuard() {
    // One guard at a time: a second would save StartHandler as the previous handler, and it would
    // then call itself without end.
    previousHandler = qInstallMessageHandler(StartHandler);
}

PlatformStartGuard::~PlatformStartGuard() {
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

} // namespace plavun::vcl
