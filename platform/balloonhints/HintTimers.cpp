// Part of the stand-in for Raize's TRzBalloonHints: the hints' timers on Qt's event
// loop.

#include "balloonhints/HintTimers.h"

#include <QPointer>
#include <QTimer>

namespace plavun::balloon {
namespace {

class EventLoopTimer : public HintTimer {
public:
    EventLoopTimer(std::function<void()> action, QObject* owner) : timer_(new QTimer(owner)) {
        timer_->setSingleShot(true);
        timer_->setTimerType(kHintTimerType);
        QObject::connect(timer_, &QTimer::timeout, std::move(action));
    }
    ~EventLoopTimer() override { delete timer_.data(); }
    EventLoopTimer(const EventLoopTimer&) = delete;
    EventLoopTimer& operator=(const EventLoopTimer&) = delete;

    void Start(int ms) override {
        if (timer_ != nullptr) {
            timer_->start(ms);
        }
    }
    void Stop() override {
        if (timer_ != nullptr) {
            timer_->stop();
        }
    }
    bool IsActive() const override { return timer_ != nullptr && timer_->isActive(); }

private:
    QPointer<QTimer> timer_; // owned by this, and by the owner too where one is given
};

class EventLoopTimerSource : public HintTimerSource {
public:
    explicit EventLoopTimerSource(QObject* owner) : owner_(owner) {}
    std::unique_ptr<HintTimer> Make(std::function<void()> action) override {
        return std::make_unique<EventLoopTimer>(std::move(action), owner_);
    }

private:
    QPointer<QObject> owner_;
};

} // namespace

std::shared_ptr<HintTimerSource> EventLoopTimers(QObject* owner) {
    return std::make_shared<EventLoopTimerSource>(owner);
}

} // namespace plavun::balloon
