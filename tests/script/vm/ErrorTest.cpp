// The compiler's fatal error: logged, shown, and the end of the process.
#include "script/vm/Error.h"

#include "platform/MessageBox.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

TEST(ErrorDeathTest, AFormattedErrorEndsTheProcessAfterItsBox)
{
    // EXPECT_EXIT runs the statement in a child process, so the exit ends that child and not the
    // test run. Only the exit code and the child's stderr come back, which is why the handler
    // prints the title and text there instead of storing them.
    EXPECT_EXIT(
        {
            LogCapture oLog;
            Plat_fnSetMessageBoxHandler([](const char* _szTitle, const char* _szText, unsigned) {
                std::fprintf(stderr, "[%s|%s]", _szTitle, _szText);
                return int(Plat_eAnswer_OK);
            });
            VM_CError::Report(1, "unexpected %s at line %d", "'}'", 12);
        },
        ::testing::ExitedWithCode(0), "\\[VM Error\\.\\.\\.\\|unexpected '}' at line 12\\]");
}

TEST(Error, WithoutAFormatItIsAnUnknownErrorAndReturns)
{
    LogCapture oLog;
    std::string strBox;
    const Plat_tdfnMessageBox fnOld = Plat_fnSetMessageBoxHandler([&](const char*, const char* _szText, unsigned) {
        strBox = _szText;
        return int(Plat_eAnswer_OK);
    });
    VM_CError::Report(0);
    // Reached only because a report without a format returns. The handler captures strBox by
    // reference, so the old one has to be back before this local goes away.
    Plat_fnSetMessageBoxHandler(fnOld);
    EXPECT_EQ(strBox, "Unknown Error");
    EXPECT_TRUE(oLog.m_fn_bContains("Unknown Error\n"));
}
