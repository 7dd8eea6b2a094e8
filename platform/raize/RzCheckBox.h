#pragma once
// Stand-in for Raize Components' TRzCheckBox: a check box drawn flat.

#include <QCheckBox>

// A flat check box: a flat square with a one-pixel frame in place of the sunken box;
// caption, focus rectangle, keys and access key work as in any check box.
class TRzCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TRzCheckBox(QWidget* parent = nullptr);

    // Where the square is drawn.
    QRect IndicatorRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
