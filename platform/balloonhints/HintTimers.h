#pragma once
// Part of the stand-in for Raize's TRzBalloonHints: the timers behind its pauses, taken
// from a source that can be swapped for a clock of one's own.

#include <functional>
#include <memory>

namespace plavun::balloon {

// A single-shot timer: once started for some milliseconds it runs its action once,
// unless it is stopped or started again before then.
class HintTimer {
public:
    virtual ~HintTimer() = default;
    virtual void Start(int ms) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
};

// Makes the hints' timers. The hints ask for each of theirs once, when they are made.
class HintTimerSource {
public:
    virtual ~HintTimerSource() = default;
    virtual std::unique_ptr<HintTimer> Make(std::function<void()> action) = 0;
};

// Qt's timers on the event loop: what the program runs with.
std::shared_ptr<HintTimerSource> EventLoopTimers();

} // namespace plavun::balloon
