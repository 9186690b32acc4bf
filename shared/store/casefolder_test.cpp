/*
 * Injects a failure into the creation of a case folder and checks that Stage::Begin reports it
 * with the matching error number and cause, leaving no folder behind.
 */
#include "shared/store/casefolder.h"
#include "platform/files/files.h"
#include "platform/msg/trapped.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

// A case folder that cannot be made is named with the cause the system gave.
TEST(CaseFolder, AFolderThatCannotBeMadeNamesItsCause)
{
    testsupport::ScratchDir scratch{"casefolder_test"};
    const std::string folder = (scratch.path() / "Case001").string();
    struct Case {
        int error;
        int number;
        const char* cause;
    };
    // Begin maps EIO to a number of its own; ENOSPC takes the fallback, 75.
    for (const Case& c : {Case{EIO, 57, "デバイス I/O エラーです。"}, Case{ENOSPC, 75, "ディスクの空き領域が不足しています。"}}) {
        files::observeChanges({[&](const files::ChangeEvent& e) { return e.what == files::Change::Made ? c.error : 0; }, {}});
        try {
            // No folder exists yet, so nothing is set aside and Begin goes straight to making it.
            casefolder::Stage(folder).Begin();
            ADD_FAILURE() << c.cause;
        } catch (const msg::NumberedError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(std::string(e.what()), "ファイル '" + folder + "' に書き込めません。" + c.cause);
        }
        // The observer captures by reference, so it must not outlive the loop.
        files::observeChanges({});
        EXPECT_FALSE(std::filesystem::exists(folder));
    }
}
