#pragma once
// Part of the stand-in for Raize's TRzBalloonHints: the fixed measures of a balloon and
// where its box and tail lie inside the balloon window.

#include <QRect>
#include <QRectF>
#include <QSize>

namespace plavun::balloon {

inline constexpr int kMargin = 15;       // between the box's edge and the text, every side
inline constexpr int kMinBoxWidth = 55;  // narrowest box
inline constexpr int kCornerRadius = 10; // of the box's rounded corners
inline constexpr int kTailHeight = 14;   // strip beside the box that holds the tail

// The balloon window for a box of `box`: the box plus the tail strip above or below it.
QSize OuterSize(QSize box);

// The parts of a balloon window of size `outer`, in its own coordinates. The box fills
// the window but for the tail strip; the tail is two circles, the larger next to the
// box and the smaller next to the window corner that points at the mouse pointer.
struct Shape {
    QRect Box;
    QRectF NearCircle; // the larger circle, next to the box
    QRectF FarCircle;  // the smaller circle, next to the pointer
};
Shape ShapeOf(QSize outer, bool tailLeft, bool tailBottom);

} // namespace plavun::balloon
