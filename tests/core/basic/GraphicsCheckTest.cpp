/*
 * Checks the packed version number and its text, then runs the graphics check against the
 * platform's default answers and against a set in which everything fails.
 */
#include "core/basic/GraphicsCheck.h"
#include "platform/GraphicsAnswers.h"

#include <gtest/gtest.h>

TEST(GraphicsCheck, VersionNumbersAndTexts)
{
    // The major number is multiplied by 65536 and 'c' counts as 3, giving 589827.
    EXPECT_EQ(Basic_fnMakeGraphicsVersion(9, 0, 'c'), 9 * 65536 + 3);
    EXPECT_EQ(Basic_fnGraphicsVersionText(9, 0, 'c'), "9.0c");
    EXPECT_EQ(Basic_fnMakeGraphicsVersion(9, 0, 0), 9 * 65536);
    EXPECT_EQ(Basic_fnGraphicsVersionText(9, 0, 0), "9.0");
}

TEST(GraphicsCheck, AnswersComeFromTheGraphicsLayer)
{
    int iVersion = -1;
    std::string strVersion;
    bool bExtension = false;
    bool bDevice = false;
    EXPECT_TRUE(Basic_fnCheckGraphics(&iVersion, &strVersion, &bExtension, &bDevice));
    EXPECT_EQ(iVersion, 9 * 65536 + 3);
    EXPECT_EQ(strVersion, "9.0c");
    EXPECT_TRUE(bExtension);
    EXPECT_TRUE(bDevice);

    Plat_SGraphicsAnswers oMissing;
    oMissing.m_bExtensionLibraryMatches = false;
    oMissing.m_bDeviceCreatable = false;
    oMissing.m_bVersionKnown = false;
    Plat_fnSetGraphicsAnswers(oMissing);
    EXPECT_FALSE(Basic_fnCheckGraphics(&iVersion, &strVersion, &bExtension, &bDevice));
    // The variables still hold the results of the successful call, so 0 and the empty text show
    // that a failed check overwrites its outputs.
    EXPECT_EQ(iVersion, 0);
    EXPECT_EQ(strVersion, "");
    EXPECT_FALSE(bDevice);
    // Every output may be null.
    EXPECT_FALSE(Basic_fnCheckGraphics(nullptr, nullptr, nullptr, nullptr));
    // Restores the global answers for whatever runs next in this process.
    Plat_fnSetGraphicsAnswers(Plat_SGraphicsAnswers{});
}
