// The stage a live race rides: the route its file's roads give, built without a window, or the
// path along its waypoints when the roads give none to race on.
#include "game/StageRace.h"

#include "core/basic/Assert.h"
#include "stage/Monument.h"
#include "stage/RaceSpline.h"
#include "stage/Road.h"
#include "stage/RoadPoint.h"
#include "stage/StageSprint.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "stage/StagePath.h"
#include "stage/StageTestSupport.h"
#include "stage/route/RaceRoute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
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
        Session_fnReleaseStageFile();
        m_strDataPath = StageBuilder_GetDataPath();
    }
    void TearDown() override
    {
        Session_fnReleaseStageFile();
        StageBuilder_SetDataPath(m_strDataPath);
    }
    std::string m_strDataPath;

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
    CStageData* poStage = Session_fnPrepareRaceStage(strFile, "good");
    ASSERT_NE(poStage, nullptr);
    EXPECT_EQ(poStage->fnGetWeather(), "good");
    s_fnExpectSamePairs(poStage->fnGetSpline(), s_fnSplineOf(strFile, true), strFile);
    const float fProfile = poStage->GetProfileLength(); // with its run-out
    const CRaceSpline oSpline(*poStage, false, RACESPLINE_MINI_RACE_LENGTH);
    EXPECT_NEAR(oSpline.fnGetLength(), fProfile, 0.01f * fProfile);
    EXPECT_NEAR(poStage->fnGetSprints().back()->fnGetSplineDistance(), fProfile - RaceRoute::s_fRunOut, 0.01f * fProfile);
    EXPECT_EQ(oReports.m_fn_uiCount("the roads of the stage file"), 0u) << oReports.m_fn_strText();
    // Raced again, the stage is the one already built.
    EXPECT_EQ(Session_fnPrepareRaceStage(strFile, std::string()), poStage);
}

// Season stages as the calendar writes them, raced where the game runs (its data folder holds
// the city maps): a time trial between two towns, a road stage through villages that turns at a
// roundabout crossing, a circuit of several laps, and a 4 km prologue whose start and finish
// towns take most of its road. Each rides the route its roads give, as long as its profile
// (every lap, and the road past the line) within 1 % (a circuit's lap bends round its corners
// a little longer, within the bound past which the game would not race on it), with every
// sprint on it in race order and the finish where the profile puts it.
TEST_F(LiveStageRouteTest, SeasonStagesAreRacedOnTheRoutesTheirRoadsGive)
{
    StageBuilder_SetDataPath(std::string(VZV_GAME_DIR) + "/");
    struct SCase
    {
        const char* m_szFile;
        int m_iRoads;       // roads of the file: 2 at a crossing or closing a circuit
        bool m_bRoundabout; // the race turns at a roundabout
        float m_fTolerance; // of the route's length, a fraction of the race's
    };
    const SCase aoCases[] = {
        {"top_race100_stage_2.xml", 1, false, 0.01f},
        {"top_race135_stage_7.xml", 2, true, 0.01f},
        {"top_worlds_1_road.xml", 2, false, RaceRoute::s_fLengthTolerance},
        {"top_race73_stage_1.xml", 1, false, 0.01f},
    };
    for (const SCase& roCase : aoCases)
    {
        const std::string strFile = fnSeasonStage(roCase.m_szFile);
        SCOPED_TRACE(strFile);
        Scene_TPointer<CStageData> spLoaded = new CStageData();
        ASSERT_FALSE(spLoaded->fnLoadXml(strFile.c_str()));
        ASSERT_EQ(spLoaded->fnGetRoadNetwork()->fnGetNumRoads(), roCase.m_iRoads);
        int iTowns = 0;
        int iRoundabouts = 0;
        for (const Scene_TPointer<CRoad>& rspRoad : spLoaded->fnGetRoadNetwork()->fnGetRoads())
            for (const Scene_TPointer<CRoadPoint>& rspPoint : rspRoad->fnGetPoints())
            {
                iTowns += rspPoint->fnGetCity() >= 3 && !rspPoint->fnGetCityMap().empty() ? 1 : 0;
                iRoundabouts += rspPoint->fnGetRoundabout() != 0 ? 1 : 0;
            }
        EXPECT_EQ(iTowns, spLoaded->fnIsCircuit() ? 1 : 2);
        EXPECT_EQ(iRoundabouts > 0, roCase.m_bRoundabout);

        CReports oReports;
        CStageData* poStage = Session_fnPrepareRaceStage(strFile, "good");
        ASSERT_NE(poStage, nullptr);
        EXPECT_EQ(oReports.m_fn_uiCount(), 0u) << oReports.m_fn_strText();
        s_fnExpectSamePairs(poStage->fnGetSpline(), s_fnSplineOf(strFile, true), strFile);
        // The towns' maps took the towns' places: each brings its own waypoints.
        EXPECT_GT(poStage->fnGetNumWaypoints(), spLoaded->fnGetNumWaypoints());

        const float fLap = poStage->GetProfileLength();
        const float fRace = poStage->fnIsCircuit() ? fLap * static_cast<float>(poStage->fnGetNumLaps()) : fLap - RaceRoute::s_fRunOut;
        const float fLength = CRaceSpline(*poStage, false, RACESPLINE_MINI_RACE_LENGTH).fnGetLength();
        EXPECT_NEAR(fLength, fRace + (poStage->fnIsCircuit() ? 2.0f : 1.0f) * RaceRoute::s_fRunOut, roCase.m_fTolerance * fRace);
        const std::vector<Scene_TPointer<CStageSprint>>& vecSprints = poStage->fnGetSprints();
        ASSERT_FALSE(vecSprints.empty());
        for (std::size_t i = 1; i < vecSprints.size(); ++i)
            EXPECT_GT(vecSprints[i]->fnGetSplineDistance(), vecSprints[i - 1]->fnGetSplineDistance()) << "sprint " << i;
        EXPECT_NEAR(vecSprints.back()->fnGetSplineDistance(), fLength - RaceRoute::s_fRunOut, roCase.m_fTolerance * fRace);
        // The check the game makes of a built scene before it races on it finds nothing: a
        // circuit's route counts its sprints once a lap.
        EXPECT_EQ(Session_fnGetRouteFault(*poStage), "");
        Session_fnReleaseStageFile();
    }
}

// Every stage file of the season builds a route to race on (none falls back to the path along
// its waypoints): all its sprints on it, as long as its profile with the road past the line
// within 1 %, a circuit's laps within the bound past which the game would not race on them.
TEST_F(LiveStageRouteTest, EverySeasonStageFileGivesARouteAsLongAsItsProfile)
{
    StageBuilder_SetDataPath(std::string(VZV_GAME_DIR) + "/");
    std::vector<std::string> vecFiles;
    for (const std::filesystem::directory_entry& roEntry : std::filesystem::directory_iterator(fnSeasonStage("")))
        if (roEntry.path().filename().string().rfind("top_", 0) == 0)
            vecFiles.push_back(roEntry.path().string());
    std::sort(vecFiles.begin(), vecFiles.end());
    ASSERT_GT(vecFiles.size(), 100u);
    for (const std::string& rstrFile : vecFiles)
    {
        SCOPED_TRACE(rstrFile);
        CReports oReports;
        Scene_TPointer<CStageData> spStage = new CStageData();
        ASSERT_FALSE(spStage->fnLoadXml(rstrFile.c_str()));
        const RaceRoute_SStageBuild oBuild = RaceRoute::fnBuildStage(*spStage);
        EXPECT_TRUE(oBuild.fnSucceeded()) << (oBuild.m_vecFailures.empty() ? std::string() : oBuild.m_vecFailures.front());
        EXPECT_EQ(oReports.m_fn_uiCount(), 0u) << oReports.m_fn_strText();
        if (spStage->fnIsCircuit() || spStage->fnGetSpline().size() < 4)
            continue;
        // A start monument's piece of road is laid where the road's first stretch was, around
        // the start line: the route holds it on top of the profile, as it holds the run past a
        // finish monument's line.
        const CMonument* poStartMonument = spStage->fnGetStartMonument() != 0 ? Stage_fnGetMonument(spStage->fnGetStartMonument()) : nullptr;
        const float fExpected = spStage->GetProfileLength() + (spStage->fnGetFinishMonument() != 0 ? spStage->fnGetFinishMonumentLength() : 0.0f) +
                                (poStartMonument != nullptr ? poStartMonument->m_fTopViewLength : 0.0f);
        EXPECT_NEAR(CRaceSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH).fnGetLength(), fExpected, 0.01f * fExpected);
    }
}

// Every circuit of the season and the world championships: each lap of its route (the route
// less its lead-in and run-out, over its laps) is as long as the lap its file states, within a
// thousandth, and a sprint's copy on the next lap stands exactly a lap further on.
TEST_F(LiveStageRouteTest, EveryCircuitsLapIsAsLongAsItsFileStates)
{
    StageBuilder_SetDataPath(std::string(VZV_GAME_DIR) + "/");
    int iCircuits = 0;
    std::vector<std::string> vecFiles;
    for (const std::filesystem::directory_entry& roEntry : std::filesystem::directory_iterator(fnSeasonStage("")))
        if (roEntry.path().filename().string().rfind("top_", 0) == 0)
            vecFiles.push_back(roEntry.path().string());
    std::sort(vecFiles.begin(), vecFiles.end());
    for (const std::string& rstrFile : vecFiles)
    {
        Scene_TPointer<CStageData> spStage = new CStageData();
        ASSERT_FALSE(spStage->fnLoadXml(rstrFile.c_str())) << rstrFile;
        if (!spStage->fnIsCircuit() || spStage->fnGetNumLaps() < 2)
            continue;
        SCOPED_TRACE(rstrFile);
        ++iCircuits;
        CReports oReports;
        const RaceRoute_SStageBuild oBuild = RaceRoute::fnBuildStage(*spStage);
        ASSERT_TRUE(oBuild.fnSucceeded()) << (oBuild.m_vecFailures.empty() ? std::string() : oBuild.m_vecFailures.front());
        EXPECT_EQ(oReports.m_fn_uiCount(), 0u) << oReports.m_fn_strText();
        const float fLap = spStage->GetProfileLength();
        const int iLaps = spStage->fnGetNumLaps();
        const float fLength = CRaceSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH).fnGetLength();
        const float fRouteLap = (fLength - spStage->fnGetStartMonumentLength() - spStage->fnGetFinishMonumentLength()) / static_cast<float>(iLaps);
        EXPECT_NEAR(fRouteLap, fLap, 0.001f * fLap);
        const std::vector<Scene_TPointer<CStageSprint>>& vecSprints = spStage->fnGetSprints();
        const std::size_t uiPerLap = (vecSprints.size() - 1) / static_cast<std::size_t>(iLaps);
        for (std::size_t i = uiPerLap; uiPerLap > 0 && i + 1 < vecSprints.size(); ++i)
            EXPECT_NEAR(vecSprints[i]->fnGetSplineDistance() - vecSprints[i - uiPerLap]->fnGetSplineDistance(), fLap, 0.001f * fLap) << "sprint " << i;
    }
    EXPECT_GE(iCircuits, 13);
}

// A file whose sprints do not all stand on its route, and a circuit whose roads do not close
// its loop (a season circuit without the road of its closing leg): reported once, and raced on
// the path along the waypoints of the file as it is.
TEST_F(LiveStageRouteTest, AStageWhoseRouteCannotBeRacedOnRunsAlongItsWaypoints)
{
    std::ifstream oCircuit(fnSeasonStage("top_worlds_10_road.xml"), std::ios::binary);
    std::string strCircuit((std::istreambuf_iterator<char>(oCircuit)), std::istreambuf_iterator<char>());
    const std::size_t uiLeg = strCircuit.find("        <road ID=\"2\"");
    const std::size_t uiLegEnd = strCircuit.find("</road>", uiLeg);
    ASSERT_NE(uiLegEnd, std::string::npos);
    strCircuit.erase(uiLeg, uiLegEnd + std::string("</road>\n").size() - uiLeg);
    fnWriteTextFile("open_circuit.xml", strCircuit);
    for (const std::string& rstrFile : {fnFixturePath("Douai_Roubaix.xml"), std::string("open_circuit.xml")})
    {
        CReports oReports;
        CStageData* poStage = Session_fnPrepareRaceStage(rstrFile, "bad");
        ASSERT_NE(poStage, nullptr) << rstrFile;
        EXPECT_EQ(poStage->fnGetWeather(), "bad");
        EXPECT_EQ(oReports.m_fn_uiCount("the roads of the stage file"), 1u) << oReports.m_fn_strText();
        s_fnExpectSamePairs(poStage->fnGetSpline(), s_fnSplineOf(rstrFile, false), rstrFile);
        // The profile as the file gives it: the route's run-out went with the stage it was on.
        Scene_TPointer<CStageData> spLoaded = new CStageData();
        ASSERT_FALSE(spLoaded->fnLoadXml(rstrFile.c_str()));
        EXPECT_EQ(poStage->GetProfileLength(), spLoaded->GetProfileLength());
        EXPECT_TRUE(poStage->fnIsSceneBuilt());
        Session_fnReleaseStageFile();
    }
}

} // namespace
