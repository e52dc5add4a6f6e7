// The game library's stage queries on the management fixture and stage files of the test's own:
// the file a stage names (its ladder file in a ladder game), loaded once and replaced by
// another stage's, sprint names, types and positions before and after the stage's scene is
// built, cameras and length, numbers outside a stage's lists, stages without a usable file, and
// the sprint bonuses of the stage's race.
#include "DatabaseText.h"
#include "NativeCall.h"
#include "TestGame.h"
#include "support/LogCapture.h"

#include "natives/manager/GameLibrary.h"
#include "core/signal/GlobalSignals.h"
#include "stage/StageData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Two 1 km sections, a named sprint between them, a camera in each and an unnamed climb at the
// end of the first; the finish closes the stage.
const char* const g_szFlatStage = R"(<stage><profile><section length="1" slope="0"/><camera/>)"
                                  R"(<sprint type="sprint_bonif" name="Les Essarts"/><sprint type="mountain_4"/>)"
                                  R"(<section length="1" slope="0"/><camera/><sprint type="finish_flatstage" name="Arrivee"/>)"
                                  R"(</profile></stage>)";
// The ladder version: one section, a sprint of a type the sprint-type table does not hold.
const char* const g_szLadderStage = R"(<stage><profile><section length="3" slope="0"/><sprint type="finish_hillstage" name="Col"/>)"
                                    R"(</profile></stage>)";
// Its one sprint has no name, and the count of 1 sets it apart from the flat stage, which has
// three.
const char* const g_szHillsStage = R"(<stage><profile><section length="2" slope="4"/><sprint type="finish_flatstage"/></profile></stage>)";

// The sprint-bonus rules of race 1.
const char* const g_szRules = R"(<classifications>
  <sprint_type type="sprint_bonif">
    <sprint_bonus source_in="SPRINT" type_in="TIME" source_out="STAGE" type_out="TIME"><b bonus="3"/><b bonus="2"/><b bonus="1"/></sprint_bonus>
  </sprint_type>
</classifications>
)";

// Paths are relative to the working directory. Existing folders are left as they are and an
// existing file is overwritten, so each test starts from the same text. The stream is a temporary,
// so the file is flushed and closed at the end of its statement, before a native can read it.
void fnWriteFile(const std::string& _strPath, const char* _szText)
{
    std::filesystem::create_directories(std::filesystem::path(_strPath).parent_path());
    std::ofstream(_strPath) << _szText;
}

// Only the client database is filled here; the server's pointer stays null, as the stage queries
// are tested on the client's rows.
class StageQueryNativesTest : public ::testing::Test
{
protected:
    // Writes the stage and rules files before any query, since a native opens a stage file when it
    // is first asked about the stage.
    StageQueryNativesTest()
    {
        m_oLibrary.m_fn_vSetGame(&m_oGame);
        DBS_CManager& roManager = m_oGame.m_oDatabases;
        m_oGame.m_poClient = roManager.GetDatabaseData(roManager.CreateDatabase("DATABASE_CLIENT"));
        const char* szRoot = std::getenv("VZV_SOURCE_DIR");
        std::string strError;
        EXPECT_TRUE(Vzdb_fnReadFolder(std::string(szRoot != nullptr ? szRoot : ".") + "/tests/natives/manager/fixtures/management",
                                      *m_oGame.m_poClient, &strError))
            << strError;
        fnWriteFile("TQ_Stages/flat.xml", g_szFlatStage);
        fnWriteFile("TQ_Stages/flat_ladder.xml", g_szLadderStage);
        fnWriteFile("TQ_Stages/hills.xml", g_szHillsStage);
        fnWriteFile("Classifications/rules107.xml", g_szRules);
    }
    // The loaded stage is shared by the whole program and would outlive the test. Releasing it
    // makes the next test load its own file, without the changes made to the stage here.
    ~StageQueryNativesTest() override { StageBuilder_ReleaseStageData(); }

    std::size_t m_fn_uiReports(const std::string& _strMessage) const { return m_oLog.m_fn_uiCount("ASSERT ! " + _strMessage); }

    LogCapture m_oLog;
    CTestGame m_oGame;
    GameManager_Library m_oLibrary{nullptr};
    NativeCaller m_oNatives{GameManager_Library::s_fn_aoGetNatives(), &m_oLibrary};
    // Must stay above the answer that reads it, so that it is set before the signal is connected.
    // At 0 the game is an ordinary one; a test sets 1 to turn it into a ladder game.
    int m_iLadder = 0;
    CTestAnswer<int()> m_oLadder{IsLadderSignal(), [this] { return m_iLadder; }};
};

TEST_F(StageQueryNativesTest, AStageFileIsLoadedOnceAndReplacedByAnotherStagesFile)
{
    // The count takes in every sprint element, named or not: the sprint, the climb and the finish.
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_GetNumSprints", {Net_fnInt(11)}), 3);
    // Asking with nullptr gives the stage now loaded. The pointer is kept to compare with the one
    // found after the next query.
    const CStageData* poFlat = StageBuilder_GetStageData(nullptr);
    EXPECT_EQ(StageBuilder_GetCurrentStageFile(), "./TQ_Stages/flat.xml");
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_GetNumProfileCameras", {Net_fnInt(11)}), 2);
    // The same object after a second query on stage 11 shows that the file was not loaded again.
    EXPECT_EQ(StageBuilder_GetStageData(nullptr), poFlat);
    // 2 km of profile, 100 units each.
    EXPECT_FLOAT_EQ(m_oNatives.m_fn_fCall("GameManager_GetProfileLengthWithMonument", {Net_fnInt(11)}), 200.0f);

    // Another stage's file takes the place of the first, so the pointer kept above must not be
    // used from here on.
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_GetNumSprints", {Net_fnInt(12)}), 1);
    EXPECT_EQ(StageBuilder_GetCurrentStageFile(), "./TQ_Stages/hills.xml");

    // A ladder game reads the ladder file of the stage.
    m_iLadder = 1;
    // Stage 11 had three sprints earlier and now has one: the file depends on the kind of game as
    // well as on the stage's number.
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_GetNumSprints", {Net_fnInt(11)}), 1);
    EXPECT_EQ(StageBuilder_GetCurrentStageFile(), "./TQ_Stages/flat_ladder.xml");
    EXPECT_EQ(m_oNatives.m_fn_strCall("GameManager_GetSprintName", {Net_fnInt(11), Net_fnInt(1)}), "Col");
    EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT ! "), 0u);
}

TEST_F(StageQueryNativesTest, SprintNamesAndTypesComeFromTheFileAndTheSprintTypeTable)
{
    EXPECT_EQ(m_oNatives.m_fn_strCall("GameManager_GetSprintName", {Net_fnInt(11), Net_fnInt(1)}), "Les Essarts");
    // Sprints are numbered from 1 in the order of the file, and the unnamed climb takes number 2.
    // A missing name gives an empty string and is no error, as the count of reports below
    // confirms.
    EXPECT_EQ(m_oNatives.m_fn_strCall("GameManager_GetSprintName", {Net_fnInt(11), Net_fnInt(2)}), "");
    EXPECT_EQ(m_oNatives.m_fn_strCall("GameManager_GetSprintName", {Net_fnInt(11), Net_fnInt(3)}), "Arrivee");
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_GetSprintType", {Net_fnInt(11), Net_fnInt(1)}), 6);
    // Two rows hold "finish_flatstage": the first in row order answers.
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_GetSprintType", {Net_fnInt(11), Net_fnInt(3)}), 9);
    // Checked before the next call, which is expected to report.
    EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT ! "), 0u);
    // The table has no row for this type. The native reports it and still answers a number, 8, so
    // a caller cannot tell from the result alone that the type was unknown.
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_GetSprintType", {Net_fnInt(11), Net_fnInt(2)}), 8);
    EXPECT_EQ(m_fn_uiReports("sprint mountain_4 not found"), 1u);
}

TEST_F(StageQueryNativesTest, SprintPositionsAreOnTheProfileUntilTheSceneIsBuilt)
{
    // The sprint follows the first section of 1 km, which is 100 units on the profile; camera 2
    // follows the second section, hence 200.
    EXPECT_FLOAT_EQ(m_oNatives.m_fn_fCall("GameManager_GetSprintPos", {Net_fnInt(11), Net_fnInt(1)}), 100.0f);
    EXPECT_FLOAT_EQ(m_oNatives.m_fn_fCall("GameManager_GetProfileCameraPos", {Net_fnInt(11), Net_fnInt(2)}), 200.0f);

    // Relies on the queries above having loaded the stage, since nothing else in this test does.
    CStageData* poStage = StageBuilder_GetStageData(nullptr);
    ASSERT_NE(poStage, nullptr);
    // The stage counts its sprints from 0, so this is the native's sprint 1. The distance differs
    // from 100 on purpose, to show which of the two positions is answered.
    poStage->fnGetSprint(0)->fnSetSplineDistance(131.5f);
    // Setting the distance is not enough: until the scene is marked as built, the position on the
    // profile is still the answer.
    EXPECT_FLOAT_EQ(m_oNatives.m_fn_fCall("GameManager_GetSprintPos", {Net_fnInt(11), Net_fnInt(1)}), 100.0f);
    poStage->fnSetSceneBuilt(true);
    EXPECT_FLOAT_EQ(m_oNatives.m_fn_fCall("GameManager_GetSprintPos", {Net_fnInt(11), Net_fnInt(1)}), 131.5f);
    // The answer changed on the same object. Loading the file again would have made a new stage
    // and lost the distance set above.
    EXPECT_EQ(StageBuilder_GetStageData(nullptr), poStage);
}

TEST_F(StageQueryNativesTest, NumbersOutsideAStagesListsAreReportedAndAnswerNothing)
{
    struct SCase
    {
        const char* m_szNative;
        int m_iNth;
        const char* m_szReport;
    };
    // Stage 11 has three sprints and two cameras. The rows go below 1 and past the end, with the
    // first number past it (4 and 3) included, where an error of one in the limit would show.
    const SCase aoCases[] = {
        {"GameManager_GetSprintName", 0, "GameManager_GetSprintName : Sprint number must be >= 1"},
        {"GameManager_GetSprintName", 4, "GameManager_GetSprintName : sprint 4 asked of a stage that has 3"},
        {"GameManager_GetSprintType", -2, "GameManager_GetSprintType : Sprint number must be >= 1"},
        {"GameManager_GetSprintType", 9, "GameManager_GetSprintType : sprint 9 asked of a stage that has 3"},
        {"GameManager_GetSprintPos", 0, "GameManager_GetSprintPos : Sprint number must be >= 1"},
        {"GameManager_GetSprintPos", 1000000, "GameManager_GetSprintPos : sprint 1000000 asked of a stage that has 3"},
        {"GameManager_GetProfileCameraPos", 0, "GameManager_GetProfileCameraPos : Camera number must be >= 1"},
        {"GameManager_GetProfileCameraPos", 3, "GameManager_GetProfileCameraPos : camera 3 asked of a stage that has 2"},
    };
    for (const SCase& roCase : aoCases)
    {
        Net_CArgument oResult = m_oNatives.m_fn_oCall(roCase.m_szNative, {Net_fnInt(11), Net_fnInt(roCase.m_iNth)});
        // A refused number still gets a result of the native's own type, an empty string or a
        // zero, and not the empty result of a native that returns nothing.
        EXPECT_NE(oResult.GetType(), eNoType) << roCase.m_szNative;
        if (oResult.GetType() == szt)
            EXPECT_STREQ(oResult.Get_szValue(), "") << roCase.m_szNative;
        else
            EXPECT_EQ(oResult.m_i32Value, 0) << roCase.m_szNative << " " << roCase.m_iNth;
        EXPECT_EQ(m_fn_uiReports(roCase.m_szReport), 1u) << roCase.m_szReport;
    }
    // Eight rows and eight reports: together with the single match for each row, this rules out a
    // second message for the same call.
    EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT ! "), std::size(aoCases));
}

TEST_F(StageQueryNativesTest, AStageWithoutAUsableFileAnswersNothingWithAReport)
{
    // Stage 21's file is missing; 31's would leave the stages' folder; 32 names none.
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_GetNumSprints", {Net_fnInt(21)}), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("climb.xml"));
    // How many reports a missing file causes is left open; at least one is required.
    const std::size_t uiReports = m_oLog.m_fn_uiCount("ASSERT ! ");
    EXPECT_GT(uiReports, 0u);
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_GetNumProfileCameras", {Net_fnInt(31)}), 0);
    EXPECT_EQ(m_fn_uiReports("the stage file \"../outside.xml\" of stage 31 leaves the stages' folder"), 1u);
    EXPECT_EQ(m_oNatives.m_fn_strCall("GameManager_GetSprintName", {Net_fnInt(32), Net_fnInt(1)}), "");
    EXPECT_EQ(m_fn_uiReports("GameManager_GetSprintName : stage 32 has no stage file"), 1u);
    // Stage 99 also gets the plain zero of a stage that cannot be loaded.
    EXPECT_EQ(m_oNatives.m_fn_fCall("GameManager_GetProfileLengthWithMonument", {Net_fnInt(99)}), 0.0f);
    // The missing file of stage 21 stays recorded as the current one. Stages 31, 32 and 99 were
    // turned away before reaching the loader, or this name would have changed.
    EXPECT_EQ(StageBuilder_GetCurrentStageFile(), "./TQ_Stages/climb.xml");
}

TEST_F(StageQueryNativesTest, TheSprintBonusesAreThoseOfTheStagesRace)
{
    // Sprint type 6 (sprint_bonif) gives time (kind 1), not points (kind 3).
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_IsValidSprintClassif", {Net_fnInt(11), Net_fnInt(6), Net_fnInt(1)}), 1);
    // The first bonus query loads the rules of the stage's race; the test reads the race's number
    // to see which rules are in use.
    EXPECT_EQ(m_oGame.m_oBonusSprint.m_fn_iGetLoadedRace(), 1);
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_IsValidSprintClassif", {Net_fnInt(12), Net_fnInt(6), Net_fnInt(3)}), 0);
    // Ranks from 1, time bonuses in milliseconds; past the list, nothing.
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_GetSprintBonusValue", {Net_fnInt(11), Net_fnInt(6), Net_fnInt(1), Net_fnInt(1)}), 3000);
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_GetSprintBonusValue", {Net_fnInt(11), Net_fnInt(6), Net_fnInt(1), Net_fnInt(3)}), 1000);
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_GetSprintBonusValue", {Net_fnInt(11), Net_fnInt(6), Net_fnInt(1), Net_fnInt(4)}), 0);
    // Rank 0 lies before the first entry and gives 0, just like rank 4 past the last.
    EXPECT_EQ(m_oNatives.m_fn_iCall("GameManager_GetSprintBonusValue", {Net_fnInt(11), Net_fnInt(6), Net_fnInt(1), Net_fnInt(0)}), 0);
    // Race 2 has no rules file of its own.
    m_oNatives.m_fn_iCall("GameManager_IsValidSprintClassif", {Net_fnInt(21), Net_fnInt(6), Net_fnInt(1)});
    EXPECT_EQ(m_oGame.m_oBonusSprint.m_fn_iGetLoadedRace(), 2);
}

} // namespace
