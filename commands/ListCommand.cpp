/*
 * Narrows the checked items to the paths named, by exact text, and reports the names that matched
 * nothing.
 */
#include "commands/RunCommands.h"

#include <unordered_set>

namespace plavun::commands {

std::vector<std::string_view> CheckOnly(checklist::CheckListData& list,
                                        const std::vector<std::string>& paths) {
    const std::unordered_set<std::string_view> names(paths.begin(), paths.end());
    std::unordered_set<std::string_view> matched;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const auto found = names.find(list.Text(i));
        if (found == names.end()) {
            // Only ever unchecks: a named item that was unchecked before stays so.
            list.SetChecked(i, false);
        } else {
            matched.insert(*found);
        }
    }
    std::vector<std::string_view> missing;
    std::unordered_set<std::string_view> told;
    for (const std::string& path : paths) {
        // For paths a, x, x with only a in the list, this gives x once. The views returned point
        // into `paths`, which must outlive them.
        if (!matched.contains(path) && told.insert(path).second) {
            missing.push_back(path);
        }
    }
    return missing;
}

} // namespace plavun::commands
