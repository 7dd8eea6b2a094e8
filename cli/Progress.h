#pragma once
// The progress line plavun-cli keeps on standard error while a long run goes on, when
// standard error is a terminal: entries scanned, renamed and failed, redrawn in place
// (carriage return, then "erase to end of line") at most a few times a second, first
// shown once the run has taken a second. Whoever writes anything else to the
// terminal takes the line away first with Clear.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace plavun::cli {

class Progress {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Writer = std::function<void(std::string_view)>;

    static constexpr std::chrono::milliseconds kFirstAfter{1000};
    static constexpr std::chrono::milliseconds kRedrawEvery{200};

    // A disabled progress line never writes anything.
    Progress(bool enabled, Writer writer, Clock clock = std::chrono::steady_clock::now);

    void Scanned() {
        ++scanned_;
        Tick();
    }
    void Renamed() {
        ++renamed_;
        Tick();
    }
    void Failed() {
        ++failed_;
        Tick();
    }

    // Takes the line off the terminal if it is shown; the next tick draws it again.
    void Clear();

    static std::string Text(std::size_t scanned, std::size_t renamed, std::size_t failed);

private:
    void Tick();

    bool enabled_;
    Writer writer_;
    Clock clock_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDrawn_;
    bool shown_ = false; // the line is on the terminal now
    bool drawnOnce_ = false;
    std::size_t scanned_ = 0;
    std::size_t renamed_ = 0;
    std::size_t failed_ = 0;
};

} // namespace plavun::cli
