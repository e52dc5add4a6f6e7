// A stage of the season's files built into a 3D scene the way the game builds it before a race
// watched in 3D: the file loaded as the race's stage with its weather, its sprints placed afresh
// by the build, the whole scene built under a root with the options the game writes for its
// default settings (audience 3, forests 1, every part on). A world-championship circuit and a
// mountain stage up to a summit finish both stand spectators along their roads and trees in
// their landscape, and the steps that place them raise no report.
#include "game/StageRace.h"

#include "core/basic/Assert.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "stage/StageSprint.h"
#include "stage/StageTestSupport.h"
#include "support/LogCapture.h"
#include "world/landscape/Landscape.h"
#include "world/roadside/RoadBorderAudienceControler.h"
#include "world/scenery/BlocManager.h"
#include "world/scenery/BuiltStage.h"
#include "world/scenery/RoadBorderAudience.h"
#include "world/stagebuild/StageBuild.h"
#include "world/stagebuild/StageBuildTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>

namespace {

struct SSceneCase
{
    const char* m_szFile;
    const char* m_szKind;
};

class StageSceneBuildTest : public ::testing::TestWithParam<SSceneCase>
{
};

std::size_t fnSpectators(const World_SBuiltStage& _roBuilt)
{
    const auto* poControler = dynamic_cast<const RoadBorderAudienceControler*>(_roBuilt.m_spAudienceControler.get());
    return poControler != nullptr && poControler->GetAudienceData() != nullptr ? poControler->GetAudienceData()->GetRecords().size() : 0u;
}

std::size_t fnTrees(const World_SBuiltStage& _roBuilt)
{
    std::size_t uiTrees = 0;
    if (const CLandscape* poLandscape = _roBuilt.m_spLandscape.get())
        for (const auto& rvecModel : poLandscape->m_vecVegetationTrees)
            uiTrees += rvecModel.size();
    return uiTrees;
}

} // namespace

TEST_P(StageSceneBuildTest, SpectatorsAndTreesStandWhereTheDefaultOptionsAskForThem)
{
    const SSceneCase& roCase = GetParam();
    CStageBuildSuiteFolder oFolder(roCase.m_szKind);
    Basic_fnSetAssertMode(Assert_eMode_Log);
    Session_fnReleaseStageFile();
    StageBuilder_SetDataPath(std::string(VZV_GAME_DIR) + "/");
    // The game's copy of the installed options, as its default settings write them.
    fnWriteTextFile("StageBuilder.xml", "<StageBuilder><generate landscape=\"1\" border=\"1\" city=\"1\" sky=\"1\" forests=\"1\" isolated=\"1\" "
                                        "audience=\"3\" clouds=\"1\"/><debug no_preload=\"1\" no_cache=\"1\" weather=\"good\"/></StageBuilder>");
    StageBuilder_SetOptionsFile(oFolder.m_fn_strGetPath() + "/StageBuilder.xml");
    CBlocManager::InitResources(oFolder.m_fn_strGetPath() + "/cache", oFolder.m_fn_strGetPath());

    std::string strLog;
    CStageData* poStage = nullptr;
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    World_SBuiltStage oBuilt;
    {
        LogCapture oLog(roCase.m_szKind);
        poStage = Session_fnLoadRaceStage(std::string(VZV_GAME_DIR) + "/TQ_Stages/" + roCase.m_szFile, "good");
        ASSERT_NE(poStage, nullptr) << roCase.m_szFile;
        for (const Scene_TPointer<CStageSprint>& rspSprint : poStage->fnGetSprints())
            rspSprint->fnSetSplineDistance(-1.0f);
        World_fnBuildScene(*poStage, oBuilt, spRoot.get(), nullptr);
        strLog = oLog.m_fn_strText();
    }
    EXPECT_TRUE(poStage->fnIsSceneBuilt());
    EXPECT_GT(fnSpectators(oBuilt), 0u) << roCase.m_szFile;
    EXPECT_GT(fnTrees(oBuilt), 0u) << roCase.m_szFile;
    // The audience's and the forests' steps raise no report.
    std::istringstream oLines(strLog);
    for (std::string strLine; std::getline(oLines, strLine);)
    {
        if (strLine.find("ASSERT ! ") != std::string::npos || strLine.find("WARNING ! ") != std::string::npos)
        {
            for (const char* szStep : {"udience", "kfm", "pectator", "orest"})
                EXPECT_EQ(strLine.find(szStep), std::string::npos) << strLine;
        }
    }
    spRoot = nullptr;
    Session_fnReleaseStageFile();
}

INSTANTIATE_TEST_SUITE_P(SeasonStages, StageSceneBuildTest,
                         ::testing::Values(SSceneCase{"top_worlds_1_road.xml", "circuit"}, SSceneCase{"top_race135_stage_14.xml", "summit"}),
                         [](const ::testing::TestParamInfo<SSceneCase>& _roInfo) { return std::string(_roInfo.param.m_szKind); });
