// The error box, standing in for the Windows message box the program shows its
// failures in: a QMessageBox sized and placed the way that box is.

#include "vcl/ErrorBox.h"
#include "vcl/LeftToRightText.h"
#include "vcl/Placement.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTextBoundaryFinder>
#include <QWidget>
#include <algorithm>

namespace plavun::vcl {

namespace {

constexpr QChar kBreakOpportunity(0x200B); // zero-width space

// A carriage return starts a new line: CR LF and a lone CR become LF.
QString WithLineFeeds(const QString& text) {
    QString lines;
    lines.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r')) {
            lines += QLatin1Char('\n');
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
                ++i;
            }
        } else {
            lines += text[i];
        }
    }
    return lines;
}

bool IsSpace(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\t');
}

// Word wrap breaks lines only between words; a run with no space in it (a long path)
// wider than `width` gets break opportunities: after each path separator, and where
// the piece since the last one would grow wider than `width`, before its next letter.
QString BreakWideRuns(const QString& text, const QFontMetrics& metrics, int width) {
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !IsSpace(text[end])) {
            ++end;
        }
        const QString run = text.mid(start, end - start);
        if (metrics.horizontalAdvance(run) <= width) {
            out += run;
        } else {
            QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, run);
            QString piece;
            qsizetype from = 0;
            for (qsizetype to = letters.toNextBoundary(); to != -1; to = letters.toNextBoundary()) {
                const QString letter = run.mid(from, to - from);
                from = to;
                if (!piece.isEmpty() && metrics.horizontalAdvance(piece + letter) > width) {
                    out += kBreakOpportunity;
                    piece.clear();
                }
                out += letter;
                piece += letter;
                if (letter == QLatin1String("\\") || letter == QLatin1String("/")) {
                    out += kBreakOpportunity;
                    piece.clear();
                }
            }
        }
        if (end < text.size()) {
            out += text[end];
        }
        start = end + 1;
    }
    return out;
}

// Paints the box's label with each line inside a LEFT-TO-RIGHT OVERRIDE, so that no
// letter of a right-to-left script in a path reorders the text around it: every
// character shows in the order it is stored. The label's text stays as it was.
class LeftToRightPainter final : public QObject {
public:
    using QObject::QObject;

    static int Flags(const QLabel* label) {
        return int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* label = qobject_cast<QLabel*>(watched);
        if (label == nullptr || event->type() != QEvent::Paint) {
            return false;
        }
        QPainter painter(label);
        QStyleOption option;
        option.initFrom(label);
        const int margin = label->margin();
        const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        label->style()->drawItemText(&painter, room, Flags(label), option.palette,
                                     label->isEnabled(), LeftToRight(label->text()),
                                     label->foregroundRole());
        return true;
    }
};

class ErrorBox final : public QMessageBox {
public:
    ErrorBox(const QString& text, QWidget* parent)
        : QMessageBox(QMessageBox::Critical, QStringLiteral("Error"), QString(), QMessageBox::Ok,
                      parent) {
        const QScreen* screen = parent != nullptr ? parent->screen() : nullptr;
        if (screen == nullptr) {
            screen = QGuiApplication::primaryScreen();
        }
        screen_ = screen->geometry();
        available_ = screen->availableGeometry();
        // The box has no frame before it is shown; it gets the same decorations as the
        // window it is shown over.
        if (const QWidget* window = parent != nullptr ? parent->window() : nullptr;
            window != nullptr && window->isVisible()) {
            decorations_ = std::max(0, window->frameGeometry().height() - window->height());
        }
        wrapWidth_ = std::max(1, screen_.width() / 2);
        setTextFormat(Qt::PlainText);
        QLabel* label = Label();
        setText(BreakWideRuns(WithLineFeeds(text),
                              label != nullptr ? label->fontMetrics() : fontMetrics(), wrapWidth_));
        if (label != nullptr) {
            label->setLayoutDirection(Qt::LeftToRight);
            label->installEventFilter(new LeftToRightPainter(label));
        }
        setDefaultButton(QMessageBox::Ok);
        setEscapeButton(QMessageBox::Ok);
        placement_ = new plavun::vcl::FramePlacement(this, [this](QSize frame) {
            return plavun::vcl::Fitted(plavun::vcl::Centred(frame, screen_), frame, available_);
        });
    }

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (QLabel* label = Label(); label != nullptr) {
            // Lines wrap at half the screen's width; a box with shorter lines is as wide
            // as its longest line. The label is as high as its lines are when painted,
            // marks and all.
            const QFontMetrics metrics = label->fontMetrics();
            const int unbroken = LeftToRightTextSize(metrics, label->text(), 0).width() + 1;
            label->setWordWrap(true);
            const QMargins frame = label->contentsMargins();
            const int around = frame.left() + frame.right() + 2 * label->margin();
            const int width = std::min(unbroken, wrapWidth_);
            const int height =
                LeftToRightTextSize(metrics, label->text(), LeftToRightPainter::Flags(label), width)
                    .height();
            label->setFixedSize(width + around,
                                height + frame.top() + frame.bottom() + 2 * label->margin());
        }
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (QLayout* box = layout(); box != nullptr) {
            QSize size = LaidOut(box);
            // A text taller than the screen has room for scrolls inside the box, so that
            // the whole box, its button too, stays on the screen.
            const int room = available_.height() - decorations_;
            QLabel* label = Label();
            if (size.height() > room && label != nullptr) {
                QScrollArea* scroll = ScrollAreaFor(label);
                const int shown = std::max(label->fontMetrics().height(),
                                           label->height() - (size.height() - room));
                scroll->setFixedSize(
                    label->width() + scroll->verticalScrollBar()->sizeHint().width(), shown);
                size = LaidOut(box);
            }
            setFixedSize(size);
        }
        // The whole window, frame and all, goes to the middle of the screen; again once
        // the window manager has added the frame.
        placement_->Place();
    }

private:
    QLabel* Label() const { return findChild<QLabel*>(QStringLiteral("qt_msgbox_label")); }

    static QSize LaidOut(QLayout* box) {
        box->invalidate();
        box->activate();
        const int width = box->totalSizeHint().width();
        return {width, box->hasHeightForWidth() ? box->totalHeightForWidth(width)
                                                : box->totalSizeHint().height()};
    }

    // The scroll area that holds the label in the box's layout, put in its place the
    // first time.
    QScrollArea* ScrollAreaFor(QLabel* label) {
        if (auto* scroll = findChild<QScrollArea*>(QStringLiteral("ErrorText"));
            scroll != nullptr) {
            return scroll;
        }
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("ErrorText"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFocusPolicy(Qt::NoFocus); // Enter and Esc still press OK
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setBackgroundRole(QPalette::Window);
        scroll->viewport()->setBackgroundRole(QPalette::Window);
        delete layout()->replaceWidget(label, scroll);
        scroll->setWidget(label);
        return scroll;
    }

    QRect screen_;
    QRect available_;
    int decorations_ = 0;
    int wrapWidth_ = 1;
    plavun::vcl::FramePlacement* placement_ = nullptr; // owned by the box
};

} // namespace

void ShowErrorBox(const QString& text, QWidget* parent) {
    ErrorBox box(text, parent);
    box.exec();
}

} // namespace plavun::vcl
