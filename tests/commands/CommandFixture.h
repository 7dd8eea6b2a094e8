#pragma once
// A scanner wired to a result list the way the window wires them, with the three
// options as plain flags, and the error boxes collected as text.

#include "commands/Commands.h"
#include "support/TempTree.h"

#include <string>
#include <vector>

namespace plavun::test {

struct CommandRig {
    bool searchSubdirs = false;
    bool checkFiles = true;
    bool checkDirs = true;
    TZarnDirScanner scanner;
    checklist::CheckListData list;
    std::vector<std::string> errors;
    commands::ErrorSink sink = [this](const std::string& message) { errors.push_back(message); };

    CommandRig() {
        commands::ListFindsInto(scanner, list,
                                {[this] { return checkFiles; }, [this] { return checkDirs; }, {}});
    }

    bool Check(const std::string& directory) {
        return commands::RunCheck(directory, searchSubdirs, scanner, list, sink);
    }
    std::size_t Rename() { return commands::RunRename(list, scanner.Directory, sink); }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < list.Count(); ++i) {
            texts.emplace_back(list.Text(i));
        }
        return texts;
    }
    std::vector<bool> States() const {
        std::vector<bool> states;
        for (std::size_t i = 0; i < list.Count(); ++i) {
            states.push_back(list.Checked(i));
        }
        return states;
    }
};

} // namespace plavun::test
