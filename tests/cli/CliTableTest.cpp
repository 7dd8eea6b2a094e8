// --table: where the letters of new names come from, in the listing, the plan, portable
// names and the renames alike.

#include "CliFixture.h"

#include <gtest/gtest.h>

namespace plavun::test {
namespace {

// Checks that the chosen table decides the new names, on a tree whose letters Ł, ß, Ä and Ö set
// the tables apart. GoogleTest builds a fresh fixture and calls SetUp for each test, so renames in
// one cannot reach another. The tests go from dry runs, which leave the tree alone, to real
// renames, an undo through the journal and a refused table name.
class CliTable : public testing::Test {
protected:
    void SetUp() override {
        tree.File("Łódź.txt");
        tree.File("Straße");
        tree.Dir("Äpfel");
        tree.File("Äpfel/Öl.txt");
    }
    std::string P(const std::string& relative) const { return tree.Path(relative); }
    TempTree tree;
};

TEST_F(CliTable, EachTableGivesItsOwnPlan) {
    struct Expected {
        const char* table;
        std::map<std::string, std::string> names; // old to new, relative
    };
    // New paths keep the old directory, as in "Äpfel/Ol.txt": with --children-first the file is
    // renamed while its parent is still called Äpfel.
    const Expected cases[] = {
        {"cp1250",
         {{"Łódź.txt", " odz.txt"},
          {"Straße", "Stra e"},
          {"Äpfel", "Apfel"},
          {"Äpfel/Öl.txt", "Äpfel/Ol.txt"}}},
        {"ascii",
         {{"Łódź.txt", "Lodz.txt"},
          {"Straße", "Strasse"},
          {"Äpfel", "Apfel"},
          {"Äpfel/Öl.txt", "Äpfel/Ol.txt"}}},
        {"de",
         {{"Łódź.txt", "Lodz.txt"},
          {"Straße", "Strasse"},
          {"Äpfel", "Aepfel"},
          {"Äpfel/Öl.txt", "Äpfel/Oel.txt"}}},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.table);
        const CliResult r =
            RunCli({"-r", "--children-first", "-n", "--json", "--table", c.table, tree.Root()});
        EXPECT_EQ(r.Status, 0) << r.Err;
        auto records = JsonByOld(r.Out);
        // With equal sizes, finding each expected name below also proves that there is no record
        // besides them.
        ASSERT_EQ(records.size(), c.names.size()) << r.Out;
        for (const auto& [old, renamed] : c.names) {
            EXPECT_EQ(records[P(old)]["new"], P(renamed));
            EXPECT_EQ(records[P(old)]["result"], "ok");
        }
    }
}

TEST_F(CliTable, TheDefaultIsTheWindowsTable) {
    const CliResult byDefault = RunCli({"-r", "-n", tree.Root()});
    const CliResult named = RunCli({"-r", "-n", "--table=cp1250", tree.Root()});
    EXPECT_EQ(byDefault.Out, named.Out);
    // Equal outputs alone would also pass if both runs printed nothing.
    EXPECT_NE(byDefault.Out.find(P(" odz.txt")), std::string::npos) << byDefault.Out;
}

TEST_F(CliTable, RenamesAndMakesPortableNamesWithTheTable) {
    // Here „ becomes two commas, which portable names allow, while “ becomes '"' and then '_': the
    // result is ",,Lodz_.txt".
    tree.File("„Łódź“.txt");
    const CliResult r = RunCli({"-r", "--children-first", "--rename", "--portable", "--no-journal",
                                "--table", "de", tree.Root()});
    EXPECT_EQ(r.Status, 0) << r.Err;
    std::vector<std::string> names;
    // The snapshot is a map, so the names come sorted by their bytes: ',' before the letters,
    // "Aepfel" before "Aepfel/Oel.txt".
    for (const auto& [name, contents] : Snapshot(tree.Root())) {
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{",,Lodz_.txt", "Aepfel", "Aepfel/Oel.txt",
                                               "Lodz.txt", "Strasse"}));
}

TEST_F(CliTable, TheJournalRecordsTheTableAndTheUndoNeedsNothingOfIt) {
    const auto before = Snapshot(tree.Root());
    const std::string journal = P("run.journal");
    const CliResult r = RunCli({"-r", "--children-first", "--rename", "--table", "ascii",
                                "--journal", journal, tree.Root()});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(LinesStarting(TempTree::Read(journal), "table ascii "), 1u);
    const CliResult undo = RunCli({"--undo", journal, "--journal", P("undo.journal")});
    EXPECT_EQ(undo.Status, 0) << undo.Err;
    auto after = Snapshot(tree.Root());
    // Both journals lie inside the tree and were not there for the first snapshot, so they must go
    // before the comparison.
    after.erase("run.journal");
    after.erase("undo.journal");
    EXPECT_EQ(after, before);
    EXPECT_EQ(LinesStarting(TempTree::Read(P("undo.journal")), "table "), 0u);
}

TEST_F(CliTable, AnUnknownTableIsABadCommandLine) {
    const auto before = Snapshot(tree.Root());
    const CliResult r = RunCli({"--table", "latin1", "--rename", tree.Root()});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("cp1250, ascii, de"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("latin1"), std::string::npos) << r.Err;
    // Even with --rename given, the bad table name stops the run before it touches an entry.
    EXPECT_EQ(Snapshot(tree.Root()), before);
}

} // namespace
} // namespace plavun::test
