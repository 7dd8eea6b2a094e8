#pragma once
// Stand-in for Raize's TRzBalloonHints: shows the application's hints (a widget's
// toolTip) as speech-bubble balloons instead of plain hint boxes.

#include "balloonhints/HintTimers.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <memory>

class QWidget;

namespace plavun::balloon {
class BalloonWindow;
}

// Once made, it watches the whole application (an event filter on the application
// object) and takes over the hint of every widget with a non-empty toolTip, which it
// shows as plain text: Qt's own tooltip never shows for such a widget. A balloon shows
// when the mouse has rested HintPause ms over the control (HintShortPause when moving on
// from a control whose balloon was showing), and goes after HintHidePause ms, at any key
// press, mouse click or wheel turn, or when the mouse leaves the control; crossing space
// without a hint for less than HintPause ms still counts as moving on. The balloon is a
// rounded box in the tool-tip colours (QPalette::ToolTipBase and ToolTipText) outlined
// in QPalette::Dark, its text left-aligned in the application font, with a tail of two
// circles towards the pointer. Its pauses are kept by timers from `timers`: Qt's own
// unless another source is given.
class TRzBalloonHints : public QObject {
    Q_OBJECT
public:
    explicit TRzBalloonHints(
        QObject* parent = nullptr,
        const std::shared_ptr<plavun::balloon::HintTimerSource>& timers = nullptr);
    ~TRzBalloonHints() override;

    int HintPause = 500;      // ms the mouse must rest before a balloon shows
    int HintShortPause = 50;  // ms when moving on while a balloon shows
    int HintHidePause = 2500; // ms a balloon stays
    int CaptionWidth = 250;   // wrap width of the text, pixels

    // The balloon on screen now, or nullptr.
    QWidget* CurrentBalloon() const;

    // The control whose hint the balloon on screen shows, or nullptr.
    QWidget* CurrentControl() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PointerAt(QWidget* receiver, QPoint local, QPoint global);
    void PointerLeft();
    void Cancel();
    void ShowNow();
    void Hide();

    std::unique_ptr<plavun::balloon::BalloonWindow> balloon_;
    QPointer<QWidget> target_;   // the hint control under the pointer
    QPointer<QWidget> shownFor_; // the control whose balloon is on screen
    bool doneForTarget_ = false; // shown (or cancelled) once while the pointer stays
    int pendingPause_ = 0;       // pause for target_, chosen when the pointer arrived
    QPoint lastGlobal_;          // the pointer, in screen coordinates
    using Timer = std::unique_ptr<plavun::balloon::HintTimer>;
    Timer showTimer_;     // restarted while the pointer moves over target_
    Timer hideTimer_;     // the balloon's time on screen
    Timer movingOnTimer_; // a balloon was showing until a moment ago
};

namespace plavun::balloon {

// Where a balloon of the given outer size goes for a pointer at `cursor` on `screen`:
// above and to the right of the pointer, flipped below and/or to the left where it
// would leave the screen. `tailLeft`/`tailBottom` tell the corner that the tail sits
// in (the one nearest the pointer).
struct Placement {
    QRect Rect;
    bool TailLeft = true;
    bool TailBottom = true;
};
Placement Place(QSize balloon, QPoint cursor, const QRect& screen);

} // namespace plavun::balloon
