/*
 * Checks how a version is packed into a number and printed, then feeds the check itself with
 * replaceable platform answers, first the default ones and then a failing set.
 */
#include "core/basic/DirectXCheck.h"
#include "platform/Direct3D.h"

#include <gtest/gtest.h>

TEST(DirectXCheck, VersionNumbersAndTexts)
{
    // The letter counts from 'a' as 1, so 'c' adds 3; a letter of 0 adds nothing to number or
    // text.
    EXPECT_EQ(Basic_fnMakeDirectXVersion(9, 0, 'c'), 9 * 65536 + 3);
    EXPECT_EQ(Basic_fnDirectXVersionText(9, 0, 'c'), "9.0c");
    EXPECT_EQ(Basic_fnMakeDirectXVersion(9, 0, 0), 9 * 65536);
    EXPECT_EQ(Basic_fnDirectXVersionText(9, 0, 0), "9.0");
}

TEST(DirectXCheck, AnswersComeFromTheGraphicsLayer)
{
    int iVersion = -1;
    std::string strVersion;
    bool bExtension = false;
    bool bDevice = false;
    EXPECT_TRUE(Basic_fnCheckDirectX(&iVersion, &strVersion, &bExtension, &bDevice));
    EXPECT_EQ(iVersion, 9 * 65536 + 3);
    EXPECT_EQ(strVersion, "9.0c");
    EXPECT_TRUE(bExtension);
    EXPECT_TRUE(bDevice);

    Plat_SGraphicsAnswers oMissing;
    oMissing.m_bExtensionLibraryMatches = false;
    oMissing.m_bDeviceCreatable = false;
    oMissing.m_bVersionKnown = false;
    // These answers are global, so the defaults are put back at the end.
    Plat_fnSetGraphicsAnswers(oMissing);
    EXPECT_FALSE(Basic_fnCheckDirectX(&iVersion, &strVersion, &bExtension, &bDevice));
    EXPECT_EQ(iVersion, 0);
    EXPECT_EQ(strVersion, "");
    EXPECT_FALSE(bDevice);
    // Every output may be null.
    EXPECT_FALSE(Basic_fnCheckDirectX(nullptr, nullptr, nullptr, nullptr));
    Plat_fnSetGraphicsAnswers(Plat_SGraphicsAnswers{});
}
