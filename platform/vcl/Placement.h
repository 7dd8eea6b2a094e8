#pragma once
// Where a top-level window goes, reckoned with its frame. A window shown on X11 gets its
// frame from the window manager only after it is mapped, so a place worked out when it
// is shown is out by the frame's size; FramePlacement works it out again once the frame
// is known.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWindow>

#include <functional>

class QWidget;

namespace plavun::vcl {

// Where the top-left corner of a frame of `frame` size goes so that it is centred in
// `area`.
QPoint Centred(QSize frame, const QRect& area);

// `wanted` when a frame of `frame` size fits in `area` there, else the nearest corner
// that keeps it wholly in `area` (its top-left corner inside `area` when it is larger).
QPoint Fitted(QPoint wanted, QSize frame, const QRect& area);

// Gives the top-left corner of `window`'s frame for the size of that frame.
using FramePlacer = std::function<QPoint(QSize frame)>;

// Gives the area a window's frame is to fit in (a screen's available geometry).
using FrameArea = std::function<QRect()>;

// The area of the screen `window` is on (the primary screen's before it has one).
QRect AvailableArea(const QWidget* window);

// Keeps `window` (a top-level widget, which owns it) where `place` says: when it is
// shown, when Place is called, and again each time the size of its frame changes while
// it is on the screen (when the window manager adds the frame, or changes it). The place
// is given as the frame's, so the window manager puts the frame there, however late it
// comes. Without `fitInto` the window's own size is left as it is; with it, a window
// whose frame is larger than that area is first made smaller (no smaller than its
// minimum size), so that the whole window, frame and all, fits in it. Without `place`
// the window stays where it is (where the window manager put it), moved as little as
// keeps it in `fitInto`.
class FramePlacement : public QObject {
public:
    FramePlacement(QWidget* window, FramePlacer place, FrameArea fitInto = nullptr);

    void Place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect Frame() const;
    void Fit();

    QWidget* window_;
    QPointer<QWindow> watching_; // the window system's window, once there is one
    FramePlacer place_;
    FrameArea fitInto_;
    QSize placedFor_;      // the frame's size the window was last placed for
    bool exposed_ = false; // placed since it came on the screen
};

} // namespace plavun::vcl
