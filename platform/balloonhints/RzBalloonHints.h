#pragma once
// Stand-in for Raize's TRzBalloonHints: shows the application's hints (a widget's
// toolTip) as speech-bubble balloons instead of plain hint boxes.

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

class TRzBalloonHints : public QObject {
    Q_OBJECT
public:
    explicit TRzBalloonHints(QObject* parent = nullptr);
    ~TRzBalloonHints() override;

    int HintPause = 500;        // ms the mouse must rest before a balloon shows
    int HintShortPause = 50;    // ms when moving on while a balloon shows
    int HintHidePause = 2500;   // ms a balloon stays
    int CaptionWidth = 250;     // wrap width of the text, pixels

    // The balloon on screen now, or nullptr.
    QWidget* CurrentBalloon() const;
};

namespace plavun::balloon {

// Where a balloon of the given outer size goes for a pointer at `cursor` on `screen`:
// above and to the right of the pointer, flipped below and/or to the left where it
// would leave the screen. `tailLeft`/`tailBottom` tell the corner that the tail sits
// in (the one nearest the pointer).
struct Placement {
    QRect rect;
    bool tailLeft = true;
    bool tailBottom = true;
};
Placement Place(QSize balloon, QPoint cursor, const QRect& screen);

} // namespace plavun::balloon
