#pragma once
// Stand-in for Raize Components' TRzButton: a push button drawn flat.

#include <QPushButton>

// A flat push button: a button face with a one-pixel frame (darker while the button
// has the focus) that draws no focus rectangle. Its default size is 75 x 25.
class TRzButton : public QPushButton {
    Q_OBJECT
public:
    explicit TRzButton(QWidget* parent = nullptr);

    static constexpr int kDefaultHeight = 25;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
