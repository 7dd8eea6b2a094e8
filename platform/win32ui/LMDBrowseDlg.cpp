// LMD-Tools' TLMDBrowseDlg on Windows: passes its settings to the shell's folder browser
// and keeps the folder chosen in it.

#include "win32ui/LMDBrowseDlg.h"

#include "win32ui/FolderBrowser.h"

#include <string_view>

// Turns option names from a form description into bits, and hands those bits with the dialog's
// texts to the folder browser. SelectedFolder goes both ways: it is the folder first selected and,
// after a successful Execute, the one chosen, so the next call starts there.
unsigned LMDBrowseOptions(std::string_view names) {
    struct Named {
        std::string_view name;
        TLMDBrowseOption option;
    };
    static constexpr Named kOptions[] = {{"doStatusText", doStatusText},
                                         {"doShowPath", doShowPath},
                                         {"doEnableOK", doEnableOK},
                                         {"doReturnFileSysDirs", doReturnFileSysDirs}};
    unsigned options = 0;
    while (!names.empty()) {
        // Without a further '|' find gives npos, and the minimum takes the rest as the last name.
        const std::size_t end = std::min(names.find('|'), names.size());
        std::string_view name = names.substr(0, end);
        while (!name.empty() && name.front() == ' ') {
            name.remove_prefix(1);
        }
        while (!name.empty() && name.back() == ' ') {
            name.remove_suffix(1);
        }
        // Unknown names and empty pieces match nothing and add no bit.
        for (const Named& known : kOptions) {
            if (name == known.name) {
                options |= known.option;
            }
        }
        // Drops the name and its '|': 10 + 1 characters for "doShowPath|". The minimum keeps the
        // last name from removing more than is left.
        names.remove_prefix(std::min(end + 1, names.size()));
    }
    return options;
}

bool TLMDBrowseDlg::Execute(const plavun::win32ui::Control* owner) {
    plavun::win32ui::BrowseOptions options;
    options.Title = CaptionTitle;
    options.Prompt = Caption;
    options.StatusText = (Options & doStatusText) != 0;
    options.ShowPath = (Options & doShowPath) != 0;
    options.EnableOk = (Options & doEnableOK) != 0;
    options.FileSystemOnly = (Options & doReturnFileSysDirs) != 0;
    options.InitialFolder = SelectedFolder;
    const plavun::win32ui::BrowseResult result = plavun::win32ui::BrowseForFolder(owner, options);
    if (result.Outcome != plavun::win32ui::BrowseOutcome::Folder) {
        return false;
    }
    SelectedFolder = result.Folder;
    return true;
}
