#include "Commands.h"

#include "FileSystem.h"
#include "Translit.h"

namespace plavun {

void ListIfDiacritics(TCheckListData& list, bool examined, const TFileDirInfo& info) {
    if (examined && !IsAsciiName(info.FullName)) {
        list.Add(info.FullName);
    }
}

bool RunCheck(const std::string& directory, bool recursive, TZarnDirScanner& scanner,
              TCheckListData& list, const TErrorSink& error) {
    const bool exists = fs::DirectoryExists(directory);
    if (!exists) {
        error(std::string(kNoSuchDirectory));
    }
    list.BeginUpdate();
    if (exists) {
        list.Clear();
        scanner.Directory = directory;
        scanner.Recursive = recursive;
        scanner.Scan();
    }
    list.CheckAll();
    list.EndUpdate();
    return exists;
}

} // namespace plavun
