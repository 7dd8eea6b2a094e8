#pragma once
// Drives the next modal message box from inside its own event loop: records what it
// shows, then presses a key on it.

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace plavun::test {

struct SeenBox {
    bool seen = false;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QStringList buttons;
    QRect geometry;      // the box with its frame, on the screen
    QRect labelGeometry; // the text label, inside the box
    QRect okGeometry;    // the first button, on the screen
    QImage labelPicture; // the label as it paints itself, on white
    QImage labelGrab;    // the label as the screen shows it, at the screen's scale
    QFont labelFont;
    bool closedByKey = false;
};

// Once a modal message box is up (checked every few milliseconds, for a while), fills
// `seen` and sends `key` to the box's focused control.
inline void CloseNextBox(std::shared_ptr<SeenBox> seen, int key = Qt::Key_Return,
                         int triesLeft = 500) {
    QTimer::singleShot(triesLeft == 500 ? 0 : 10, [seen, key, triesLeft] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            if (triesLeft > 0) {
                CloseNextBox(seen, key, triesLeft - 1);
            }
            return;
        }
        seen->seen = true;
        seen->title = box->windowTitle();
        seen->icon = box->icon();
        seen->text = box->text();
        seen->format = box->textFormat();
        for (QAbstractButton* button : box->buttons()) {
            seen->buttons.append(button->text());
        }
        seen->geometry = box->frameGeometry();
        if (!box->buttons().isEmpty()) {
            const QAbstractButton* ok = box->buttons().constFirst();
            seen->okGeometry = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        }
        if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            seen->labelGeometry = label->geometry();
            seen->labelFont = label->font();
            seen->labelPicture = QImage(label->size(), QImage::Format_ARGB32);
            seen->labelPicture.fill(Qt::white);
            const_cast<QLabel*>(label)->render(&seen->labelPicture, QPoint(), QRegion(),
                                               QWidget::DrawChildren);
            seen->labelGrab = const_cast<QLabel*>(label)->grab().toImage();
        }
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr || target->window() != box) {
            target = box;
        }
        QTest::keyClick(target, Qt::Key(key));
        seen->closedByKey = !box->isVisible();
        if (!seen->closedByKey) {
            box->done(0); // let the test go on; it fails on closedByKey
        }
    });
}

inline std::shared_ptr<SeenBox> CloseNextBoxWith(int key = Qt::Key_Return) {
    auto seen = std::make_shared<SeenBox>();
    CloseNextBox(seen, key);
    return seen;
}

} // namespace plavun::test
