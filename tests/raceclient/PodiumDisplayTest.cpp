// The podium drawn for real on SDL's offscreen driver (Mesa's software renderer): the game's
// podium model, read from the run folder, with the game's rider standing on its rider place in
// his shirt between the two hostesses, seen from the podium's first camera point. His shirt's
// colour shows at his torso, where the rider place is. The frames are kept as pictures in the
// build folder.
#include "core/basic/Assert.h"
#include "picture/TgaPicture.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/cameras/Podium.h"
#include "render/Renderer.h"
#include "scene/ActorManager.h"
#include "scene/Camera.h"
#include "scene/SourceTexture.h"
#include "scene/Stream.h"
#include "scene/Light.h"
#include "stage/StageBuilder.h"
#include "stage/StageScene.h"
#include "support/GlTestWindow.h"
#include "support/PixelNear.h"
#include "support/SceneFrame.h"
#include "world/scenery/ShaderLib.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int s_iPodiumFrameWidth = 1280; // pixels: an intended literal
constexpr int s_iPodiumFrameHeight = 720;
constexpr std::uint32_t s_uiShirt = 0xd02828;
constexpr std::uint32_t s_uiPodiumSky = 0x4073cc;

// The podium scene as the race shows it after the finish: the podium model from the run folder on
// a plain ground, the rider on his place without his bike in a one-colour shirt, the hostesses on
// theirs, seen from the podium's first camera point. Lit, it holds the weather's dome light under
// its root, the race's "Sun" (a directional light of its own defaults) and the ceremony's light
// lighting the rider and the hostesses, as the stage build and the ceremony hang them.
struct SPodiumFrame
{
    std::vector<std::uint32_t> m_vecFrame;
    float m_fTorsoX = 0.0f;
    float m_fTorsoY = 0.0f;
    float m_fStepX = 0.0f;
    float m_fStepY = 0.0f;
    std::array<std::pair<float, float>, 2> m_aoHostessChests{};
};

void fnDrawPodium(bool _bLit, const std::string& _strShot, SPodiumFrame& _roOut)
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

        // The lights, as the stage build hangs them: the race's sun, then the weather's dome.
        Scene_TPointer<Scene_CLight> spSun = new Scene_CLight(Scene_CLight::eDirectional);
        Scene_CStream oDome;
        if (_bLit)
        {
            spSun->SetName(IRC2_SPodiumNames::s_szSun);
            spRoot->AttachChild(spSun.get());
            ASSERT_TRUE(oDome.Load((oRun / "DomeLights/DL_Good.nif").string().c_str()));
            Scene_CNode* poDome = oDome.GetObjectAt(0) != nullptr ? oDome.GetObjectAt(0)->AsNode() : nullptr;
            ASSERT_NE(poDome, nullptr);
            poDome->SetName("DomeLight");
            spRoot->AttachChild(poDome);
            StageScene_fnAttachLightRecursive(poDome, spRoot.get());
        }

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
        if (_bLit)
        {
            ASSERT_NE(IRC2_fn_poLightCeremony(spRoot.get(), *poPodium, {poRider, vecHostesses[0]->GetModelRoot(), vecHostesses[1]->GetModelRoot()}),
                      nullptr);
        }
        spRider->Update(0.0f);
        spRoot->Update(0.0f);
        spRoot->UpdateProperties();
        spRoot->UpdateEffects();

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
        _roOut.m_vecFrame =
            fnDrawScenesFrame(oRenderer, roDevice, {spRoot.get()}, *spCamera, s_iPodiumFrameWidth, s_iPodiumFrameHeight, VZV_SCREENSHOT_DIR, _strShot);

        // His torso, over his place: between the pelvis and the neck.
        const Scene_CObject* poPelvis = poRider->GetObjectByName("Bip01 Pelvis");
        const Scene_CObject* poNeck = poRider->GetObjectByName("Bip01 Neck");
        ASSERT_NE(poPelvis, nullptr);
        ASSERT_NE(poNeck, nullptr);
        const Scene_CPoint3 oTorso = (poPelvis->GetWorldTranslate() + poNeck->GetWorldTranslate()) * 0.5f;
        EXPECT_LT((Scene_CPoint3(oTorso.x, oTorso.y, 0.0f) - Scene_CPoint3(poPlace->GetWorldTranslate().x, poPlace->GetWorldTranslate().y, 0.0f)).Length(), 0.5f);
        ASSERT_TRUE(spCamera->WorldPtToScreenPt(oTorso, _roOut.m_fTorsoX, _roOut.m_fTorsoY));
        // The top step's front, half way below the rider's place.
        const Scene_CPoint3 oPlace = poPlace->GetWorldTranslate();
        ASSERT_TRUE(spCamera->WorldPtToScreenPt(Scene_CPoint3(oPlace.x, oPlace.y, 0.5f * oPlace.z) + (spCamera->GetWorldTranslate() - oPlace) * 0.1f,
                                                _roOut.m_fStepX, _roOut.m_fStepY));
        // The rider and the hostesses face the camera: the race kit builds its figures facing
        // their +y, which the podium's places turn towards the front.
        const auto fnFacing = [&spCamera](const Scene_CObject& _roFigure) {
            const Scene_CPoint3 oForward = _roFigure.GetWorldRotate().GetColumn(1);
            Scene_CPoint3 oToCamera = spCamera->GetWorldTranslate() - _roFigure.GetWorldTranslate();
            oToCamera.z = 0.0f;
            oToCamera.Unitize();
            return oForward.x * oToCamera.x + oForward.y * oToCamera.y;
        };
        EXPECT_GT(fnFacing(*poRider), 0.7f) << "the rider turns his back to the camera";
        for (const Scene_TPointer<Scene_CActorManager>& rspHostess : vecHostesses)
            EXPECT_GT(fnFacing(*rspHostess->GetModelRoot()), 0.7f) << "a hostess turns her back to the camera";
        // The hostesses' chests, 1.3 m over their places.
        for (std::size_t i = 0; i < 2; ++i)
        {
            const Scene_CPoint3 oChest = poPodium->GetObjectByName(IRC2_SPodiumNames::s_aszHostessDummies[i])->GetWorldTranslate() + Scene_CPoint3(0.0f, 0.0f, 1.3f);
            ASSERT_TRUE(spCamera->WorldPtToScreenPt(oChest, _roOut.m_aoHostessChests[i].first, _roOut.m_aoHostessChests[i].second));
        }
        if (_bLit)
            spRoot->DetachChild(spSun.get());
    }
}

// The mean of red, green and blue over a square of pixels round a point of the frame.
float fnBrightnessAround(const std::vector<std::uint32_t>& _rvecFrame, float _fX, float _fY, int _iHalf)
{
    const int iX = static_cast<int>(_fX * s_iPodiumFrameWidth);
    const int iY = static_cast<int>(_fY * s_iPodiumFrameHeight);
    float fSum = 0.0f;
    int iCount = 0;
    for (int y = iY - _iHalf; y <= iY + _iHalf; ++y)
        for (int x = iX - _iHalf; x <= iX + _iHalf; ++x)
        {
            if (x < 0 || y < 0 || x >= s_iPodiumFrameWidth || y >= s_iPodiumFrameHeight)
                continue;
            const std::uint32_t uiPixel = _rvecFrame[static_cast<std::size_t>(y * s_iPodiumFrameWidth + x)];
            fSum += static_cast<float>(((uiPixel >> 16) & 0xFFu) + ((uiPixel >> 8) & 0xFFu) + (uiPixel & 0xFFu)) / 3.0f;
            ++iCount;
        }
    return iCount > 0 ? fSum / static_cast<float>(iCount) : 0.0f;
}

} // namespace

TEST(PodiumDisplay, TheHonouredRiderStandsOnThePodiumInHisShirt)
{
    SPodiumFrame oFrame;
    ASSERT_NO_FATAL_FAILURE(fnDrawPodium(false, "podium.tga", oFrame));
    const auto fnAt = [&oFrame](float _fX, float _fY) {
        return fnFramePixelAt(oFrame.m_vecFrame, s_iPodiumFrameWidth, s_iPodiumFrameHeight, _fX, _fY);
    };
    EXPECT_TRUE(fnPixelNear(fnAt(oFrame.m_fTorsoX, oFrame.m_fTorsoY), s_uiShirt, 12)) << oFrame.m_fTorsoX << " " << oFrame.m_fTorsoY;
    // Beside the podium the sky shows: the rider is drawn where his place is, not all over.
    EXPECT_TRUE(fnPixelNear(fnAt(0.5f, 0.97f), s_uiPodiumSky, 12));
}

// Lit by the weather and the race's sun, the podium's front, the hostesses' fronts and the rider's
// shirt face the camera in the light: his shirt shows its own colour, the rest is not dark.
TEST(PodiumDisplay, TheCeremonyIsLitFromTheFront)
{
    SPodiumFrame oFrame;
    ASSERT_NO_FATAL_FAILURE(fnDrawPodium(true, "podium_lit.tga", oFrame));
    const auto fnAt = [&oFrame](float _fX, float _fY) {
        return fnFramePixelAt(oFrame.m_vecFrame, s_iPodiumFrameWidth, s_iPodiumFrameHeight, _fX, _fY);
    };
    EXPECT_TRUE(fnPixelNear(fnAt(oFrame.m_fTorsoX, oFrame.m_fTorsoY), s_uiShirt, 12)) << std::hex << fnAt(oFrame.m_fTorsoX, oFrame.m_fTorsoY);
    EXPECT_GT(fnBrightnessAround(oFrame.m_vecFrame, oFrame.m_fStepX, oFrame.m_fStepY, 8), 120.0f) << oFrame.m_fStepX << " " << oFrame.m_fStepY;
    for (const auto& [fX, fY] : oFrame.m_aoHostessChests)
        EXPECT_GT(fnBrightnessAround(oFrame.m_vecFrame, fX, fY, 2), 120.0f) << fX << " " << fY;
}
