/*
 * Checks that two scratch folders with the same prefix get different paths, that CR LF survives a
 * write and a read, and that destruction removes the content.
 */
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(ScratchDir, IsUniqueAndRemovedWithItsContent)
{
    fs::path kept;
    {
        testsupport::ScratchDir a("same"), b("same");
        EXPECT_NE(a.path(), b.path());
        EXPECT_TRUE(fs::is_directory(a.path()));
        testsupport::WriteFile(a / "sub/f.txt", "x\r\ny");
        EXPECT_EQ(testsupport::ReadFile(a / "sub/f.txt"), "x\r\ny");
        kept = a.path();
    }
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_EQ(testsupport::ReadFile(kept / "sub/f.txt"), "");
}
