/*
 * Runs the window's rename: the engine renames the list's checked items in window order, and an
 * observer turns each failure into one message for the error sink.
 */
#include "commands/Commands.h"

#include "rename/RenameEngine.h"
#include "translit/HostNames.h"

namespace plavun::commands {

std::string RenameFailedMessage(std::string_view oldName, std::string_view newName) {
    return "Nemôžem premenovať súbor " + translit::DisplayUtf8(oldName) + "\rna " +
           translit::DisplayUtf8(newName);
}

namespace {

// Each failure as the window's error box.
class BoxPerFailure : public rename::RenameObserver {
public:
    explicit BoxPerFailure(const ErrorSink& error) : error_(error) {}
    void Failed(std::size_t, const rename::PlanStep& step, std::string_view oldName,
                const plavun::Result<void>&) override {
        // The error's own code and reason are left out; the message holds just the two names.
        error_(RenameFailedMessage(oldName, step.NewName));
    }

private:
    // Held by reference, so the sink must outlive the run.
    const ErrorSink& error_;
};

} // namespace

std::size_t RunRename(checklist::CheckListData& list, std::string_view directory,
                      const ErrorSink& error) {
    BoxPerFailure boxes(error);
    return rename::RunRenames(list, directory, rename::Order::Window, boxes).Failed;
}

} // namespace plavun::commands
