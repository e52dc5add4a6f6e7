// Mutated stage files: each loads or is refused with its report, none crashes, and whatever
// loaded answers its queries and checks and is written back.
#include "stage/StageData.h"

#include "StageTestSupport.h"
#include "support/FileMutator.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Words that damage XML: markup, quotes, numbers at their limits.
const std::uint32_t g_auiWords[] = {0x3C2F3E22, 0x2D31653F, 0x39393939, 0x2E2E2F78, 0x4E614E22, 0x31653330, 0x00000000, 0x3E3C3E3C};

// Nothing is asserted here: the calls only have to survive whatever state a damaged file left in
// the stage. The last call leaves written.xml behind, which the test loads again.
void fnUse(CStageData& _roStage)
{
    float fHorizontal = 0.0f, fAltitude = 0.0f, fSlope = 0.0f;
    // The first query lies 10 before the start, so even a profile of length zero is asked once.
    // The bound lets later queries pass the end by up to 50.
    for (float fDistance = -10.0f; fDistance < _roStage.fnGetProfileLengthWithMonument() + 50.0f; fDistance += 97.0f)
        _roStage.fnGetProfileAltitude(fDistance, fHorizontal, fAltitude, &fSlope);
    _roStage.fnGetWaypointsLength();
    _roStage.fnCheckAll();
    for (int i = 0; i < _roStage.fnGetNumSprint(); ++i)
        _roStage.fnGetSprint(i)->fnGetProfileDistance();
    _roStage.fnShiftSprints(_roStage.GetProfileLength(), false);
    _roStage.fnClone();
    _roStage.fnSaveXml("written.xml");
}

} // namespace

TEST(StageFuzz, MutatedStageFilesLoadOrAreRefused)
{
    LogCapture oLog;
    CReportCounter oCounter;
    Log_fnSetHook(&oCounter);
    // The fixed seed makes each run draw the same mutations. The generator is shared by the three
    // fixtures, so changing their order or the count of 250 changes the later files.
    std::mt19937 oRandom(33u);
    int iLoaded = 0;
    int iRefused = 0;
    for (const char* szFixture : {"Douai_Roubaix.xml", "Grenoble_AlpeDHuez.xml", "Nantes_ChronoIndividuel.xml"})
    {
        const std::string strOriginal = fnReadTextFile(fnFixturePath(szFixture));
        const std::vector<std::uint8_t> oOriginal(strOriginal.begin(), strOriginal.end());
        for (int i = 0; i < 250; ++i)
        {
            const std::vector<std::uint8_t> oBytes = fnMutateFile(oOriginal, oRandom, g_auiWords);
            fnWriteTextFile("mutated.xml", std::string(oBytes.begin(), oBytes.end()));
            // Reset for each file, so the report expected below must come from this refusal and
            // not from an earlier one.
            oCounter.m_iReports = 0;
            CStageData oStage;
            // fnLoadXml returns true on failure, so this branch is the refusal.
            if (oStage.fnLoadXml("mutated.xml"))
            {
                ++iRefused;
                EXPECT_GT(oCounter.m_iReports, 0);
                continue;
            }
            ++iLoaded;
            fnUse(oStage);
            // What was written loads again.
            CStageData oAgain;
            EXPECT_FALSE(oAgain.fnLoadXml("written.xml")) << szFixture << " " << i;
        }
    }
    Log_fnSetHook(nullptr);
    // Of the 750 files, both outcomes must be common, or one half of the loop would go nearly
    // untested.
    EXPECT_GT(iLoaded, 50);
    EXPECT_GT(iRefused, 50);
}
