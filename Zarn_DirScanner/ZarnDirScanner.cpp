#include "Zarn_DirScanner/ZarnDirScanner.h"

#include "fs/FileSystem.h"

#include "core/Paths.h"

namespace plavun::scanner {
plavun::fs::EnumerationSettings& Enumeration(TZarnDirScanner& scanner) {
    return scanner.Enumeration;
}

} // namespace plavun::scanner

TZarnDirScanner::TZarnDirScanner() = default;
TZarnDirScanner::~TZarnDirScanner() = default;

bool TZarnDirScanner::Scan() {
    if (!plavun::fs::DirectoryExists(Directory)) {
        return false;
    }
    if (OnStart) {
        OnStart(this);
    }
    FileList.clear();
    DirList.clear();
    std::string path = Directory;
    if constexpr (plavun::paths::kWindows) {
        // One separator goes, unless it is the root's own ("C:\" stays, so its entries
        // are "C:\name"); "C:\Data\" and "C:\Data" give the same results.
        if (plavun::paths::EndsWithSeparator(path)) {
            path.pop_back();
        }
    } else if (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    ScanDirectory(path);
    if (OnGetDirList) {
        OnGetDirList(this, DirList);
    }
    if (OnGetFileList) {
        OnGetFileList(this, FileList);
    }
    if (OnFinish) {
        OnFinish(this);
    }
    return true;
}
