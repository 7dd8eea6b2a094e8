// Where a top-level window goes, reckoned with its frame.

#include "vcl/Placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace plavun::vcl {
namespace {

int FittedStart(int wanted, int length, int start, int size) {
    if (length >= size) {
        return start;
    }
    return std::clamp(wanted, start, start + size - length);
}

} // namespace

QPoint Centred(QSize frame, const QRect& area) {
    return QPoint(area.x() + (area.width() - frame.width()) / 2,
                  area.y() + (area.height() - frame.height()) / 2);
}

QPoint Fitted(QPoint wanted, QSize frame, const QRect& area) {
    return QPoint(FittedStart(wanted.x(), frame.width(), area.x(), area.width()),
                  FittedStart(wanted.y(), frame.height(), area.y(), area.height()));
}

QRect AvailableArea(const QWidget* window) {
    const QScreen* screen = window != nullptr ? window->screen() : nullptr;
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

FramePlacement::FramePlacement(QWidget* window, FramePlacer place, FrameArea fitInto)
    : QObject(window), window_(window), place_(std::move(place)), fitInto_(std::move(fitInto)) {
    window->installEventFilter(this);
}

void FramePlacement::Fit() {
    const QRect area = fitInto_();
    if (area.isEmpty()) {
        return;
    }
    const QSize decorations = Frame().size() - window_->size();
    const QSize room = (area.size() - decorations).expandedTo(window_->minimumSize());
    const QSize fitted = window_->size().boundedTo(room);
    if (fitted != window_->size()) {
        window_->resize(fitted);
    }
}

QRect FramePlacement::Frame() const {
    // Until the window is on the screen the widget holds its size and place; after, the
    // window system's window knows its frame first (the widget learns of it only when
    // the window next moves or is resized).
    if (const QWindow* handle = window_->windowHandle(); handle != nullptr && handle->isExposed()) {
        return handle->frameGeometry();
    }
    return window_->frameGeometry();
}

void FramePlacement::Place() {
    if (fitInto_ != nullptr) {
        Fit();
    }
    const QRect frame = Frame();
    placedFor_ = frame.size();
    const QPoint corner = place_ != nullptr     ? place_(placedFor_)
                          : fitInto_ != nullptr ? Fitted(frame.topLeft(), placedFor_, fitInto_())
                                                : frame.topLeft();
    if (frame.topLeft() == corner) {
        return;
    }
    // Once the window is on the screen, its frame is placed rather than its inside: the
    // window manager puts the frame there, whatever size it turns out to be. Before, the
    // widget's own place is what the window gets when it is mapped.
    if (QWindow* handle = window_->windowHandle(); handle != nullptr && handle->isExposed()) {
        handle->setFramePosition(corner);
    } else {
        window_->move(corner);
    }
}

bool FramePlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        if (event->type() == QEvent::Show) {
            // The window exists in the window system by now.
            if (QWindow* handle = window_->windowHandle(); handle != watching_) {
                if (handle != nullptr) {
                    handle->installEventFilter(this);
                }
                watching_ = handle;
            }
            exposed_ = false;
            Place();
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::Expose:
        // On the screen now, with whatever frame the window manager has given it.
        if (!exposed_ && watching_ != nullptr && watching_->isExposed()) {
            exposed_ = true;
            Place();
        } else if (exposed_ && Frame().size() != placedFor_) {
            Place();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // A frame that has come or changed; a move by the user leaves its size.
        if (exposed_ && Frame().size() != placedFor_) {
            Place();
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace plavun::vcl
