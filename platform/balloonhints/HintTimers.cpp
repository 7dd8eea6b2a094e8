// Part of the stand-in for Raize's TRzBalloonHints: the hints' timers on Qt's event
// loop.

#include "balloonhints/HintTimers.h"

#include <QTimer>

namespace plavun::balloon {
namespace {

class EventLoopTimer : public HintTimer {
public:
    explicit EventLoopTimer(std::function<void()> action) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, std::move(action));
    }
    void Start(int ms) override { timer_.start(ms); }
    void Stop() override { timer_.stop(); }
    bool IsActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

class EventLoopTimerSource : public HintTimerSource {
public:
    std::unique_ptr<HintTimer> Make(std::function<void()> action) override {
        return std::make_unique<EventLoopTimer>(std::move(action));
    }
};

} // namespace

std::shared_ptr<HintTimerSource> EventLoopTimers() {
    return std::make_shared<EventLoopTimerSource>();
}

} // namespace plavun::balloon
