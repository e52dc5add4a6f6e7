// The race's stage seen in the game's world on SDL's offscreen driver: a road stage's scene built
// by the game object's race action shows in the world's view, where the empty world shows the
// clear colour only.
#include "GameInstallation.h"
#include "GameSceneWindow.h"
#include "app/GameVazuvav.h"
#include "app/GameWorld.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "devices/gl/real/GlGpuDevice.h"
#include "devices/video/Windows.h"
#include "devices/video/real/SdlVideoDevice.h"
#include "gamedata/Schema.h"
#include "gui/device/GameDevice.h"
#include "manager/base/GameManager_Abstract.h"
#include "services/ResourceManager.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "support/LogCapture.h"
#include "world/stagebuild/StageBuild.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int g_iRoadRace = 1;
constexpr int g_iWidth = 320;
constexpr int g_iHeight = 240;

// The world's view through its main camera, as the card reads it back.
std::vector<std::uint32_t> fnDrawWorld(Game_Vazuvav& _roGame, const char* _szName)
{
    GameWorld* poWorld = _roGame.m_fn_poGetWorld();
    Plat_CGpuDevice* poGpu = _roGame.m_fn_poGetRenderer();
    std::vector<std::uint32_t> vecFrame(static_cast<std::size_t>(g_iWidth) * g_iHeight);
    if (poWorld == nullptr || poGpu == nullptr)
        return {};
    poGpu->m_fn_vClear(true, 0xFF102030u, true, 1.0f);
    poWorld->m_fn_vRender(poWorld->m_fn_poGetCamera(0));
    if (!poGpu->m_fn_bReadBack(vecFrame.data()))
        return {};
    // Kept in the build folder as the world's own screenshot.
    const std::string strFolder = std::string(VZV_SCREENSHOT_DIR) + "/" + _szName + "/";
    fs::create_directories(strFolder);
    GameWorld::s_fn_vResetScreenshotCounter();
    poWorld->m_fn_vSetScreenshotFolder(strFolder);
    poWorld->m_fn_vRequestScreenshot();
    poWorld->m_fn_vTakeScreenshot();
    return vecFrame;
}

} // namespace

TEST(GameRaceSceneDisplayTest, TheRacesStageShowsInTheWorldsView)
{
    SGameInstallation oInstallation(VZV_GAME_DIR, "world", 7);
    ASSERT_TRUE(oInstallation.m_fn_bIsLoaded());
    LogCapture oLog;
    StageBuilder_SetOptionsFile(RessourceManager::m_fn_poGetSingleton()->m_fn_szGetConfigPath(3));

    Plat_CSdlVideoDevice oDisplay;
    Gui_CGameDevice oDevice;
    DBS_CDatabaseData& roDatabase = oInstallation.m_fn_roGetDatabase();
    Game_Vazuvav::SServices oServices;
    oServices.m_poServerDatabase = &roDatabase;
    oServices.m_poClientDatabase = &roDatabase;
    oServices.m_poDrawDevice = &oDevice;
    oServices.m_bNoReplay = true;
    {
        Game_Vazuvav oGame(oServices);
        ASSERT_TRUE(fnOpenGameSceneWindow(oGame, oDisplay, "race-scene", g_iWidth, g_iHeight));

        // A career on its first road stage, raced on a season stage whose roads give its route.
        GM2_CGameManager_Abstract* poManager = fnStartCareer(oGame, roDatabase);
        ASSERT_NE(poManager, nullptr);
        for (int i = 0; i < 400 && !(poManager->m_fn_bIsStageDay() &&
                                     DBS_CAccessor(&roDatabase, STA_stage_fkIDstage_type).iGet(EROW_Key, poManager->m_fn_iGetCurrentStageID()) ==
                                         g_iRoadRace);
             ++i)
            poManager->m_fn_vDayTurn();
        const int iStage = poManager->m_fn_iGetCurrentStageID();
        ASSERT_TRUE(poManager->m_fn_bIsStageDay());
        DBS_CAccessor(&roDatabase, STA_stage_gene_sz_stage_xml).szSet(EROW_Key, iStage, "ladder_top_race133_stage_4.xml");
        oGame.m_fn_iDoAction(30);
        oGame.m_fn_iDoAction(28);

        // The empty world before the race, the stage's scene from above its finish after.
        GameWorld* poWorld = oGame.m_fn_poGetWorld();
        ASSERT_NE(poWorld, nullptr);
        const std::vector<std::uint32_t> vecEmpty = fnDrawWorld(oGame, "race_scene_empty");
        ASSERT_FALSE(vecEmpty.empty());
        oGame.m_fn_iDoAction(25);
        ASSERT_NE(oGame.m_fn_poGetRaceSpline(), nullptr);
        CStageData* poStage = StageBuilder_GetStageData(nullptr);
        ASSERT_NE(poStage, nullptr);
        ASSERT_TRUE(poStage->fnIsSceneBuilt());
        ASSERT_TRUE(StageBuild_fnPlaceFinishCamera(*poStage, *poWorld->m_fn_poGetCamera(0)));
        const std::vector<std::uint32_t> vecStage = fnDrawWorld(oGame, "race_scene_stage");
        ASSERT_EQ(vecStage.size(), vecEmpty.size());

        // The empty world is one colour; the stage covers a good part of the view.
        std::size_t uiChanged = 0;
        for (std::size_t i = 0; i < vecStage.size(); ++i)
        {
            EXPECT_EQ(vecEmpty[i] & 0xFFFFFFu, vecEmpty[0] & 0xFFFFFFu) << i;
            uiChanged += (vecStage[i] & 0xFFFFFFu) != (vecEmpty[i] & 0xFFFFFFu) ? 1u : 0u;
            if (HasFailure())
                break;
        }
        EXPECT_GT(uiChanged, vecStage.size() / 4) << oLog.m_fn_strText().substr(0, 4000);
    }
    StageBuilder_ReleaseStageData();
    StageBuilder_SetOptionsFile(std::string());
}
