#pragma once
// Stand-in for Raize Components' TRzGroupBox: a group box drawn flat.

#include <QGroupBox>

// A group box with a flat one-pixel frame on all four sides and its caption on top,
// at the left over the frame line. An empty caption draws the frame alone.
class TRzGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit TRzGroupBox(QWidget* parent = nullptr);

    // Where the caption sits (empty when there is none) and the frame's rectangle.
    QRect CaptionRect() const;
    QRect FrameRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
