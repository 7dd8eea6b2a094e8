#pragma once
// Transitional: removed once cli/ and rename/ use the new names.
// rename/ forward-declares `class TCheckListData`, so until it is converted the class keeps
// that name in the global namespace and the new name is this alias. Then: rename the class
// to CheckListData inside namespace plavun::checklist and delete this file.

namespace plavun::checklist {
using CheckListData = ::TCheckListData;
} // namespace plavun::checklist
