// Stages of every kind and every circuit built by the game object's race action over the build's
// installation, with the default stage builder options, and seen from above their finish on
// SDL's offscreen driver: the scene is kept for the race, the build reports nothing, spectators
// and trees stand on it, and along the road the frame shows the road itself, not another surface
// drawn over it or fighting with it in depth. The frames are kept in the build folder.
#include "GameInstallation.h"
#include "GameSceneWindow.h"
#include "app/GameVazuvav.h"
#include "app/GameWorld.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "game/StageRace.h"
#include "gamedata/Schema.h"
#include "gui/device/GameDevice.h"
#include "manager/base/GameManager_Abstract.h"
#include "devices/gl/real/GlGpuDevice.h"
#include "devices/video/Windows.h"
#include "devices/video/real/SdlVideoDevice.h"
#include "scene/Light.h"
#include "scene/Node.h"
#include "services/ResourceManager.h"
#include "stage/RoadNetwork.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "stage/StageScene.h"
#include "support/LogCapture.h"
#include "world/stagebuild/StageBuild.h"
#include "world/roadside/RoadBorderAudienceControler.h"
#include "world/scenery/ForestController.h"
#include "world/scenery/RoadBorderAudience.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int g_iWidth = 480;
constexpr int g_iHeight = 270;
constexpr std::uint32_t g_uiClear = 0xFF102030u;
// The camera of the finish view: 300 before the line, 30 above the road (StageBuild.h).
constexpr float g_fBack = 300.0f;
// Pairs of the race path are 2 apart.
constexpr float g_fPairStep = 2.0f;

struct SStageCase
{
    std::string m_strKind;
    std::string m_strFile;
};

// The first stage file of each kind the season's stages give (road stages flat, cobbled, hilly
// and in the mountains, a prologue, a time trial, an uphill time trial, a team time trial), the
// first that starts at each start monument and the first that finishes at each finish monument
// (the monument on its first or last waypoint's point), then every circuit of the run folder's
// stage files.
std::vector<SStageCase> fnStageCases(DBS_CDatabaseData& _roDatabase, const fs::path& _roStages)
{
    DBS_CAccessor oFile(&_roDatabase, STA_stage_gene_sz_stage_xml);
    DBS_CAccessor oType(&_roDatabase, STA_stage_fkIDstage_type);
    DBS_CAccessor oRelief(&_roDatabase, STA_stage_fkIDrelief);
    DBS_CAccessor oCobbles(&_roDatabase, STA_stage_gene_b_HasCobble);
    DBS_CAccessor oLength(&_roDatabase, STA_stage_gene_f_length);
    std::vector<SStageCase> vecCases;
    std::set<std::string> setKinds;
    for (int i = 0; i < oFile.GetNumRows(); ++i)
    {
        const char* szFile = oFile.szGet(EROW_Index, i);
        if (szFile == nullptr || !fs::is_regular_file(_roStages / szFile))
            continue;
        const int iType = oType.iGet(EROW_Index, i);
        const int iRelief = oRelief.iGet(EROW_Index, i);
        std::string strKind;
        if (iType == 1)
            strKind = oCobbles.iGet(EROW_Index, i) != 0 ? "cobbled" : (iRelief == 4 ? "mountain" : (iRelief == 2 ? "hilly" : "flat"));
        else if (iType == 2)
            strKind = oLength.fGet(EROW_Index, i) < 10.0f ? "prologue" : (iRelief == 4 ? "uphill_time_trial" : "time_trial");
        else if (iType == 3)
            strKind = "team_time_trial";
        if (!strKind.empty() && setKinds.insert(strKind).second)
            vecCases.push_back({strKind, szFile});
        std::ifstream oFileIn(_roStages / szFile);
        const std::string strText((std::istreambuf_iterator<char>(oFileIn)), std::istreambuf_iterator<char>());
        for (std::size_t uiAt = strText.find(" monument=\""); uiAt != std::string::npos; uiAt = strText.find(" monument=\"", uiAt + 1))
        {
            const std::size_t uiPoint = strText.rfind("<point ", uiAt);
            const bool bStart = strText.substr(uiPoint, uiAt - uiPoint).find(" waypoint=\"1\"") != std::string::npos;
            const std::string strMonument = (bStart ? "start " : "finish ") + std::to_string(std::atoi(strText.c_str() + uiAt + 11));
            if (setKinds.insert(strMonument).second)
                vecCases.push_back({"monument", szFile});
        }
    }
    std::vector<std::string> vecCircuits;
    for (const fs::directory_entry& roEntry : fs::directory_iterator(_roStages))
    {
        const std::string strName = roEntry.path().filename().string();
        if (strName.rfind("top_", 0) != 0 || roEntry.path().extension() != ".xml")
            continue;
        std::ifstream oFileIn(roEntry.path());
        const std::string strText((std::istreambuf_iterator<char>(oFileIn)), std::istreambuf_iterator<char>());
        if (strText.find("<circuit ") != std::string::npos)
            vecCircuits.push_back(strName);
    }
    std::sort(vecCircuits.begin(), vecCircuits.end());
    for (const std::string& rstrFile : vecCircuits)
        vecCases.push_back({"circuit", rstrFile});
    return vecCases;
}

// The world's view through its main camera, as the card reads it back; kept as the world's own
// screenshot when a name is given.
std::vector<std::uint32_t> fnDrawWorld(Game_Vazuvav& _roGame, const std::string& _strName)
{
    GameWorld* poWorld = _roGame.m_fn_poGetWorld();
    Plat_CGpuDevice* poGpu = _roGame.m_fn_poGetRenderer();
    std::vector<std::uint32_t> vecFrame(static_cast<std::size_t>(g_iWidth) * g_iHeight);
    if (poWorld == nullptr || poGpu == nullptr)
        return {};
    poGpu->m_fn_vClear(true, g_uiClear, true, 1.0f);
    poWorld->m_fn_vRender(poWorld->m_fn_poGetCamera(0));
    if (!poGpu->m_fn_bReadBack(vecFrame.data()))
        return {};
    if (!_strName.empty())
    {
        const std::string strFolder = std::string(VZV_SCREENSHOT_DIR) + "/stages_built_whole/" + _strName + "/";
        fs::create_directories(strFolder);
        GameWorld::s_fn_vResetScreenshotCounter();
        poWorld->m_fn_vSetScreenshotFolder(strFolder);
        poWorld->m_fn_vRequestScreenshot();
        poWorld->m_fn_vTakeScreenshot();
    }
    return vecFrame;
}

// Hides every object of the scene but the parts kept, the nodes above them and the lights;
// gives back what it hid.
std::vector<Scene_CObject*> fnHideAllBut(Scene_CNode& _roRoot, const std::vector<Scene_CNode*>& _rvecKept)
{
    std::set<const Scene_CObject*> setPath;
    for (const Scene_CNode* poPart : _rvecKept)
        for (const Scene_CObject* poUp = poPart; poUp != nullptr; poUp = poUp->GetParent())
            setPath.insert(poUp);
    std::vector<Scene_CObject*> vecHidden;
    StageScene_fnWalk(&_roRoot, [&](Scene_CObject* _poObject) {
        if (std::find(_rvecKept.begin(), _rvecKept.end(), _poObject) != _rvecKept.end())
            return false;
        if (setPath.count(_poObject) != 0)
            return true;
        if (dynamic_cast<Scene_CLight*>(_poObject) == nullptr && !_poObject->GetAppCulled())
        {
            _poObject->SetAppCulled(true);
            vecHidden.push_back(_poObject);
        }
        return false;
    });
    return vecHidden;
}

int fnChannel(std::uint32_t _uiPixel, int _iShift) { return static_cast<int>((_uiPixel >> _iShift) & 0xFFu); }

bool fnSameColour(std::uint32_t a, std::uint32_t b, int _iTolerance)
{
    for (const int iShift : {0, 8, 16})
        if (std::abs(fnChannel(a, iShift) - fnChannel(b, iShift)) > _iTolerance)
            return false;
    return true;
}

// The reports the stage build raised, one a line: those logged from its first step to its last
// (the race made on the stage afterwards is no part of it).
std::string fnBuildReports(const std::string& _strLog)
{
    const std::size_t uiFirst = _strLog.find("stage build step 1:");
    const std::size_t uiLast = _strLog.rfind("stage build step 33:");
    if (uiFirst == std::string::npos || uiLast == std::string::npos || uiLast < uiFirst)
        return "the build did not run its steps";
    std::string strReports;
    std::size_t uiStart = uiFirst;
    while (uiStart < uiLast)
    {
        std::size_t uiEnd = _strLog.find('\n', uiStart);
        if (uiEnd == std::string::npos)
            uiEnd = _strLog.size();
        const std::string strLine = _strLog.substr(uiStart, uiEnd - uiStart);
        if (strLine.find("ASSERT") != std::string::npos)
            strReports += strLine + "\n";
        uiStart = uiEnd + 1;
    }
    return strReports;
}

} // namespace

TEST(StagesBuiltWholeDisplayTest, EveryKindOfStageAndEveryCircuitIsBuiltWholeWithItsRoadDrawn)
{
    const fs::path oStages = fs::current_path() / "stages-built-whole" / "TQ_Stages";
    SGameInstallation oInstallation(VZV_GAME_DIR, "stages-built-whole", 11);
    ASSERT_TRUE(oInstallation.m_fn_bIsLoaded());
    // The player's stage builder options, as the installation ships them.
    StageBuilder_SetOptionsFile(RessourceManager::m_fn_poGetSingleton()->m_fn_szGetConfigPath(3));

    DBS_CDatabaseData& roDatabase = oInstallation.m_fn_roGetDatabase();
    const std::vector<SStageCase> vecCases = fnStageCases(roDatabase, oStages);
    std::set<std::string> setKinds;
    for (const SStageCase& roCase : vecCases)
        setKinds.insert(roCase.m_strKind);
    EXPECT_EQ(setKinds, (std::set<std::string>{"circuit", "cobbled", "flat", "hilly", "monument", "mountain", "prologue",
                                               "team_time_trial", "time_trial", "uphill_time_trial"}));
    // The Flemish city's square, the royal town's palace square and the island's causeway at a
    // start; the avenue, the Ardennes city and the velodrome at a finish.
    EXPECT_EQ(std::count_if(vecCases.begin(), vecCases.end(), [](const SStageCase& _roCase) { return _roCase.m_strKind == "monument"; }), 6);
    EXPECT_EQ(std::count_if(vecCases.begin(), vecCases.end(), [](const SStageCase& _roCase) { return _roCase.m_strKind == "circuit"; }), 13);

    Plat_CSdlVideoDevice oDisplay;
    Gui_CGameDevice oDevice;
    Game_Vazuvav::SServices oServices;
    oServices.m_poServerDatabase = &roDatabase;
    oServices.m_poClientDatabase = &roDatabase;
    oServices.m_poDrawDevice = &oDevice;
    oServices.m_bNoReplay = true;
    {
        Game_Vazuvav oGame(oServices);
        ASSERT_TRUE(fnOpenGameSceneWindow(oGame, oDisplay, "stages-built-whole", g_iWidth, g_iHeight));

        // A career on its first stage day; each case is raced on the stage day then at hand.
        GM2_CGameManager_Abstract* poManager = fnStartCareer(oGame, roDatabase);
        ASSERT_NE(poManager, nullptr);
        const auto fnToStageDay = [poManager]() {
            for (int i = 0; i < 400 && !poManager->m_fn_bIsStageDay(); ++i)
                poManager->m_fn_vDayTurn();
            return poManager->m_fn_bIsStageDay();
        };
        ASSERT_TRUE(fnToStageDay());
        oGame.m_fn_iDoAction(30);
        oGame.m_fn_iDoAction(28);
        GameWorld* poWorld = oGame.m_fn_poGetWorld();
        ASSERT_NE(poWorld, nullptr);

        for (const SStageCase& roCase : vecCases)
        {
            SCOPED_TRACE(roCase.m_strKind + " " + roCase.m_strFile);
            ASSERT_TRUE(fnToStageDay());
            const int iStage = poManager->m_fn_iGetCurrentStageID();
            DBS_CAccessor(&roDatabase, STA_stage_gene_sz_stage_xml).szSet(EROW_Key, iStage, roCase.m_strFile.c_str());
            LogCapture oLog;
            oGame.m_fn_iDoAction(25);

            // The scene is the race's: built, kept, its route one to race on, nothing reported.
            ASSERT_NE(oGame.m_fn_poGetRaceSpline(), nullptr) << fnBuildReports(oLog.m_fn_strText());
            CStageData* poStage = StageBuilder_GetStageData(nullptr);
            ASSERT_NE(poStage, nullptr);
            EXPECT_TRUE(poStage->fnIsSceneBuilt());
            EXPECT_EQ(Session_fnGetRouteFault(*poStage), "");
            EXPECT_EQ(fnBuildReports(oLog.m_fn_strText()), "");
            Scene_CNode& roRoot = *poWorld->m_fn_spGetRoot();
            ASSERT_GT(roRoot.GetChildCount(), 0) << "the scene was thrown away";

            // Spectators and trees, the default options asking for both.
            int iSpectators = 0;
            if (RoadBorderAudienceControler* poControler = poWorld->m_fn_poGetAudience())
                if (poControler->GetAudienceData() != nullptr)
                    iSpectators = static_cast<int>(poControler->GetAudienceData()->GetRecords().size());
            EXPECT_GT(iSpectators, 0);
            EXPECT_GT(ForestController_fnCountShapes(&roRoot), 0);

            // The finish from above, then the road alone (its pieces and the finish's marks): where
            // the road lies in the frame, the whole scene shows what the road alone shows.
            ASSERT_TRUE(StageBuild_fnPlaceFinishCamera(*poStage, *poWorld->m_fn_poGetCamera(0)));
            const std::vector<std::uint32_t> vecFrame = fnDrawWorld(oGame, roCase.m_strKind + "_" + fs::path(roCase.m_strFile).stem().string());
            ASSERT_EQ(vecFrame.size(), static_cast<std::size_t>(g_iWidth) * g_iHeight);
            CRoadNetwork* poNetwork = poStage->fnGetRoadNetwork();
            ASSERT_NE(poNetwork, nullptr);
            // At a finish monument the road to the line is the monument's own.
            std::vector<Scene_CNode*> vecRoad;
            for (const int iPart : {CRoadNetwork::eScenePart_Road, CRoadNetwork::eScenePart_Sprint, CRoadNetwork::eScenePart_Monument})
                if (iPart != CRoadNetwork::eScenePart_Monument || poStage->fnGetFinishMonument() != 0)
                    if (const Scene_TPointer<Scene_CNode> spPart = poNetwork->GetScenePart(iPart, true))
                        vecRoad.push_back(spPart.get());
            ASSERT_FALSE(vecRoad.empty());
            const std::vector<Scene_CObject*> vecHidden = fnHideAllBut(roRoot, vecRoad);
            roRoot.Update(0.0f);
            const std::vector<std::uint32_t> vecRoadAlone = fnDrawWorld(oGame, "");
            for (Scene_CObject* poObject : vecHidden)
                poObject->SetAppCulled(false);
            roRoot.Update(0.0f);
            ASSERT_EQ(vecRoadAlone.size(), vecFrame.size());

            // The middle of the road from a little ahead of the camera to the line (a finish
            // monument's length before the route's end, else the run-out's).
            const std::vector<CSplineSample>& rvecPath = poStage->fnGetSpline();
            const float fRunOut = poStage->fnGetFinishMonument() != 0 ? poStage->fnGetFinishMonumentLength() : 200.0f;
            const auto uiRunOut = static_cast<std::size_t>(std::lround(fRunOut / g_fPairStep));
            const auto uiBack = static_cast<std::size_t>(g_fBack / g_fPairStep);
            ASSERT_GT(rvecPath.size(), uiRunOut + uiBack + 1);
            const std::size_t uiFinish = rvecPath.size() - 1 - uiRunOut;
            const Scene_CCamera& roCamera = *poWorld->m_fn_poGetCamera(0);
            // What the road alone leaves empty, as in the frame's top row (the sky's place).
            const std::uint32_t uiEmpty = vecRoadAlone.back();
            int iSamples = 0;
            int iSame = 0;
            for (std::size_t i = uiFinish - uiBack + 20; i <= uiFinish; i += 2)
            {
                const Scene_CPoint3 oCentre = (rvecPath[i].m_oLeft + rvecPath[i].m_oRight) * 0.5f;
                float fX = 0.0f;
                float fY = 0.0f;
                if (!roCamera.WorldPtToScreenPt(oCentre, fX, fY) || fX < 0.02f || fX > 0.98f || fY < 0.02f || fY > 0.98f)
                    continue;
                const int x = static_cast<int>(fX * static_cast<float>(g_iWidth));
                // The frames are read bottom row first, as the screen point counts.
                const int y = static_cast<int>(fY * static_cast<float>(g_iHeight));
                const std::size_t uiPixel = static_cast<std::size_t>(y) * g_iWidth + static_cast<std::size_t>(x);
                // The road alone covers the spot: it is drawn there.
                if (fnSameColour(vecRoadAlone[uiPixel], uiEmpty, 2))
                    continue;
                ++iSamples;
                iSame += fnSameColour(vecFrame[uiPixel], vecRoadAlone[uiPixel], 24) ? 1 : 0;
            }
            EXPECT_GE(iSamples, 40) << "the road is not drawn along the view";
            EXPECT_GE(iSame * 10, iSamples * 9) << iSame << " of " << iSamples << " points along the road show the road";

            // The stage goes with its race, as when a race ends; the game goes back to the race's
            // preparation, and the next case takes the next stage day.
            oGame.m_fn_vInRaceServerEnded(false, false);
            EXPECT_EQ(oGame.m_fn_poGetRaceSpline(), nullptr);
            oGame.m_fn_iDoAction(27);
            oGame.m_fn_iDoAction(28);
            poManager->m_fn_vDayTurn();
        }
    }
    StageBuilder_ReleaseStageData();
    StageBuilder_SetOptionsFile(std::string());
}
