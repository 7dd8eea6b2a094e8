#pragma once
// A clock for the balloon hints that moves only when the test says so: timers started
// on it fire, in the order of their deadlines, while Advance lets time pass.

#include "balloonhints/HintTimers.h"

#include <QCoreApplication>

#include <functional>
#include <memory>
#include <vector>

namespace plavun::balloon::test {

class ManualTimers : public HintTimerSource {
public:
    std::unique_ptr<HintTimer> Make(std::function<void()> action) override {
        auto timer = std::make_unique<Timer>(*this, std::move(action));
        timers_.push_back(timer.get());
        return timer;
    }

    long long Now() const { return now_; }

    // Lets `ms` milliseconds pass, firing every timer that falls due on the way.
    void Advance(int ms) {
        AdvanceUntil([] { return false; }, ms);
    }

    // Lets time pass until `done` holds, for `limit` ms at most; whether it holds.
    // `done` is asked before any time passes and after each timer fires.
    bool AdvanceUntil(const std::function<bool()>& done, int limit) {
        const long long end = now_ + limit;
        QCoreApplication::processEvents();
        while (!done()) {
            Timer* next = NextDue(end);
            if (next == nullptr) {
                now_ = end;
                return false;
            }
            now_ = next->deadline;
            next->active = false;
            next->action();
            QCoreApplication::processEvents();
        }
        return true;
    }

private:
    struct Timer : HintTimer {
        Timer(ManualTimers& clock, std::function<void()> a) : owner(clock), action(std::move(a)) {}
        ~Timer() override { std::erase(owner.timers_, this); }
        void Start(int ms) override {
            active = true;
            deadline = owner.now_ + ms;
            order = ++owner.started_;
        }
        void Stop() override { active = false; }
        bool IsActive() const override { return active; }

        ManualTimers& owner;
        std::function<void()> action;
        bool active = false;
        long long deadline = 0;
        long long order = 0; // timers due at once fire in the order they were started
    };

    Timer* NextDue(long long end) const {
        Timer* next = nullptr;
        for (Timer* t : timers_) {
            if (t->active && t->deadline <= end &&
                (next == nullptr || t->deadline < next->deadline ||
                 (t->deadline == next->deadline && t->order < next->order))) {
                next = t;
            }
        }
        return next;
    }

    std::vector<Timer*> timers_;
    long long now_ = 0;
    long long started_ = 0;
};

} // namespace plavun::balloon::test
