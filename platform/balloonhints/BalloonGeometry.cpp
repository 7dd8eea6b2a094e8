// Part of the stand-in for Raize's TRzBalloonHints: balloon measures and placement.

#include "balloonhints/BalloonGeometry.h"
#include "balloonhints/RzBalloonHints.h"

#include <algorithm>

namespace plavun::balloon {

QSize OuterSize(QSize box) {
    return {box.width(), box.height() + kTailHeight};
}

Shape ShapeOf(QSize outer, bool tailLeft, bool tailBottom) {
    const int boxHeight = std::max(0, outer.height() - kTailHeight);
    Shape shape;
    shape.Box = QRect(0, tailBottom ? 0 : kTailHeight, outer.width(), boxHeight);

    // Circles in a bottom-left tail, then mirrored for the other corners.
    const qreal nearD = 8.0, farD = 5.0;
    QRectF nearC(7.0, boxHeight + 1.5, nearD, nearD);
    QRectF farC(1.5, outer.height() - farD - 0.5, farD, farD);
    auto mirror = [&](QRectF r) {
        if (!tailLeft) {
            r.moveLeft(outer.width() - r.right());
        }
        if (!tailBottom) {
            r.moveTop(outer.height() - r.bottom());
        }
        return r;
    };
    shape.NearCircle = mirror(nearC);
    shape.FarCircle = mirror(farC);
    return shape;
}

} // namespace plavun::balloon

namespace {

// One axis of the placement: the balloon's first coordinate, and whether it went to the
// preferred side of the pointer. "After" is the side of larger coordinates (right,
// below); the balloon then covers [pointer + 1, pointer + length], and before the
// pointer [pointer - length, pointer - 1]. `low`..`high` is the screen's span, both
// inclusive. Where neither side fits, the one with more room wins and the balloon is
// pushed back onto the screen.
struct AxisPlace {
    int start;
    bool preferred;
};

AxisPlace PlaceAxis(int pointer, int length, int low, int high, bool preferAfter) {
    const int afterStart = pointer + 1;
    const int beforeStart = pointer - length;
    const bool afterFits = afterStart >= low && afterStart + length - 1 <= high;
    const bool beforeFits = beforeStart >= low && pointer - 1 <= high;
    const bool preferredFits = preferAfter ? afterFits : beforeFits;
    const bool otherFits = preferAfter ? beforeFits : afterFits;

    bool after = preferAfter;
    if (!preferredFits) {
        if (otherFits) {
            after = !preferAfter;
        } else {
            const long long roomAfter = static_cast<long long>(high) - pointer;
            const long long roomBefore = static_cast<long long>(pointer) - low;
            if (roomAfter != roomBefore) {
                after = roomAfter > roomBefore;
            }
        }
    }
    const int start =
        std::clamp(after ? afterStart : beforeStart, low, std::max(low, high - length + 1));
    return {start, after == preferAfter};
}

} // namespace

namespace plavun::balloon {

Placement Place(QSize balloon, QPoint cursor, const QRect& screen) {
    const AxisPlace x = PlaceAxis(cursor.x(), balloon.width(), screen.left(), screen.right(), true);
    const AxisPlace y =
        PlaceAxis(cursor.y(), balloon.height(), screen.top(), screen.bottom(), false);
    Placement placement;
    placement.Rect = QRect(QPoint(x.start, y.start), balloon);
    placement.TailLeft = x.preferred;   // to the right of the pointer: tail on the left
    placement.TailBottom = y.preferred; // above the pointer: tail at the bottom
    return placement;
}

} // namespace plavun::balloon
