#pragma once
// Part of the stand-in for Raize's TRzBalloonHints: the timers behind its pauses, taken
// from a source that can be swapped for a clock of one's own.

#include <QObject>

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

// The kind of Qt timer the hints run on. Qt's default, a coarse timer, may fire up to
// 5% early or late (475 to 525 ms for a 500-ms pause, 2,375 to 2,625 ms for 2,500); a
// precise one keeps to the millisecond and never fires early.
inline constexpr Qt::TimerType kHintTimerType = Qt::PreciseTimer;

// Qt's timers on the event loop, of kHintTimerType: what the program runs with. Each
// is a QTimer child of `owner`, when one is given.
std::shared_ptr<HintTimerSource> EventLoopTimers(QObject* owner = nullptr);

} // namespace plavun::balloon
