#pragma once
// Part of the stand-in for Raize's TRzBalloonHints: the balloon itself, a frameless
// top-level window that stays on top, never takes the focus and lets the mouse through.

#include "balloonhints/BalloonLayout.h"

#include <QWidget>

namespace plavun::balloon {

class BalloonWindow : public QWidget {
    Q_OBJECT
public:
    BalloonWindow();

    // Lays `text` out in `font`, wrapped at `wrapWidth`, and shows the balloon beside
    // the pointer at `cursor` on the screen that holds it.
    void ShowText(const QString& text, const QFont& font, int wrapWidth, QPoint cursor);

    const TextLayout& Layout() const { return layout_; }
    bool TailLeft() const { return tailLeft_; }
    bool TailBottom() const { return tailBottom_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateMask();

    TextLayout layout_;
    bool tailLeft_ = true;
    bool tailBottom_ = true;
};

} // namespace plavun::balloon
