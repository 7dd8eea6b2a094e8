// The folder browser dialog.

#include "shell/FolderBrowser.h"

#include "shell/BrowserPlacement.h"
#include "shell/FolderTreeModel.h"
#include "shell/ShellPathText.h"
#include "translit/HostNames.h"
#include "vcl/LeftToRightText.h"
#include "vcl/Placement.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace plavun::shell {

namespace {

// Scrolls the tree, down and across, so that the item at `index` is in view whole, its
// branch sign included: a deep folder stands far to the right. An item wider than the
// view shows from its start.
void ShowWhole(QTreeView* tree, const QModelIndex& index) {
    if (!index.isValid()) {
        return;
    }
    tree->scrollTo(index);
    // The item's rectangle in the view, and where its branch sign starts.
    const QRect item = tree->visualRect(index);
    const int sign = item.left() - tree->indentation();
    const int width = tree->viewport()->width();
    int shift = item.right() >= width ? item.right() - width + 1 : 0;
    if (sign - shift < 0) {
        // Too wide to show whole, or left of the view: from the branch sign on.
        shift = std::min(shift, sign);
    }
    if (shift != 0) {
        QScrollBar* across = tree->horizontalScrollBar();
        across->setValue(across->value() + shift);
    }
}

// Keeps the current folder of a tree in view while the tree lays itself out, until the
// user first acts on it: the scroll bars that a long list and wide or deep names bring
// come only then, and the horizontal one takes its height from the bottom of the view.
class CurrentStaysInView : public QObject {
public:
    explicit CurrentStaysInView(QTreeView* tree) : QObject(tree), tree_(tree) {
        for (QObject* part : {static_cast<QObject*>(tree), static_cast<QObject*>(tree->viewport()),
                              static_cast<QObject*>(tree->verticalScrollBar()),
                              static_cast<QObject*>(tree->horizontalScrollBar())}) {
            part->installEventFilter(this);
        }
        for (QScrollBar* bar : {tree->verticalScrollBar(), tree->horizontalScrollBar()}) {
            connect(bar, &QScrollBar::rangeChanged, this,
                    [this] { ShowWhole(tree_, tree_->currentIndex()); });
        }
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
            // The user takes over.
            disconnect(tree_->verticalScrollBar(), nullptr, this, nullptr);
            disconnect(tree_->horizontalScrollBar(), nullptr, this, nullptr);
            deleteLater();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QTreeView* tree_;
};

} // namespace

FolderBrowserDialog::FolderBrowserDialog(const BrowseOptions& options, QWidget* parent)
    : QDialog(parent), options_(options), model_(new FolderTreeModel(this)),
      prompt_(new QLabel(this)), tree_(new QTreeView(this)),
      status_(new vcl::LeftToRightLabel(this)) {
    setWindowTitle(options_.Title);
    setObjectName(QStringLiteral("FolderBrowser"));

    QString prompt = options_.Prompt;
    prompt.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    prompt_->setTextFormat(Qt::PlainText);
    prompt_->setWordWrap(true);
    prompt_->setText(prompt);

    tree_->setObjectName(QStringLiteral("FolderTree"));
    tree_->setModel(model_);
    tree_->setItemDelegate(new vcl::LeftToRightDelegate(tree_));
    tree_->setLayoutDirection(Qt::LeftToRight);
    tree_->setHeaderHidden(true);
    tree_->setUniformRowHeights(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setTextElideMode(Qt::ElideNone);
    tree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree_->header()->setStretchLastSection(false);

    // The status line never widens the dialog, however long the name it shows; it is
    // as high as the line it paints.
    status_->setObjectName(QStringLiteral("StatusLine"));
    status_->setTextFormat(Qt::PlainText);
    status_->setLayoutDirection(Qt::LeftToRight);
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    status_->setVisible(options_.StatusText);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(QStringLiteral("Zrušiť"), QDialogButtonBox::RejectRole);
    ok_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt_);
    layout->addWidget(status_);
    layout->addWidget(tree_, 1);
    layout->addWidget(buttons);
    resize(340, 420);
    // On a small screen, or at a large scale factor, the browser is made smaller so
    // that it fits, frame, buttons and all.
    placement_ = new vcl::FramePlacement(
        this, [this](QSize frame) { return Corner(frame); }, [this] { return Area(); });

    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FolderBrowserDialog::SelectionChanged);

    // My Computer stands open with its volumes; the selected folder, if it is found,
    // is opened down to and made current.
    const QModelIndex computer = model_->ComputerIndex();
    tree_->expand(computer);
    QModelIndex initial = computer;
    if (!options_.InitialFolder.empty()) {
        const QModelIndex found = model_->IndexForPath(options_.InitialFolder);
        if (found.isValid()) {
            initial = found;
        }
    }
    for (QModelIndex up = initial.parent(); up.isValid(); up = up.parent()) {
        tree_->expand(up);
    }
    tree_->setCurrentIndex(initial);
    new CurrentStaysInView(tree_);
    SelectionChanged();
}

FolderBrowserDialog::~FolderBrowserDialog() = default;

void FolderBrowserDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only now does the tree have its final size to scroll in.
    ShowWhole(tree_, tree_->currentIndex());
}

void FolderBrowserDialog::PlaceOver(QWidget* owner) {
    over_ = owner != nullptr ? owner->window() : nullptr;
    placement_->Place();
}

QRect FolderBrowserDialog::Area() const {
    return vcl::AvailableArea(over_ != nullptr ? over_.data() : this);
}

QPoint FolderBrowserDialog::Corner(QSize frame) const {
    const QRect area = Area();
    if (over_ == nullptr) {
        return vcl::Fitted(frameGeometry().topLeft(), frame, area);
    }
    const QRect owner = over_->frameGeometry();
    if (windowHandle() == nullptr || !windowHandle()->isExposed()) {
        // No frame yet: it gets the same decorations as its owner.
        frame = size() + (owner.size() - over_->geometry().size());
    }
    // Where the shell puts it over the owner, moved onto the screen where it would run
    // off it (an owner that is itself larger than the screen).
    return vcl::Fitted(PlaceBrowser(frame, owner, area), frame, area);
}
std::string FolderBrowserDialog::CurrentPath() const {
    return model_->PathOf(tree_->currentIndex());
}

BrowseResult FolderBrowserDialog::Result() const {
    if (result() != QDialog::Accepted) {
        return {};
    }
    std::string path = CurrentPath();
    if (path.empty()) {
        return {BrowseOutcome::NoPath, {}};
    }
    return {BrowseOutcome::Folder, std::move(path)};
}

void FolderBrowserDialog::SelectionChanged() {
    const std::string path = CurrentPath();
    ok_->setEnabled(options_.EnableOk || !options_.FileSystemOnly || !path.empty());
    if (options_.StatusText) {
        status_->setText(options_.ShowPath && !path.empty()
                             ? ShortenPath(QString::fromStdString(translit::DisplayUtf8(path)))
                             : QString());
    }
}

BrowseResult BrowseForFolder(QWidget* owner, const BrowseOptions& options) {
    FolderBrowserDialog dialog(options, owner != nullptr ? owner->window() : nullptr);
    dialog.PlaceOver(owner);
    dialog.exec();
    return dialog.Result();
}

} // namespace plavun::shell
