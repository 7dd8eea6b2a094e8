#pragma once
// Stand-in for the Windows shell's folder browser (SHBrowseForFolder with its browse
// callback, rooted at My Computer): a modal dialog with a title, a prompt above a
// folder tree, a status line and OK and Cancel.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <string>

class QLabel;
class QPushButton;
class QShowEvent;
class QTreeView;

namespace plavun::vcl {
class FramePlacement;
}

namespace plavun::shell {

class FolderTreeModel;

struct BrowseOptions {
    QString Title;
    QString Prompt;              // plain text; CR LF (or LF) starts a new line
    bool StatusText = false;     // the dialog has a status line
    bool ShowPath = false;       // the status line shows the selection's path, shortened
    bool EnableOk = false;       // OK is enabled for every selection
    bool FileSystemOnly = false; // without EnableOk, OK only for items with a path
    std::string InitialFolder;   // host path to select when the dialog opens; empty: none
};

enum class BrowseOutcome {
    Cancelled,
    NoPath, // OK on an item without a file-system path (My Computer)
    Folder, // OK on a folder; the result's Folder holds its host path
};

struct BrowseResult {
    BrowseOutcome Outcome = BrowseOutcome::Cancelled;
    std::string Folder; // "/" for the root, any other folder without a trailing '/'
};

class FolderBrowserDialog : public QDialog {
    Q_OBJECT
public:
    explicit FolderBrowserDialog(const BrowseOptions& options, QWidget* parent = nullptr);
    ~FolderBrowserDialog() override;

    // Keeps the dialog where it opens over `owner`'s window (see PlaceBrowser), or as
    // near to it as keeps the whole dialog on the screen. Whatever its owner, the
    // dialog is made smaller where its screen has too little room for it.
    void PlaceOver(QWidget* owner);

    // The host path of the current item; empty when it has none.
    std::string CurrentPath() const;
    BrowseResult Result() const;

    QLabel* Prompt() const { return prompt_; }
    QTreeView* Tree() const { return tree_; }
    QLabel* StatusLine() const { return status_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    FolderTreeModel* Model() const { return model_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SelectionChanged();
    QRect Area() const;
    QPoint Corner(QSize frame) const;

    BrowseOptions options_;
    FolderTreeModel* model_;
    QLabel* prompt_;
    QTreeView* tree_;
    QLabel* status_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPointer<QWidget> over_;
    vcl::FramePlacement* placement_ = nullptr; // owned by the dialog
};

// Shows the browser modally over `owner`'s window and waits for it.
BrowseResult BrowseForFolder(QWidget* owner, const BrowseOptions& options);

} // namespace plavun::shell
