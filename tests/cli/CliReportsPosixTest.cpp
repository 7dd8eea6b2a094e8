// What plavun-cli tells where only POSIX systems make the case: entries of a directory
// that may be read but not searched.

#include "CliFixture.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace plavun::test {
namespace {

// A directory that may be read but not searched (mode 0644): its entries are named,
// but what each is cannot be told. Each is told, and the exit status is 1.
TEST(CliUnexamined, EveryEntryThatCannotBeExaminedIsTold) {
    if (!CliRunsUnprivileged()) {
        GTEST_SKIP() << "the unprivileged user cannot reach plavun-cli in this build tree";
    }
    TempTree tree;
    tree.Dir("Účty");
    tree.File("Účty/á.txt");
    tree.File("Účty/b.txt");
    tree.File("é.txt");
    chmod(tree.Root().c_str(), 0777);
    chmod(tree.Path("Účty").c_str(), 0644);
    StateHome();
    const auto code = RunUnprivileged([&] {
        const CliResult r = RunCli({"-r", tree.Root()});
        std::vector<std::string> lines = SplitRecords(r.Err, '\n');
        std::sort(lines.begin(), lines.end());
        const std::vector<std::string> told = {
            "plavun-cli: nemôžem zistiť, čo je " + tree.Path("Účty/b.txt") +
                ": nedostatočné oprávnenia",
            "plavun-cli: nemôžem zistiť, čo je " + tree.Path("Účty/á.txt") +
                ": nedostatočné oprávnenia"}; // in byte order
        if (r.Status != 1) {
            return 1;
        }
        if (lines != told) {
            return 2;
        }
        return r.Out == tree.Path("é.txt") + "\n" + tree.Path("Účty") + "\n" ? 0 : 3;
    });
    chmod(tree.Path("Účty").c_str(), 0755);
    if (!code) {
        GTEST_SKIP() << "cannot run without the right to bypass permissions";
    }
    EXPECT_EQ(*code, 0) << "1: exit status, 2: what is told, 3: the listing";
}

} // namespace
} // namespace plavun::test
