#pragma once
// Where the folder browser opens relative to the window that owns it.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace plavun::shell {

// The top-left corner for a browser of size `browser` owned by a window whose frame is
// `owner`, on a screen whose available area is `screen`: centred over the owner; where
// that would run past the screen's right (bottom) edge, the browser's right (bottom)
// edge is aligned with the owner's instead; a negative coordinate becomes 0.
QPoint PlaceBrowser(QSize browser, const QRect& owner, const QRect& screen);

} // namespace plavun::shell
