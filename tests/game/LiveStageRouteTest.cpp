// The stage a live race rides: the route its file's roads give, built without a window, or the
// path along its waypoints when the roads give none to race on.
#include "game/StageRace.h"

#include "core/basic/Assert.h"
#include "stage/RaceSpline.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "stage/StagePath.h"
#include "stage/StageTestSupport.h"
#include "stage/route/RaceRoute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A season stage file of the built game folder, read only.
std::string fnSeasonStage(const std::string& _strName) { return std::string(VZV_GAME_DIR) + "/TQ_Stages/" + _strName; }

class LiveStageRouteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Basic_fnSetAssertMode(Assert_eMode_Log);
        App_fnReleaseStageFile();
    }
    void TearDown() override { App_fnReleaseStageFile(); }

    // The same file loaded on its own and given the route or the path the test names.
    static std::vector<CSplineSample> s_fnSplineOf(const std::string& _strFile, bool _bRoute)
    {
        Scene_TPointer<CStageData> spStage = new CStageData();
        EXPECT_FALSE(spStage->fnLoadXml(_strFile.c_str())) << _strFile;
        if (_bRoute)
            RaceRoute::fnBuildWithoutScene(*spStage, true);
        else
            StagePath_fnLayOnWaypoints(*spStage, 8.0f, 100.0f);
        return spStage->fnGetSpline();
    }

    static void s_fnExpectSamePairs(const std::vector<CSplineSample>& _vecRaced, const std::vector<CSplineSample>& _vecBuilt,
                                    const std::string& _strName)
    {
        ASSERT_EQ(_vecRaced.size(), _vecBuilt.size()) << _strName;
        for (std::size_t i = 0; i < _vecRaced.size(); ++i)
        {
            ASSERT_EQ(_vecRaced[i].m_oLeft, _vecBuilt[i].m_oLeft) << _strName << " pair " << i;
            ASSERT_EQ(_vecRaced[i].m_oRight, _vecBuilt[i].m_oRight) << _strName << " pair " << i;
        }
    }
};

// A stage file with roads: the race path is the route, pair for pair, as long as the profile
// with the road past the finish, the line where the profile puts it.
TEST_F(LiveStageRouteTest, AStageFileIsRacedOnTheRouteItsRoadsGive)
{
    CReports oReports;
    const std::string strFile = fnFixturePath("Nantes_ChronoIndividuel.xml");
    CStageData* poStage = App_fnPrepareRaceStage(strFile, "good");
    ASSERT_NE(poStage, nullptr);
    EXPECT_EQ(poStage->fnGetWeather(), "good");
    s_fnExpectSamePairs(poStage->fnGetSpline(), s_fnSplineOf(strFile, true), strFile);
    const float fProfile = poStage->GetProfileLength(); // with its run-out
    const CRaceSpline oSpline(*poStage, false, RACESPLINE_MINI_RACE_LENGTH);
    EXPECT_NEAR(oSpline.fnGetLength(), fProfile, 0.01f * fProfile);
    EXPECT_NEAR(poStage->fnGetSprints().back()->fnGetSplineDistance(), fProfile - RaceRoute::s_fRunOut, 0.01f * fProfile);
    EXPECT_EQ(oReports.m_fn_uiCount("the roads of the stage file"), 0u) << oReports.m_fn_strText();
    // Raced again, the stage is the one already built.
    EXPECT_EQ(App_fnPrepareRaceStage(strFile, std::string()), poStage);
}

// A file whose sprints do not all stand on its route, and a circuit whose road does not close
// its loop: reported once, and raced on the path along the waypoints of the file as it is.
TEST_F(LiveStageRouteTest, AStageWhoseRouteCannotBeRacedOnRunsAlongItsWaypoints)
{
    for (const std::string& rstrFile : {fnFixturePath("Douai_Roubaix.xml"), fnSeasonStage("top_worlds_10_road.xml")})
    {
        CReports oReports;
        CStageData* poStage = App_fnPrepareRaceStage(rstrFile, "bad");
        ASSERT_NE(poStage, nullptr) << rstrFile;
        EXPECT_EQ(poStage->fnGetWeather(), "bad");
        EXPECT_EQ(oReports.m_fn_uiCount("the roads of the stage file"), 1u) << oReports.m_fn_strText();
        s_fnExpectSamePairs(poStage->fnGetSpline(), s_fnSplineOf(rstrFile, false), rstrFile);
        // The profile as the file gives it: the route's run-out went with the stage it was on.
        Scene_TPointer<CStageData> spLoaded = new CStageData();
        ASSERT_FALSE(spLoaded->fnLoadXml(rstrFile.c_str()));
        EXPECT_EQ(poStage->GetProfileLength(), spLoaded->GetProfileLength());
        EXPECT_TRUE(poStage->fnIsSceneBuilt());
        App_fnReleaseStageFile();
    }
}

} // namespace
