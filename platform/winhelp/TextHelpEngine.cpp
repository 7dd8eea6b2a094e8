// The help engine stand-in: an HTML help book shown in a help window of its own.

#include "winhelp/TextHelpEngine.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "vcl/Placement.h"

namespace plavun::winhelp {

namespace {

void ShowMissingBook(const QString& helpFile) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Pomocník"),
                    QStringLiteral("Súbor pomocníka %1 sa nenašiel.").arg(helpFile),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

TextHelpEngine::TextHelpEngine(QStringList searchDirs) : searchDirs_(std::move(searchDirs)) {}

TextHelpEngine::~TextHelpEngine() {
    // Once the application object is gone its widgets may be too; then there is
    // nothing left to free safely.
    if (QCoreApplication::instance() != nullptr) {
        Quit();
    }
}

void TextHelpEngine::ShowContext(const QString& helpFile, int context) {
    const QString book = FindHelpBook(helpFile, searchDirs_);
    if (book.isEmpty()) {
        ShowMissingBook(helpFile);
        return;
    }
    if (window_ == nullptr) {
        window_ = new QWidget(nullptr, Qt::Window);
        window_->setAttribute(Qt::WA_QuitOnClose, false);
        window_->resize(520, 420);
        // On a small screen, or at a large scale factor, the window is made smaller so
        // that it fits, frame and all, and kept on its screen.
        QWidget* window = window_;
        new vcl::FramePlacement(window, nullptr, [window] { return vcl::AvailableArea(window); });
        browser_ = new QTextBrowser(window_);
        browser_->setOpenLinks(true);
        browser_->setOpenExternalLinks(false);
        auto* layout = new QVBoxLayout(window_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser_);
        // Esc closes the help window, as it closes the help engine's own; the next topic
        // asked for opens it again.
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window_);
        escape->setContext(Qt::WindowShortcut);
        QObject::connect(escape, &QShortcut::activated, window_, &QWidget::close);
    }
    QUrl url = QUrl::fromLocalFile(book);
    url.setFragment(TopicAnchor(context));
    browser_->setSource(url);
    const QString title = browser_->documentTitle();
    window_->setWindowTitle(title.isEmpty() ? BookFileName(helpFile) : title);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void TextHelpEngine::Quit() {
    delete window_.data();
    window_ = nullptr;
}

QWidget* TextHelpEngine::Window() const {
    return window_;
}

QTextBrowser* TextHelpEngine::Browser() const {
    return browser_;
}

} // namespace plavun::winhelp
