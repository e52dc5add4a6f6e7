// The podium drawn for real on SDL's offscreen driver (Mesa's software renderer): the game's
// podium model, read from the run folder, with the game's rider standing on its rider place in
// his shirt between the two hostesses, seen from the podium's first camera point. His shirt's
// colour shows at his torso, where the rider place is. The frames are kept as pictures in the
// build folder.
#include "core/basic/Assert.h"
#include "picture/TgaPicture.h"
#include "race/client/ClientContext.h"
#include "race/client/Podium.h"
#include "render/Renderer.h"
#include "scene/ActorManager.h"
#include "scene/Camera.h"
#include "scene/SourceTexture.h"
#include "scene/Stream.h"
#include "stage/StageBuilder.h"
#include "support/GlTestWindow.h"
#include "support/PixelNear.h"
#include "support/SceneFrame.h"
#include "world/scenery/ShaderLib.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

constexpr int s_iPodiumFrameWidth = 1280; // pixels: an intended literal
constexpr int s_iPodiumFrameHeight = 720;
constexpr std::uint32_t s_uiShirt = 0xd02828;
constexpr std::uint32_t s_uiPodiumSky = 0x4073cc;

} // namespace

TEST(PodiumDisplay, TheHonouredRiderStandsOnThePodiumInHisShirt)
{
    GlTestWindow oWindow;
    ASSERT_TRUE(oWindow.m_fn_oOpen("PodiumTest", s_iPodiumFrameWidth, s_iPodiumFrameHeight));
    Plat_CGlGpuDevice& roDevice = oWindow.m_fn_roGetDevice();
    IRC2_fnGetClientContext().m_fn_vReset();
    Basic_fnSetAssertMode(Assert_eMode_Off);
    // The run folder's models, read as the game reads them: from its folder.
    const std::filesystem::path oRun(VZV_GAME_DIR);
    std::filesystem::create_directories("Blocs");
    for (const char* szFolder : {"TQ_Meshes", "Blocs/Podiums", "Blocs/Textures"})
        std::filesystem::copy(oRun / szFolder, szFolder,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // The shirt: one colour.
    std::vector<std::uint32_t> vecShirt(64 * 64, 0xFF000000u | s_uiShirt);
    ASSERT_EQ(Pic_CTGA().m_fn_eSave("shirt.tga", 0, vecShirt.data(), 64, 64, Pic_eSaveFormat_32), Pic_eResult_OK);
    {
        Render_CRenderer oRenderer(roDevice);
        oRenderer.SetBackgroundColor(fnColourOfRgb(s_uiPodiumSky));
        ASSERT_TRUE(TQ_ShaderLib_Init(oRun.string() + "/"));
        StageBuilder_SetDataPath(oRun.string() + "/");

        Scene_CStream oStream;
        ASSERT_TRUE(oStream.Load("Blocs/Podiums/Podium_Commun_Small.nif"));
        Scene_CNode* poPodium = oStream.GetObjectAt(0) != nullptr ? oStream.GetObjectAt(0)->AsNode() : nullptr;
        ASSERT_NE(poPodium, nullptr);
        poPodium->SetName(IRC2_SPodiumNames::s_szPodium);
        poPodium->SetTranslate({40.0f, 12.0f, 0.0f});
        poPodium->SetRotate(Scene_CMatrix3::s_fn_oRotationZ(0.6f));
        Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode;
        spRoot->AttachChild(fnEmissiveQuad("ground", {{{-500, -500, 0}, {500, -500, 0}, {-500, 500, 0}, {500, 500, 0}}}, fnColourOfRgb(0x1e6620)).get());
        spRoot->AttachChild(poPodium);

        // The rider on his place, without his bike, in his shirt; the hostesses on theirs.
        Scene_TPointer<Scene_CActorManager> spRider = Scene_CActorManager::Create(IRC2_SPodiumNames::s_szCyclistFile);
        ASSERT_TRUE(spRider);
        Scene_CObject* poRider = spRider->GetModelRoot();
        poRider->GetObjectByName(IRC2_SPodiumNames::s_szBike)->SetAppCulled(true);
        spRider->SetTargetAnimation(56);
        Scene_CNode* poPlace = poPodium->GetObjectByName(IRC2_SPodiumNames::s_szCyclistDummy)->AsNode();
        ASSERT_NE(poPlace, nullptr);
        poPlace->AttachChild(poRider);
        Scene_TPointer<Scene_CSourceTexture> spShirt = new Scene_CSourceTexture("shirt.tga");
        IRC2_fn_vDressPodiumRider(*poRider, spShirt.get(), nullptr, false);
        std::vector<Scene_TPointer<Scene_CActorManager>> vecHostesses;
        for (const char* szPlace : IRC2_SPodiumNames::s_aszHostessDummies)
        {
            Scene_TPointer<Scene_CActorManager> spHostess = Scene_CActorManager::Create(IRC2_SPodiumNames::s_szHostessFile);
            ASSERT_TRUE(spHostess);
            spHostess->SetTargetAnimation(0);
            poPodium->GetObjectByName(szPlace)->AsNode()->AttachChild(spHostess->GetModelRoot());
            spHostess->Update(0.5f * static_cast<float>(vecHostesses.size()));
            vecHostesses.push_back(spHostess);
        }
        spRider->Update(0.0f);
        spRoot->Update(0.0f);
        spRoot->UpdateProperties();

        // The first camera point.
        Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera;
        Scene_CFrustum oFrustum;
        oFrustum.m_fLeft = -0.5f * s_iPodiumFrameWidth / s_iPodiumFrameHeight;
        oFrustum.m_fRight = 0.5f * s_iPodiumFrameWidth / s_iPodiumFrameHeight;
        oFrustum.m_fNear = 0.2f;
        oFrustum.m_fFar = 1000.0f;
        spCamera->SetViewFrustum(oFrustum);
        Scene_CNode* poPodiumNode = poPodium;
        int iIndex = -1;
        Scene_CObject* poPoint = IRC2_fn_poNextPodiumCamera(*poPodiumNode, iIndex);
        ASSERT_NE(poPoint, nullptr);
        IRC2_fn_vPlaceCameraOnPoint(*spCamera, *poPoint);
        const std::vector<std::uint32_t> vecFrame =
            fnDrawScenesFrame(oRenderer, roDevice, {spRoot.get()}, *spCamera, s_iPodiumFrameWidth, s_iPodiumFrameHeight, VZV_SCREENSHOT_DIR, "podium.tga");

        // His torso, over his place: between the pelvis and the neck.
        const Scene_CObject* poPelvis = poRider->GetObjectByName("Bip01 Pelvis");
        const Scene_CObject* poNeck = poRider->GetObjectByName("Bip01 Neck");
        ASSERT_NE(poPelvis, nullptr);
        ASSERT_NE(poNeck, nullptr);
        const Scene_CPoint3 oTorso = (poPelvis->GetWorldTranslate() + poNeck->GetWorldTranslate()) * 0.5f;
        EXPECT_LT((Scene_CPoint3(oTorso.x, oTorso.y, 0.0f) - Scene_CPoint3(poPlace->GetWorldTranslate().x, poPlace->GetWorldTranslate().y, 0.0f)).Length(), 0.5f);
        float fX = 0.0f;
        float fY = 0.0f;
        ASSERT_TRUE(spCamera->WorldPtToScreenPt(oTorso, fX, fY));
        const auto fnAt = [&vecFrame](float _fX, float _fY) {
            return fnFramePixelAt(vecFrame, s_iPodiumFrameWidth, s_iPodiumFrameHeight, _fX, _fY);
        };
        EXPECT_TRUE(fnPixelNear(fnAt(fX, fY), s_uiShirt, 12)) << fX << " " << fY;
        // Beside the podium the sky shows: the rider is drawn where his place is, not all over.
        EXPECT_TRUE(fnPixelNear(fnAt(0.5f, 0.97f), s_uiPodiumSky, 12));
    }
}
