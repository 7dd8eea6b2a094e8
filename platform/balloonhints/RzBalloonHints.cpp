// Stand-in for Raize's TRzBalloonHints: the hint rules, kept by an application-wide
// event filter.

#include "balloonhints/RzBalloonHints.h"
#include "balloonhints/BalloonWindow.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {

// The control whose hint the pointer over `widget` asks for: the widget itself or the
// nearest of its parents, within its window, that has a hint.
QWidget* HintControlOf(QWidget* widget) {
    // The hint is tested before the window check, so a window's own hint counts, but a dialog
    // never borrows one from the window that is its parent.
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (!w->toolTip().isEmpty()) {
            return w;
        }
        if (w->isWindow()) {
            break;
        }
    }
    return nullptr;
}

} // namespace

TRzBalloonHints::TRzBalloonHints(QObject* parent,
                                 const std::shared_ptr<plavun::balloon::HintTimerSource>& timers)
    : QObject(parent) {
    // With `this` as owner, the default timers are also QTimer children of this object.
    const auto source = timers != nullptr ? timers : plavun::balloon::EventLoopTimers(this);
    showTimer_ = source->Make([this] { ShowNow(); });
    // A balloon that runs out its time also ends the moving-on state, so the next control waits
    // the full HintPause. The lambda reads movingOnTimer_ when it fires, which is why that timer
    // can be made after this one.
    hideTimer_ = source->Make([this] {
        Hide();
        movingOnTimer_->Stop();
    });
    // Its action is empty because only IsActive is ever asked of it.
    movingOnTimer_ = source->Make([] {});
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
    }
}

TRzBalloonHints::~TRzBalloonHints() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
    }
}

QWidget* TRzBalloonHints::CurrentBalloon() const {
    // The window is kept and reused once made, so visibility, not existence, tells whether a
    // balloon is showing.
    if (balloon_ != nullptr && balloon_->isVisible()) {
        return balloon_.get();
    }
    return nullptr;
}

QWidget* TRzBalloonHints::CurrentControl() const {
    return CurrentBalloon() != nullptr ? shownFor_.data() : nullptr;
}

bool TRzBalloonHints::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    // The balloon's own events must not be taken for those of a control under the pointer.
    if (balloon_ != nullptr && widget == balloon_.get()) {
        return false;
    }

    switch (event->type()) {
    case QEvent::ToolTip:
        // Qt's own tooltip for a control with a hint: the balloon shows it instead.
        return HintControlOf(widget) != nullptr;
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Moves with a button held, as in a drag, neither choose a target nor restart the pause.
        if (mouse->buttons() == Qt::NoButton) {
            PointerAt(widget, mouse->position().toPoint(), mouse->globalPosition().toPoint());
        }
        break;
    }
    case QEvent::Enter: {
        const auto* enter = static_cast<QEnterEvent*>(event);
        PointerAt(widget, enter->position().toPoint(), enter->globalPosition().toPoint());
        break;
    }
    case QEvent::Leave:
        // Leaving an ancestor, such as the whole window, also means leaving the target. Leaving a
        // mere child of the target does not, since the pointer may still be over the target.
        if (target_ != nullptr && (widget == target_ || widget->isAncestorOf(target_))) {
            PointerLeft();
        }
        break;
    case QEvent::Hide:
        if (widget == target_) {
            PointerLeft();
        }
        break;
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
        // The event still goes on to its widget, as the filter returns false below. One key press
        // may come here twice, as ShortcutOverride and KeyPress, and the second Cancel changes
        // nothing.
        Cancel();
        break;
    default:
        break;
    }
    return false;
}

void TRzBalloonHints::PointerAt(QWidget* receiver, QPoint local, QPoint global) {
    lastGlobal_ = global;
    // A mouse event climbs from the widget under the pointer to its parents; looking
    // down from the receiver finds that same widget each time.
    QWidget* under = receiver->childAt(local);
    QWidget* control = HintControlOf(under != nullptr ? under : receiver);
    // The pause is chosen once, on arrival. Going from a showing balloon into hintless space
    // starts movingOnTimer_ for 500 ms: a control reached after 200 ms gets the 50 ms pause, one
    // reached after 600 ms gets 500 ms again.
    if (control != target_) {
        const bool wasShowing = CurrentBalloon() != nullptr;
        const bool movingOn = wasShowing || movingOnTimer_->IsActive();
        if (wasShowing) {
            Hide();
            movingOnTimer_->Start(HintPause);
        }
        target_ = control;
        doneForTarget_ = false;
        pendingPause_ = movingOn ? HintShortPause : HintPause;
    }
    if (target_ == nullptr || doneForTarget_) {
        showTimer_->Stop();
        return;
    }
    // Each move restarts the countdown, so it runs out only when the pointer rests.
    showTimer_->Start(pendingPause_);
}

void TRzBalloonHints::PointerLeft() {
    if (CurrentBalloon() != nullptr) {
        Hide();
        movingOnTimer_->Start(HintPause);
    }
    target_ = nullptr;
    showTimer_->Stop();
}

void TRzBalloonHints::Cancel() {
    Hide();
    showTimer_->Stop();
    movingOnTimer_->Stop();
    // target_ is kept, so further moves over the same control find it done and show nothing;
    // leaving it and coming back clears this.
    doneForTarget_ = true;
}

void TRzBalloonHints::ShowNow() {
    // Checked afresh because the control may have been destroyed, hidden or stripped of its hint
    // while the timer ran.
    if (target_ == nullptr || doneForTarget_ || !target_->isVisible()) {
        return;
    }
    const QString text = target_->toolTip();
    if (text.isEmpty() || QGuiApplication::mouseButtons() != Qt::NoButton) {
        return;
    }
    if (balloon_ == nullptr) {
        balloon_ = std::make_unique<plavun::balloon::BalloonWindow>();
    }
    balloon_->ShowText(text, QApplication::font(), CaptionWidth, lastGlobal_);
    shownFor_ = target_;
    doneForTarget_ = true;
    // From here the visible balloon itself marks the next change of control as moving on.
    movingOnTimer_->Stop();
    hideTimer_->Start(HintHidePause);
}

// Works before any balloon exists, and leaves target_ and movingOnTimer_ to the callers, which
// differ in what should follow.
void TRzBalloonHints::Hide() {
    hideTimer_->Stop();
    shownFor_ = nullptr;
    if (balloon_ != nullptr) {
        balloon_->hide();
    }
}
