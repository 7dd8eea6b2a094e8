#pragma once
// Stand-in for LMD-Tools' TLMDBrowseDlg, the folder-browse component: keeps the
// selected folder and shows the shell's folder browser with its settings.

#include <QObject>
#include <QString>
#include <string>

class QWidget;

enum TLMDBrowseStartFolder { bfoMyComputer };
enum TLMDBrowseOption : unsigned {
    doStatusText = 1u << 0,
    doShowPath = 1u << 1,
    doEnableOK = 1u << 2,
    doReturnFileSysDirs = 1u << 3,
};

class TLMDBrowseDlg : public QObject {
    Q_OBJECT
public:
    explicit TLMDBrowseDlg(QObject* parent = nullptr);

    std::string SelectedFolder; // host path bytes; empty selects nothing
    QString CaptionTitle;       // the browser window's title
    QString Caption;            // the prompt above the tree (CR LF between lines)
    TLMDBrowseStartFolder StartFolder = bfoMyComputer;
    unsigned Options = doStatusText | doShowPath | doEnableOK;

    // Shows the browser modally, owned by `owner`'s window and rooted at My Computer,
    // with SelectedFolder (if not empty) selected. True on OK on a folder:
    // SelectedFolder then holds its host path ("/" for the root, any other folder
    // without a trailing '/'). False on Cancel, and on OK on an item that has no
    // file-system path (My Computer itself): SelectedFolder is then left as it was.
    bool Execute(QWidget* owner);
};
