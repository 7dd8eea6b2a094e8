// Stand-in for LMD-Tools' TLMDBrowseDlg: passes its settings to the shell's folder
// browser and keeps the folder chosen in it.

#include "lmd/LMDBrowseDlg.h"

#include "shell/FolderBrowser.h"

TLMDBrowseDlg::TLMDBrowseDlg(QObject* parent) : QObject(parent) {}

bool TLMDBrowseDlg::Execute(QWidget* owner) {
    plavun::shell::BrowseOptions options;
    options.Title = CaptionTitle;
    options.Prompt = Caption;
    options.StatusText = (Options & doStatusText) != 0;
    options.ShowPath = (Options & doShowPath) != 0;
    options.EnableOk = (Options & doEnableOK) != 0;
    options.FileSystemOnly = (Options & doReturnFileSysDirs) != 0;
    options.InitialFolder = SelectedFolder;

    const plavun::shell::BrowseResult result = plavun::shell::BrowseForFolder(owner, options);
    if (result.Outcome != plavun::shell::BrowseOutcome::Folder) {
        return false;
    }
    SelectedFolder = result.Folder;
    return true;
}
