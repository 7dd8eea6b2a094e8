#include "Commands.h"

#include "FileSystem.h"
#include "HostNames.h"

namespace plavun {

std::string RenameFailedMessage(std::string_view oldName, std::string_view newName) {
    return "Nemôžem premenovať súbor " + DisplayUtf8(oldName) + "\rna " + DisplayUtf8(newName);
}

std::size_t RunRename(TCheckListData& list, const TErrorSink& error) {
    std::size_t failures = 0;
    const std::size_t count = list.Count();
    for (std::size_t i = 0; i < count; ++i) {
        if (!list.Checked(i)) {
            continue;
        }
        const std::string newName = HostRemoveDiacritics(list.Text(i));
        const std::string oldName(list.Text(i));
        if (fs::MoveFile(oldName, newName).Ok) {
            list.SetText(i, newName);
            list.SetChecked(i, false);
        } else {
            ++failures;
            error(RenameFailedMessage(oldName, newName));
        }
    }
    return failures;
}

} // namespace plavun
