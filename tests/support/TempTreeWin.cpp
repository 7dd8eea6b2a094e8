// TempTree's removal on Windows, with the Win32 calls by "\\?\" paths (std::filesystem
// here neither reaches past MAX_PATH nor removes what is read-only, hidden or a system
// file); kept out of the header so that <windows.h> reaches no test that includes
// TempTree.h.

#include "support/TempTree.h"
#include "support/Win32Fixture.h"

namespace plavun::test {

void RemoveTree(const std::string& root) {
    RemoveTree(Long(root));
}

} // namespace plavun::test
