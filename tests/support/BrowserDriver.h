#pragma once
// Drives the folder browser from inside its own modal loop.

#include "shell/FolderBrowser.h"

#include <QApplication>
#include <QTimer>
#include <functional>

namespace plavun::test {

// Calls `open`, which shows the folder browser modally, with `step` acting on the
// browser once it is shown; the browser is cancelled afterwards if the step left it
// open. Any other modal window that comes up instead is closed.
template <class Open>
auto DriveBrowser(const std::function<void(shell::FolderBrowserDialog*)>& step, Open&& open) {
    QTimer::singleShot(0, [step] {
        auto* dialog = qobject_cast<shell::FolderBrowserDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            if (QWidget* other = QApplication::activeModalWidget()) {
                other->close();
            }
            return;
        }
        step(dialog);
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
    return open();
}

} // namespace plavun::test
