// The whole stage build on a straight stage of 1000 units without roads, over an empty data
// folder of its own (no bloc, template or character file): the steps in order, the root hidden
// only while it builds, the scene-built flag, the temporary road and its removal, the run-out,
// the description dumps, the second build from the disk cache and the gaps reported once.
#include "core/basic/Assert.h"
#include "core/signal/BuildSlice.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "render/HardDriveCache.h"
#include "scene/Stream.h"
#include "stage/Road.h"
#include "stage/RoadNetwork.h"
#include "stage/RoadPoint.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "stage/StageServices.h"
#include "stage/Waypoint.h"
#include "stage/route/RaceRoute.h"
#include "stage/route/SectionsTestSupport.h"
#include "support/LogCapture.h"
#include "world/scenery/BuiltStage.h"
#include "world/stagebuild/StageBuildTestSupport.h"
#include "support/ScratchFolder.h"
#include "world/roads/RoadNetworkScene.h"
#include "world/stagebuild/StageBuild.h"
#include "world/roadside/AudienceAnim.h"
#include "world/roadside/AudienceContext.h"
#include "world/roadside/RoadBorderAudienceControler.h"
#include "world/scenery/RoadBorderAudience.h"
#include "world/roadside/RoadBorderObject.h"
#include "world/landscape/Landscape.h"
#include "world/scenery/BlocManager.h"
#include "stage/StageSprint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <regex>
#include <thread>

namespace {

// Records whether the root was hidden whenever the build reported progress.
class CHiddenRecord
{
public:
    explicit CHiddenRecord(const Scene_CNode* _poRoot) : m_poRoot(_poRoot)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CHiddenRecord::m_fn_iUpdate);
        Reg_fnConnect(UpdateProgress(), &m_oSlot);
    }
    int m_fn_iUpdate(int, int, float, float, const char*)
    {
        ++m_iCalls;
        m_bAlwaysHidden = m_bAlwaysHidden && m_poRoot->GetAppCulled();
        return 0;
    }
    int m_iCalls = 0;
    bool m_bAlwaysHidden = true;

private:
    const Scene_CNode* m_poRoot;
    Reg_CSlot<int(int, int, float, float, const char*)> m_oSlot;
};

// One build: the stage, its root, the log written and what the progress saw.
struct SBuild
{
    Scene_TPointer<CStageData> m_spStage;
    Scene_TPointer<Scene_CNode> m_spRoot;
    World_SBuiltStage m_oBuilt;
    std::string m_strLog;
    int m_iProgressCalls = 0;
    bool m_bHiddenDuring = false;
    std::vector<std::uint8_t> m_vecBorder;
};

// The build of a stage file written from the text (the stage may be changed once loaded).
SBuild fnBuild(const std::string& _strStageText, const std::string& _strFile, const std::function<void(CStageData&)>& _fnChange = {})
{
    SBuild oBuild;
    // A file written again would be newer than what the cache holds of it.
    if (!std::filesystem::exists(_strFile))
        fnWriteTextFile(_strFile, _strStageText);
    oBuild.m_spStage = new CStageData();
    EXPECT_FALSE(oBuild.m_spStage->fnLoadXml(_strFile.c_str()));
    if (_fnChange)
        _fnChange(*oBuild.m_spStage);
    StageBuilder_SetCurrentStageFile(_strFile);
    oBuild.m_spRoot = new Scene_CNode();
    oBuild.m_spRoot->SetName("root");
    LogCapture oLog("StageBuild");
    {
        CHiddenRecord oHidden(oBuild.m_spRoot.get());
        World_fnBuildScene(*oBuild.m_spStage, oBuild.m_oBuilt, oBuild.m_spRoot.get(), nullptr);
        oBuild.m_iProgressCalls = oHidden.m_iCalls;
        oBuild.m_bHiddenDuring = oHidden.m_bAlwaysHidden;
    }
    oBuild.m_strLog = oLog.m_fn_strText();
    if (Scene_CObject* poBorder = oBuild.m_spRoot->GetObjectByName("border"))
    {
        Scene_CStream oStream;
        oStream.InsertObject(poBorder);
        oStream.SaveToMemory(oBuild.m_vecBorder);
    }
    return oBuild;
}

void fnWriteOptions(const std::string& _strPath, bool _bSaveXml, int _iAudience = 0, const char* _szWeather = "good")
{
    fnWriteTextFile(_strPath, std::string("<StageBuilder><generate landscape=\"0\" border=\"1\" city=\"1\" sky=\"1\" forests=\"0\" "
                                          "isolated=\"1\" audience=\"") +
                                  std::to_string(_iAudience) + "\" clouds=\"0\"/><debug save_xml=\"" + (_bSaveXml ? "1" : "0") +
                                  "\" no_optimize=\"0\" no_cache=\"0\" weather=\"" + _szWeather + "\"/></StageBuilder>");
}

class StageBuildTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_poFolder = std::make_unique<CStageBuildSuiteFolder>("StageBuild");
        StageBuilder_SetDataPath(s_poFolder->m_fn_strGetPath() + "/");
        fnWriteOptions("StageBuilder.xml", true);
        StageBuilder_SetOptionsFile(s_poFolder->m_fn_strGetPath() + "/StageBuilder.xml");
        GFHardDriveCache_fnSet(new GFHardDriveCache("cache", "config", 1u << 24), &GFHardDriveCache::s_fn_vDelete);
        GFHardDriveCache_fnGet()->Initialize();
        s_poFirst = std::make_unique<SBuild>(fnBuild(fnSectionsStageText(), "stage.xml"));
        // The dumps of the first build are kept aside; the second build reads the cache.
        std::filesystem::create_directory("first");
        for (const char* szDump : s_aszDumps)
            if (std::filesystem::exists(szDump))
                std::filesystem::rename(szDump, std::string("first/") + szDump);
        fnWriteOptions("StageBuilder.xml", false);
        s_poSecond = std::make_unique<SBuild>(fnBuild(fnSectionsStageText(), "stage.xml"));
    }
    static void TearDownTestSuite()
    {
        s_poFirst.reset();
        s_poSecond.reset();
        s_poFolder.reset();
    }

    static constexpr const char* s_aszDumps[] = {"AfterCity.xml", "AfterCityScale.xml", "AfterCityScaleMonument.xml",
                                                 "AfterCityScaleMonumentBridgeAndTunnel.xml"};
    static inline std::unique_ptr<CStageBuildSuiteFolder> s_poFolder;
    static inline std::unique_ptr<SBuild> s_poFirst;
    static inline std::unique_ptr<SBuild> s_poSecond;
};

} // namespace

TEST_F(StageBuildTest, TheStepsRunInOrderWithTheRootHiddenUntilTheSceneIsBuilt)
{
    const SBuild& roBuild = *s_poFirst;
    std::vector<int> vecSteps;
    const std::regex oStep("stage build step ([0-9]+):");
    for (std::sregex_iterator it(roBuild.m_strLog.begin(), roBuild.m_strLog.end(), oStep), itEnd; it != itEnd; ++it)
        vecSteps.push_back(std::stoi((*it)[1].str()));
    ASSERT_FALSE(vecSteps.empty()) << roBuild.m_strLog;
    EXPECT_EQ(vecSteps.front(), 1);
    EXPECT_EQ(vecSteps.back(), 33);
    EXPECT_TRUE(std::is_sorted(vecSteps.begin(), vecSteps.end()));
    EXPECT_EQ(std::adjacent_find(vecSteps.begin(), vecSteps.end()), vecSteps.end());
    // Road building reported progress while the root was hidden; it is shown now.
    EXPECT_GT(roBuild.m_iProgressCalls, 0);
    EXPECT_TRUE(roBuild.m_bHiddenDuring);
    EXPECT_FALSE(roBuild.m_spRoot->GetAppCulled());
    EXPECT_TRUE(roBuild.m_spStage->fnIsSceneBuilt());
    for (const char* szNode : {"sky", "stage", "whole_ground", "Isolated"})
        EXPECT_NE(roBuild.m_spRoot->GetObjectByName(szNode), nullptr) << szNode;
    // The timings follow the steps.
    const std::vector<StageBuild_SStepTime>& rvecTimes = StageBuild_fnGetLastTimes();
    ASSERT_FALSE(rvecTimes.empty());
    EXPECT_EQ(rvecTimes.back().m_iStep, 33);
}

TEST_F(StageBuildTest, AStageWithoutRoadsRidesATemporaryRoadThatIsGoneAfterwardsWithItsRunOut)
{
    const SBuild& roBuild = *s_poFirst;
    // The route was laid on the waypoints' road and the road left the network.
    EXPECT_EQ(roBuild.m_spStage->fnGetRoadNetwork()->fnGetNumRoads(), 0);
    EXPECT_FALSE(roBuild.m_spStage->fnGetSpline().empty());
    // The 1000 of the profile and the 200 of the run-out.
    EXPECT_FLOAT_EQ(roBuild.m_spStage->GetProfileLength(), 1200.0f);
    const std::vector<Scene_CPoint3>& rvecProfile = roBuild.m_spStage->fnGetProfilePoints();
    ASSERT_GE(rvecProfile.size(), 2u);
    EXPECT_FLOAT_EQ(rvecProfile.back().y - rvecProfile[rvecProfile.size() - 2].y, 200.0f);
    EXPECT_FLOAT_EQ(rvecProfile.back().z, rvecProfile[rvecProfile.size() - 2].z);
    // The description is back in its own units.
    EXPECT_NEAR(roBuild.m_spStage->fnGetWaypoints().back()->fnGetPosition().x, 1000.0f, 0.01f);
}

TEST_F(StageBuildTest, ACircuitGetsNoRunOut)
{
    const SBuild oCircuit = fnBuild(fnSectionsStageText(R"(<sprint type="finish_classic" name="Finish"/>)", true), "circuit.xml");
    EXPECT_FLOAT_EQ(oCircuit.m_spStage->GetProfileLength(), 1000.0f);
    EXPECT_TRUE(oCircuit.m_spStage->fnIsSceneBuilt());
}

TEST_F(StageBuildTest, AFinishUnderAMonumentGetsNoRunOut)
{
    // The stage's road ends under a monument at the last waypoint: the monument's road is the
    // riders' way past the line.
    const SBuild oBuild = fnBuild(fnSectionsStageText(), "monument.xml", [](CStageData& _roStage) {
        CRoad* poRoad = fnAddSectionRoad(_roStage, {{0, 0, 0}, {400, 0, 1}, {700, 0, 2}, {1000, 0, 3}});
        poRoad->fnGetNode(3)->fnSetMonument(1);
    });
    EXPECT_NE(oBuild.m_spStage->fnGetFinishMonument(), 0);
    EXPECT_FLOAT_EQ(oBuild.m_spStage->GetProfileLength(), 1000.0f);
    const std::vector<Scene_CPoint3>& rvecProfile = oBuild.m_spStage->fnGetProfilePoints();
    ASSERT_FALSE(rvecProfile.empty());
    EXPECT_NEAR(rvecProfile.back().y, 1000.0f, 2.0f);
    EXPECT_TRUE(oBuild.m_spStage->fnIsSceneBuilt());
    EXPECT_EQ(oBuild.m_spStage->fnGetRoadNetwork()->fnGetNumRoads(), 1);
}

TEST_F(StageBuildTest, TheFourDumpsAreInDescriptionUnits)
{
    for (const char* szDump : s_aszDumps)
    {
        SCOPED_TRACE(szDump);
        const std::string strPath = s_poFolder->m_fn_strGetPath() + "/first/" + szDump;
        ASSERT_TRUE(std::filesystem::exists(strPath));
        Scene_TPointer<CStageData> spDump = new CStageData();
        ASSERT_FALSE(spDump->fnLoadXml(strPath.c_str()));
        ASSERT_EQ(spDump->fnGetWaypoints().size(), s_poFirst->m_spStage->fnGetWaypoints().size());
        for (std::size_t i = 0; i < spDump->fnGetWaypoints().size(); ++i)
            EXPECT_NEAR(spDump->fnGetWaypoints()[i]->fnGetPosition().x, s_poFirst->m_spStage->fnGetWaypoints()[i]->fnGetPosition().x, 0.5f);
    }
    // The build without the option writes none.
    for (const char* szDump : s_aszDumps)
        EXPECT_FALSE(std::filesystem::exists(s_poFolder->m_fn_oGetPath() / szDump)) << szDump;
}

TEST_F(StageBuildTest, TheSecondBuildTakesTheRoadsFromTheCacheAndGivesTheSameBorders)
{
    EXPECT_EQ(fnStageBuildOccurrences(s_poFirst->m_strLog, "* using road nif cache"), 0u);
    for (const char* szLine : {"* using road nif cache", "* using border object nif cache", "* using audience data cache"})
        EXPECT_NE(s_poSecond->m_strLog.find(szLine), std::string::npos) << szLine;
    // The border part came whole from the cache: no border object is built again.
    EXPECT_NE(s_poFirst->m_strLog.find("creating border objects.."), std::string::npos);
    EXPECT_EQ(s_poSecond->m_strLog.find("creating border objects.."), std::string::npos);
    EXPECT_EQ(s_poFirst->m_vecBorder, s_poSecond->m_vecBorder);
    EXPECT_TRUE(s_poSecond->m_spStage->fnIsSceneBuilt());
    EXPECT_EQ(s_poFirst->m_spStage->fnGetSpline().size(), s_poSecond->m_spStage->fnGetSpline().size());
}

TEST_F(StageBuildTest, AnotherStageOfTheSameDescriptionTakesItsSceneFromTheCacheTheFirstLeft)
{
    // The description of "stage.xml" under another name: its first build finds every part.
    const SBuild oTwin = fnBuild(fnSectionsStageText(), "twin.xml");
    EXPECT_FALSE(oTwin.m_spStage->fnGetContentKey().empty());
    EXPECT_EQ(oTwin.m_spStage->fnGetContentKey(), s_poFirst->m_spStage->fnGetContentKey());
    for (const char* szLine : {"* using road nif cache", "* using border object nif cache", "* using audience data cache"})
        EXPECT_NE(oTwin.m_strLog.find(szLine), std::string::npos) << szLine;
    EXPECT_EQ(oTwin.m_strLog.find("creating border objects.."), std::string::npos);
    EXPECT_EQ(oTwin.m_vecBorder, s_poFirst->m_vecBorder);
    EXPECT_EQ(oTwin.m_spStage->fnGetSpline().size(), s_poFirst->m_spStage->fnGetSpline().size());

    // Another finish is another description: built, not taken.
    const SBuild oOther = fnBuild(fnSectionsStageText(R"(<sprint type="finish_mountain" name="Finish"/>)"), "other.xml");
    EXPECT_NE(oOther.m_spStage->fnGetContentKey(), s_poFirst->m_spStage->fnGetContentKey());
    EXPECT_EQ(fnStageBuildOccurrences(oOther.m_strLog, "* using road nif cache"), 0u);
    EXPECT_NE(oOther.m_strLog.find("creating border objects.."), std::string::npos);
    EXPECT_TRUE(oOther.m_spStage->fnIsSceneBuilt());
}

TEST_F(StageBuildTest, ADamagedCacheEntryIsReportedAndTheSceneBuiltAgainAsBefore)
{
    GFHardDriveCache& roCache = *GFHardDriveCache_fnGet();
    const std::string strKey = s_poFirst->m_spStage->fnGetContentKey();
    std::vector<std::string> vecDamaged;
    for (const auto& [strIdentifier, roEntry] : roCache.GetEntries())
        if (strIdentifier.find(strKey) != std::string::npos &&
            (strIdentifier.ends_with(".road.nif") || strIdentifier.ends_with(".border.nif")))
        {
            // Half a file, then bytes of no scene.
            const auto uiSize = std::filesystem::file_size(roEntry.m_strPath);
            std::filesystem::resize_file(roEntry.m_strPath, uiSize / 2);
            std::ofstream(roEntry.m_strPath, std::ios::binary | std::ios::app) << "no scene here";
            vecDamaged.push_back(strIdentifier);
        }
    ASSERT_EQ(vecDamaged.size(), 2u);
    const SBuild oAgain = fnBuild(fnSectionsStageText(), "stage.xml");
    for (const std::string& rstrIdentifier : vecDamaged)
        EXPECT_NE(oAgain.m_strLog.find("The cache entry \"" + rstrIdentifier + "\""), std::string::npos) << rstrIdentifier;
    EXPECT_NE(oAgain.m_strLog.find("does not load: it is built again"), std::string::npos);
    EXPECT_EQ(fnStageBuildOccurrences(oAgain.m_strLog, "* using road nif cache"), 0u);
    EXPECT_NE(oAgain.m_strLog.find("creating border objects.."), std::string::npos);
    EXPECT_EQ(oAgain.m_vecBorder, s_poFirst->m_vecBorder);
    // Stored anew: the next build takes them.
    const SBuild oThen = fnBuild(fnSectionsStageText(), "stage.xml");
    EXPECT_NE(oThen.m_strLog.find("* using road nif cache"), std::string::npos);
    EXPECT_NE(oThen.m_strLog.find("* using border object nif cache"), std::string::npos);
    EXPECT_EQ(oThen.m_strLog.find("does not load"), std::string::npos);
    EXPECT_EQ(oThen.m_vecBorder, s_poFirst->m_vecBorder);
}

// Counts the ends of slices a build's long steps signal.
class CSliceCount
{
public:
    CSliceCount()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CSliceCount::m_fn_iSlice);
        Reg_fnConnect(BuildSlice(), &m_oSlot);
    }
    ~CSliceCount() { Reg_fnDisconnect(BuildSlice(), &m_oSlot); }
    CSliceCount(const CSliceCount&) = delete;
    CSliceCount& operator=(const CSliceCount&) = delete;
    int m_fn_iSlice(const char*)
    {
        ++m_iSlices;
        return 0;
    }
    int m_iSlices = 0;

private:
    Reg_CSlot<int(const char*)> m_oSlot;
};

TEST_F(StageBuildTest, TheLoadingScreenIsOfferedAFrameAtEveryStepProgressReportAndSliceOnceItsPeriodHasPassed)
{
    // A period of 0: a frame at every offer, each drawn while the step it follows is named last.
    std::vector<std::string> vecDrawnIn;
    int iDepth = 0;
    int iDeepest = 0;
    SBuild oBuild;
    CSliceCount oSlices;
    {
        StageBuild_CFrameRun oRun(
            [&] {
                iDeepest = std::max(iDeepest, ++iDepth);
                // A frame's own work offers no frame inside it.
                StageBuild_fnOfferFrame("inside the frame");
                vecDrawnIn.push_back(StageBuild_fnGetLastTimes().empty() ? "" : StageBuild_fnGetLastTimes().back().m_strName);
                --iDepth;
            },
            0.0);
        oBuild = fnBuild(fnSectionsStageText(), "frames.xml");
    }
    const StageBuild_SFrameTimes& roTimes = StageBuild_fnGetLastFrameTimes();
    EXPECT_EQ(iDeepest, 1);
    const std::vector<StageBuild_SStepTime>& rvecSteps = StageBuild_fnGetLastTimes();
    ASSERT_FALSE(rvecSteps.empty());
    // Every step offers its frame as it starts, and every report of progress and end of a slice
    // one more.
    EXPECT_EQ(static_cast<std::size_t>(roTimes.m_iFrames), vecDrawnIn.size());
    EXPECT_EQ(vecDrawnIn.size(), rvecSteps.size() + static_cast<std::size_t>(oBuild.m_iProgressCalls + oSlices.m_iSlices));
    for (const StageBuild_SStepTime& roStep : rvecSteps)
        EXPECT_NE(std::find(vecDrawnIn.begin(), vecDrawnIn.end(), roStep.m_strName), vecDrawnIn.end()) << roStep.m_strName;
    EXPECT_GT(roTimes.m_fSeconds, 0.0);
    EXPECT_LE(roTimes.m_fLongestFrame, roTimes.m_fSeconds);
    EXPECT_LE(roTimes.m_fLongestSlice, roTimes.m_fLongestFrame);
    EXPECT_FALSE(roTimes.m_strLongestFrame.empty());

    // A period longer than the build: no frame; the run's one frame is the whole build, and the
    // longest slice is one of the steps or of the reports.
    bool bDrawn = false;
    {
        StageBuild_CFrameRun oRun([&bDrawn] { bDrawn = true; }, 1.0e9);
        fnBuild(fnSectionsStageText(), "frames.xml");
    }
    EXPECT_FALSE(bDrawn);
    EXPECT_EQ(StageBuild_fnGetLastFrameTimes().m_iFrames, 0);
    EXPECT_DOUBLE_EQ(StageBuild_fnGetLastFrameTimes().m_fLongestFrame, StageBuild_fnGetLastFrameTimes().m_fSeconds);
    EXPECT_FALSE(StageBuild_fnGetLastFrameTimes().m_strLongestSlice.empty());

    // Outside a run an offer does nothing; a build alone times its slices without frames.
    StageBuild_fnOfferFrame("alone");
    fnBuild(fnSectionsStageText(), "frames.xml");
    EXPECT_EQ(StageBuild_fnGetLastFrameTimes().m_iFrames, 0);
    EXPECT_GT(StageBuild_fnGetLastFrameTimes().m_fLongestSlice, 0.0);
}

TEST_F(StageBuildTest, AnEntryTheBuildWritesToTheCacheIsTwoSlicesItsBytesThenItsFileWithAFrameBetween)
{
    // A description of its own: its first build writes its road and border parts.
    const std::string strFinish = R"(<sprint type="finish_mountain_2" name="Finish"/>)";
    int iFrames = 0;
    SBuild oBuild;
    {
        StageBuild_CFrameRun oRun([&iFrames] { ++iFrames; }, 0.0);
        // The stops on the clock left out: the slices counted are the entries' own.
        BuildSlice_fnSetYieldThread(std::thread::id());
        oBuild = fnBuild(fnSectionsStageText(strFinish), "slices.xml");
    }
    // The scenes it wrote (the spectators' records are a buffer, no scene).
    int iScenes = 0;
    for (const auto& [strIdentifier, roEntry] : GFHardDriveCache_fnGet()->GetEntries())
        if (strIdentifier.find(oBuild.m_spStage->fnGetContentKey()) != std::string::npos && strIdentifier.ends_with(".nif"))
            ++iScenes;
    ASSERT_EQ(iScenes, 2);
    const std::map<std::string, StageBuild_SSliceTimes>& rmapSlices = StageBuild_fnGetLastFrameTimes().m_mapSlices;
    for (const char* szSlice : {"cache: object's bytes", "cache: file"})
    {
        const auto itSlice = rmapSlices.find(szSlice);
        ASSERT_NE(itSlice, rmapSlices.end()) << szSlice;
        EXPECT_EQ(itSlice->second.m_iCount, iScenes) << szSlice;
    }
    // With a period of 0, every end of a slice but the run's own drew a frame.
    int iSlices = 0;
    for (const auto& [strLabel, oSlices] : rmapSlices)
        iSlices += oSlices.m_iCount;
    EXPECT_EQ(iFrames + 1, iSlices);

    // Built again, it reads them: no slice writes.
    fnBuild(fnSectionsStageText(strFinish), "slices.xml");
    EXPECT_EQ(StageBuild_fnGetLastFrameTimes().m_mapSlices.count("cache: file"), 0u);
}

TEST_F(StageBuildTest, AnOfferFromAnotherThreadDrawsNoFrame)
{
    int iFrames = 0;
    {
        StageBuild_CFrameRun oRun([&iFrames] { ++iFrames; }, 0.0);
        std::thread([] { StageBuild_fnOfferFrame("elsewhere"); }).join();
        EXPECT_EQ(iFrames, 0);
        StageBuild_fnOfferFrame("here");
        EXPECT_EQ(iFrames, 1);
    }
    EXPECT_EQ(StageBuild_fnGetLastFrameTimes().m_mapSlices.count("elsewhere"), 0u);
}

TEST_F(StageBuildTest, ALongLoopsYieldsOfferFramesOnTheClockWithinTheSliceUnderWay)
{
    int iFrames = 0;
    {
        StageBuild_CFrameRun oRun([&iFrames] { ++iFrames; }, 0.0);
        StageBuild_fnOfferFrame("long loop");
        iFrames = 0;
        // Another thread's yields offer nothing.
        std::thread([] {
            const auto oEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(3.0 * BuildSlice_s_fYieldPeriod);
            while (std::chrono::steady_clock::now() < oEnd)
                BuildSlice_fnYield();
        }).join();
        EXPECT_EQ(iFrames, 0);
        const auto oEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(10.0 * BuildSlice_s_fYieldPeriod);
        while (std::chrono::steady_clock::now() < oEnd)
            BuildSlice_fnYield();
    }
    // Each yield that stopped drew a frame (period 0) and went on with the slice's label.
    EXPECT_GE(iFrames, 1);
    const std::map<std::string, StageBuild_SSliceTimes>& rmapSlices = StageBuild_fnGetLastFrameTimes().m_mapSlices;
    ASSERT_EQ(rmapSlices.count("long loop"), 1u);
    EXPECT_EQ(rmapSlices.at("long loop").m_iCount, iFrames + 1);
    EXPECT_EQ(rmapSlices.count(""), 0u);

    // The run over, the thread's yields stop nothing.
    CSliceCount oSlices;
    const auto oEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(3.0 * BuildSlice_s_fYieldPeriod);
    while (std::chrono::steady_clock::now() < oEnd)
        BuildSlice_fnYield();
    EXPECT_EQ(oSlices.m_iSlices, 0);
}

TEST_F(StageBuildTest, TheBuiltRecordHoldsTheBlocLibrariesAndTheBlocsTheyClonedUntilItGoes)
{
    SBuild oBuild = fnBuild(fnSectionsStageText(), "blocs.xml");
    ASSERT_NE(oBuild.m_oBuilt.m_poBlocManager, nullptr);
    // The blocs the libraries cloned for the scene hang in it while the record lives...
    const std::vector<Scene_TPointer<Scene_CNode>> vecCreated = CBlocManager::GetCreatedBlocs();
    for (const Scene_TPointer<Scene_CNode>& rspBloc : vecCreated)
        EXPECT_NE(rspBloc->GetParent(), nullptr) << rspBloc->GetName();
    // ... and leave it with the record, whatever becomes of the stage.
    oBuild.m_oBuilt = World_SBuiltStage();
    EXPECT_TRUE(CBlocManager::GetCreatedBlocs().empty());
    for (const Scene_TPointer<Scene_CNode>& rspBloc : vecCreated)
        EXPECT_EQ(rspBloc->GetParent(), nullptr) << rspBloc->GetName();
    EXPECT_TRUE(oBuild.m_spStage->fnIsSceneBuilt());
}

TEST_F(StageBuildTest, TheSpectatorsAnimationSetsAreKeptForTheSameWeatherAndDensityAndLeftAloneWithoutAudience)
{
    const std::string strOptions = s_poFolder->m_fn_strGetPath() + "/StageBuilder.xml";
    const auto fnBuildWith = [&strOptions](int _iAudience, const char* _szWeather) {
        fnWriteOptions(strOptions, false, _iAudience, _szWeather);
        const SBuild oBuild = fnBuild(fnSectionsStageText(), "audience.xml");
        EXPECT_TRUE(oBuild.m_spStage->fnIsSceneBuilt());
        return AudienceAnim_fnGetKept().get();
    };
    AudienceAnim* poFirst = fnBuildWith(3, "good");
    ASSERT_NE(poFirst, nullptr);
    EXPECT_EQ(poFirst->GetDensity(), 3);
    // The same weather class and density: the same sets.
    EXPECT_EQ(fnBuildWith(3, "good"), poFirst);
    // Without audience they are neither used nor dropped.
    EXPECT_EQ(fnBuildWith(0, "good"), poFirst);
    EXPECT_EQ(poFirst->GetDensity(), 3);
    // Another density or weather class: new sets.
    AudienceAnim* poOther = fnBuildWith(2, "good");
    ASSERT_NE(poOther, nullptr);
    EXPECT_EQ(poOther->GetDensity(), 2);
    AudienceAnim* poRain = fnBuildWith(2, "bad");
    ASSERT_NE(poRain, nullptr);
    EXPECT_FALSE(poRain->IsGoodWeather());
    fnWriteOptions(strOptions, false);
}

TEST_F(StageBuildTest, AStageWhoseWaypointsMeetIsNotScaledByAFactorThatIsNoNumber)
{
    // Every waypoint at one place: the profile over a top view of length 0.
    std::string strText = fnSectionsStageText();
    const std::size_t uiTop = strText.find("<top>");
    ASSERT_NE(uiTop, std::string::npos);
    strText = strText.substr(0, uiTop) + R"(<top><point x="50" y="20"/><point x="50" y="20"/></top></stage>)";
    const SBuild oBuild = fnBuild(strText, "point.xml");
    EXPECT_NE(oBuild.m_strLog.find("not applied"), std::string::npos);
    EXPECT_TRUE(oBuild.m_spStage->fnIsSceneBuilt());
    for (const Scene_TPointer<CWaypoint>& rspWaypoint : oBuild.m_spStage->fnGetWaypoints())
    {
        EXPECT_FLOAT_EQ(rspWaypoint->fnGetPosition().x, 50.0f);
        EXPECT_FLOAT_EQ(rspWaypoint->fnGetPosition().y, 20.0f);
    }
}

TEST_F(StageBuildTest, MissingTemplatesAreReportedOnceEachAndTheBuildGoesOn)
{
    for (const char* const szFile : g_aszRoadBorderFiles)
    {
        const std::string strMessage = std::string("Border objects error: Unable to load file ") + s_poFolder->m_fn_strGetPath() +
                                       "/Blocs\\Borders\\" + szFile;
        EXPECT_EQ(fnStageBuildOccurrences(s_poFirst->m_strLog, strMessage), 1u) << szFile;
    }
    for (const char* szMessage : {"Border objects error: Unable to load Border blocks.", "Border objects error: Unable to load finish area objects."})
        EXPECT_EQ(fnStageBuildOccurrences(s_poFirst->m_strLog, szMessage), 1u) << szMessage;
    // Without audience no character is asked for.
    EXPECT_EQ(fnStageBuildOccurrences(s_poFirst->m_strLog, "Unable to load Audience."), 0u);
    EXPECT_TRUE(s_poFirst->m_spStage->fnIsSceneBuilt());
}

TEST(StageBuildIsolated, ARemovedBuildingLeavesTheBuiltIsolatedNodeAndTheStage)
{
    CStageData oStage;
    World_SBuiltStage oBuilt;
    oBuilt.m_spIsolatedNode = new Scene_CNode();
    for (int i = 0; i < 2; ++i)
    {
        CIsolatedBuilding* poBuilding = new CIsolatedBuilding();
        poBuilding->fnSetNode(new Scene_CNode());
        oBuilt.m_spIsolatedNode->AttachChild(poBuilding->fnGetNode());
        oStage.fnAddIsolatedBuilding(poBuilding);
    }
    const Scene_TPointer<Scene_CNode> spFirst = oStage.fnGetIsolatedBuilding(0)->fnGetNode();
    Scene_CNode* poSecond = oStage.fnGetIsolatedBuilding(1)->fnGetNode();
    {
        // An index outside the list detaches nothing (the stage reports it).
        LogCapture oLog("StageBuildIsolated");
        World_fnRemoveIsolatedBuilding(oStage, oBuilt, 2);
        EXPECT_EQ(fnCountOccurrences(oLog.m_fn_strText(), "out of bound 2/2"), 1u);
    }
    EXPECT_EQ(spFirst->GetParent(), oBuilt.m_spIsolatedNode.get());
    World_fnRemoveIsolatedBuilding(oStage, oBuilt, 0);
    ASSERT_EQ(oStage.fnGetNumIsolatedBuildings(), 1);
    EXPECT_EQ(oStage.fnGetIsolatedBuilding(0)->fnGetNode(), poSecond);
    EXPECT_EQ(spFirst->GetParent(), nullptr);
    EXPECT_EQ(poSecond->GetParent(), oBuilt.m_spIsolatedNode.get());
    // Without a built scene the stage alone loses it.
    World_SBuiltStage oUnbuilt;
    World_fnRemoveIsolatedBuilding(oStage, oUnbuilt, 0);
    EXPECT_EQ(oStage.fnGetNumIsolatedBuildings(), 0);
    EXPECT_EQ(poSecond->GetParent(), oBuilt.m_spIsolatedNode.get());
}
