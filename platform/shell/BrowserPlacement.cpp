// Placement of the folder browser over its owner.

#include "shell/BrowserPlacement.h"

namespace plavun::shell {

QPoint PlaceBrowser(QSize browser, const QRect& owner, const QRect& screen) {
    // Integer edges one past the last pixel, so sizes compare without off-by-one.
    const int ownerRight = owner.x() + owner.width();
    const int ownerBottom = owner.y() + owner.height();
    const int screenRight = screen.x() + screen.width();
    const int screenBottom = screen.y() + screen.height();

    int x = owner.x() + (owner.width() - browser.width()) / 2;
    int y = owner.y() + (owner.height() - browser.height()) / 2;
    if (x + browser.width() > screenRight) {
        x = ownerRight - browser.width();
    }
    if (y + browser.height() > screenBottom) {
        y = ownerBottom - browser.height();
    }
    return {x < 0 ? 0 : x, y < 0 ? 0 : y};
}

} // namespace plavun::shell
