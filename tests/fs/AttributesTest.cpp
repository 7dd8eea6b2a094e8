// The enumeration's skipping rule (AttributesPosixTest.cpp has the attributes of POSIX
// entries, WindowsAttributesTest.cpp those from the Win32 bits).

#include "fs/FileSystem.h"

#include <gtest/gtest.h>

namespace {

using namespace plavun::fs;

TEST(Attributes, SkippingRuleOfTheEnumeration) {
    constexpr unsigned files = faReadOnly | faHidden | faSysFile | faArchive;
    const struct {
        unsigned attributes;
        unsigned mask;
        bool delivered;
    } cases[] = {
        {faArchive, files, true},
        {faArchive | faHidden | faReadOnly, files, true},
        {faSysFile, files, true},
        {0, files, true},
        {faDirectory, files, false},
        {faVolumeID, files, false},
        {faDirectory, faDirectory, true},
        {faDirectory | faReadOnly, faDirectory, true},
        {faDirectory | faHidden, faDirectory, false},
        {faArchive, faDirectory, true}, // plain files pass any mask
        {faSysFile, faDirectory, false},
        {faArchive | faHidden, faDirectory, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Delivered(c.attributes, c.mask), c.delivered) << c.attributes << "/" << c.mask;
    }
}

} // namespace
