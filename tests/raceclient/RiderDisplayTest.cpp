// A rider drawn for real on SDL's offscreen driver (Mesa's software renderer): the game's rider
// model, merged and baked, pedals on a test road with his wheels, seen through the race
// camera's first preset. He covers a good part of the frame, his legs move between two
// pictures a quarter of a second apart while the sky stays, and far away he shows the coarsest
// level. Two riders of two teams side by side show their composed, compressed shirts' colours
// at their torsos, and their wheels turn. Up close in the sun, the jersey's picture wraps his
// torso (its back on his back, its front on his chest) and his wheels show their spokes. The frames are kept as pictures in the build folder.
#include "RaceDisplayBench.h"

#include "ArtPainter.h"
#include "RiderFixture.h"
#include "TgaFile.h"
#include "core/basic/Assert.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/riders/CyclistManager.h"
#include "raceclient/riders/Peloton.h"
#include "raceclient/world/RoadPlacement.h"
#include "raceclient/world/World.h"
#include "render/RenderTextures.h"
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Stream.h"
#include "signals/FrameworkSignals.h"
#include "stage/RaceSpline.h"
#include "stage/StageBuilder.h"
#include "stage/testkit/RacePath.h"
#include "support/GlTestWindow.h"
#include "support/SceneFrame.h"
#include "world/scenery/ShaderLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

constexpr int s_iWidth = 1280; // pixels: an intended literal
constexpr int s_iHeight = 720;
constexpr float s_fRiderAt = 100.0f;

Scene_CColor fnColour(std::uint32_t _uiRgb)
{
    Scene_CColor oColour;
    oColour.r = static_cast<float>((_uiRgb >> 16) & 0xFFu) / 255.0f;
    oColour.g = static_cast<float>((_uiRgb >> 8) & 0xFFu) / 255.0f;
    oColour.b = static_cast<float>(_uiRgb & 0xFFu) / 255.0f;
    oColour.a = 1.0f;
    return oColour;
}

// The object dictionary of the test: the files the race kit tool wrote in the test's folder.
class CRiderFiles
{
public:
    CRiderFiles()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CRiderFiles::m_fn_iGetObject);
        Reg_fnConnect(GFGetObject(), &m_oSlot);
    }
    int m_fn_iGetObject(GFObjectRef* _pspObject, const char* _szFile)
    {
        Scene_CStream oStream;
        if (!oStream.Load(_szFile) || oStream.GetObjectAt(0) == nullptr)
            return 0;
        *_pspObject = oStream.GetObjectAt(0);
        return 1;
    }

private:
    Reg_CSlot<int(GFObjectRef*, const char*)> m_oSlot;
};

void fnPlace(float _fDistance, float _fLine, Scene_CPoint3& _roPosition, Scene_CMatrix3& _roRotation)
{
    IRC2_fn_vPlaceOnRoad(_roPosition, _roRotation, _fDistance, _fLine, 0.0f, 0.0f, nullptr, false);
}

// The race camera's first preset behind a rider on the road: distance 4, pitch 0, yaw 17.5
// about the look-at point 1 m over his place, turned by the road's frame.
void fnPlaceRaceCamera(Scene_CCamera& _roCamera, float _fDistance, float _fLine, float _fCameraDistance)
{
    constexpr float s_fPitch = 0.0f;
    constexpr float s_fYaw = 17.5f;
    Scene_CPoint3 oPoint;
    Scene_CMatrix3 oFrame;
    fnPlace(_fDistance, _fLine, oPoint, oFrame);
    const Scene_CPoint3 oLookAt = oPoint + Scene_CPoint3(0.0f, 0.0f, 1.0f);
    const Scene_CPoint3 oOffset(std::cos(s_fYaw) * _fCameraDistance, std::sin(s_fYaw) * _fCameraDistance, std::sin(s_fPitch) * _fCameraDistance);
    _roCamera.SetTranslate(oLookAt + oFrame * oOffset);
    _roCamera.Update();
    EXPECT_TRUE(_roCamera.LookAtWorldPoint(oLookAt, {0.0f, 0.0f, 1.0f}));
    _roCamera.Update();
}

// A camera of the frame's proportions seeing from 0.2 to 5000.
Scene_TPointer<Scene_CCamera> fnMakeCamera()
{
    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera;
    Scene_CFrustum oFrustum;
    oFrustum.m_fLeft = -0.5f * s_iWidth / s_iHeight;
    oFrustum.m_fRight = 0.5f * s_iWidth / s_iHeight;
    oFrustum.m_fTop = 0.5f;
    oFrustum.m_fBottom = -0.5f;
    oFrustum.m_fNear = 0.2f;
    oFrustum.m_fFar = 5000.0f;
    spCamera->SetViewFrustum(oFrustum);
    return spCamera;
}

struct SScreenBox
{
    int m_iLeft = s_iWidth;
    int m_iRight = -1;
    int m_iTop = s_iHeight;
    int m_iBottom = -1;
};

} // namespace

TEST(RiderDisplay, ARiderPedalsOnTheRoadThroughTheRaceCameraAndFarAwayShowsHisCoarsestLevel)
{
    CRaceDisplayBench oBench;
    ASSERT_TRUE(oBench.m_fn_oOpen("RiderTest", s_iWidth, s_iHeight, {0.25f, 0.45f, 0.8f, 1.0f}));
    Plat_CGlGpuDevice& roDevice = oBench.m_fn_roGetDevice();
    std::string strError;
    ASSERT_TRUE(Vzrider_fnWrite(fnRiderDescription(), ".", &strError)) << strError;
    {
        CRiderOptions oOptions(2.0f, 2.0f);
        CRiderFiles oFiles;
        Render_CRenderer& oRenderer = oBench.m_fn_roGetRenderer();
        const Scene_TPointer<CStageData>& spStage = oBench.m_fn_spGetStage();
        const CRaceSpline& oSpline = oBench.m_fn_roGetSpline();
        IRC2_CWorld oWorld(7, 1);
        IRC2_CAnimationManager& roManager = oWorld.m_fn_roGetAnimationManager();
        roManager.m_fn_vInit(false);
        ASSERT_EQ(roManager.m_fn_iGetNumMeshes(), 4);
        ASSERT_TRUE(oWorld.m_fn_bMakeWheelBuffer("road", 2, "roue.tga"));
        IRC2_SWorldBuild oBuild;
        oBuild.m_poSpline = &oSpline;
        oBuild.m_poStage = spStage.get();
        oWorld.m_fn_vBuildScene(oBuild);
        Scene_CNode* poWorldRoot = oWorld.m_fn_spGetWorldRootNode();
        poWorldRoot->SetAppCulled(false);

        // The rider: his slot's node on the road, his model pedalling (code 31).
        IRC2_CPeloton oPeloton;
        oPeloton.m_fn_roGetCyclists().push_back(std::make_unique<IRC2_CCyclist>(false, 100, 0, 1000.0f));
        IRC2_CCyclist& roCyclist = *oPeloton.m_fn_poGetCyclist(0);
        roCyclist.m_fn_vSetIndexInTeam(0);
        Scene_CNode* poModel = oWorld.m_fn_poGetRiderModel(0, nullptr, 0, 1.0f, 31);
        ASSERT_NE(poModel, nullptr);
        ASSERT_EQ(poModel->GetName(), "cycliste_node");
        roCyclist.m_fn_vSetDisplayedNode(poModel);
        auto* poShape = dynamic_cast<Scene_CTriShape*>(poModel->GetAt(0));
        ASSERT_NE(poShape, nullptr);
        Scene_CNode* poSlot = poModel->GetParent();
        Scene_CPoint3 oPosition;
        Scene_CMatrix3 oRotation;
        fnPlace(s_fRiderAt, 0.5f, oPosition, oRotation);
        poSlot->SetTranslate(oPosition);
        poSlot->SetRotate(oRotation);
        roCyclist.m_fn_vSetWorldPosition(oPosition);

        Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode;
        spRoot->AttachChild(fnEmissiveQuad("ground", {{{-5000, -5000, -0.05f}, {5000, -5000, -0.05f}, {-5000, 5000, -0.05f}, {5000, 5000, -0.05f}}},
                                           fnColour(0x1e6620)).get());
        spRoot->AttachChild(poWorldRoot);
        IRC2_CWheelBuffer& roWheels = *oWorld.m_fn_roGetWheelBuffers()["road"];

        // One frame of the race at a clock: the rider at his level shows the frame of his clock,
        // his wheels stand where the frame puts them.
        const Scene_TPointer<Scene_CCamera> spCamera = fnMakeCamera();
        const auto fnFrame = [&](float _fClock, float _fCameraDistance, bool _bRider, const std::string& _strShot) {
            fnPlaceRaceCamera(*spCamera, s_fRiderAt, 0.5f, _fCameraDistance);
            IRC2_CCyclistManager::m_fn_vUpdate(oPeloton, *spCamera);
            roCyclist.m_fn_vSetAnimTime(_fClock);
            roWheels.m_fn_vReset();
            const IRC2_CAnimationManager::SFrame* poFrame = roManager.m_fn_poAnimateRider(0, roCyclist);
            EXPECT_NE(poFrame, nullptr);
            poSlot->SetAppCulled(!_bRider);
            if (poFrame != nullptr && _bRider)
            {
                poSlot->Update(0.0f);
                IRC2_fn_vAddRiderWheels(&roWheels, &roWheels, poModel->GetWorldTransform(),
                                        poFrame->m_aoNodes[IRC2_CAnimationManager::eNode_FrontWheel],
                                        poFrame->m_aoNodes[IRC2_CAnimationManager::eNode_RearWheel], 2.0f * _fClock, roCyclist.m_fn_iGetCrowdClass());
            }
            roWheels.m_fn_vFinish(0.0f);
            spRoot->Update();
            spRoot->UpdateProperties();
            return fnDrawScenesFrame(oRenderer, roDevice, {spRoot.get()}, *spCamera, s_iWidth, s_iHeight, VZV_SCREENSHOT_DIR, _strShot);
        };
        const auto fnDiffer = [](const std::vector<std::uint32_t>& _a, const std::vector<std::uint32_t>& _b, const SScreenBox& _roBox) {
            int iCount = 0;
            for (int y = std::max(0, _roBox.m_iTop); y <= std::min(s_iHeight - 1, _roBox.m_iBottom); ++y)
                for (int x = std::max(0, _roBox.m_iLeft); x <= std::min(s_iWidth - 1, _roBox.m_iRight); ++x)
                {
                    const std::size_t i = static_cast<std::size_t>((s_iHeight - 1 - y) * s_iWidth + x);
                    iCount += (_a[i] & 0xFFFFFFu) != (_b[i] & 0xFFFFFFu) ? 1 : 0;
                }
            return iCount;
        };
        SScreenBox oAll;
        oAll.m_iLeft = 0;
        oAll.m_iRight = s_iWidth - 1;
        oAll.m_iTop = 0;
        oAll.m_iBottom = s_iHeight - 1;

        const std::vector<std::uint32_t> vecEmpty = fnFrame(0.0f, 4.0f, false, "RiderEmptyRoad.tga");
        const std::vector<std::uint32_t> vecFirst = fnFrame(1.0f, 4.0f, true, "RiderPedalling0.tga");
        EXPECT_EQ(roCyclist.m_fn_iGetLODLevel(), 0);
        EXPECT_EQ(poShape->GetModelData()->GetVertexCount(), roManager.m_fn_poGetMesh(0)->GetModelData()->GetVertexCount());
        EXPECT_GE(fnDiffer(vecEmpty, vecFirst, oAll), 2000);
        EXPECT_EQ(roWheels.m_fn_iGetNumCopies(), 2);

        // A quarter of a second later: the legs' region (the screen box of his hips to his
        // pedals) changes, the sky (the top rows) does not.
        const std::vector<std::uint32_t> vecSecond = fnFrame(1.25f, 4.0f, true, "RiderPedalling1.tga");
        SScreenBox oLegs;
        const Scene_CTransform& roPlace = poModel->GetWorldTransform();
        for (const Scene_CPoint3& roLocal : {Scene_CPoint3(-0.2f, -0.35f, 1.0f), Scene_CPoint3(0.2f, 0.2f, 1.0f), Scene_CPoint3(-0.2f, -0.35f, 0.1f),
                                             Scene_CPoint3(0.2f, 0.2f, 0.1f)})
        {
            float fX = 0.0f;
            float fY = 0.0f;
            ASSERT_TRUE(spCamera->WorldPtToScreenPt(roPlace * roLocal, fX, fY));
            const int iX = static_cast<int>(fX * s_iWidth);
            const int iY = static_cast<int>((1.0f - fY) * s_iHeight);
            oLegs.m_iLeft = std::min(oLegs.m_iLeft, iX);
            oLegs.m_iRight = std::max(oLegs.m_iRight, iX);
            oLegs.m_iTop = std::min(oLegs.m_iTop, iY);
            oLegs.m_iBottom = std::max(oLegs.m_iBottom, iY);
        }
        EXPECT_GT(fnDiffer(vecFirst, vecSecond, oLegs), 100) << oLegs.m_iLeft << " " << oLegs.m_iRight << " " << oLegs.m_iTop << " " << oLegs.m_iBottom;
        SScreenBox oSky;
        oSky.m_iLeft = 0;
        oSky.m_iRight = s_iWidth - 1;
        oSky.m_iTop = 0;
        oSky.m_iBottom = 60;
        EXPECT_EQ(fnDiffer(vecFirst, vecSecond, oSky), 0);

        // 50 away: the coarsest level, still drawn.
        const std::vector<std::uint32_t> vecFarEmpty = fnFrame(1.0f, 50.0f, false, "RiderFarEmptyRoad.tga");
        const std::vector<std::uint32_t> vecFar = fnFrame(1.0f, 50.0f, true, "RiderFar.tga");
        EXPECT_EQ(roCyclist.m_fn_iGetLODLevel(), 3);
        EXPECT_EQ(poShape->GetModelData()->GetVertexCount(), roManager.m_fn_poGetMesh(3)->GetModelData()->GetVertexCount());
        EXPECT_GT(fnDiffer(vecFarEmpty, vecFar, oAll), 20);

        TQ_ShaderLib_Release();
        StageBuilder_Release();
    }
    Basic_fnSetAssertMode(Assert_eMode_Log);
    IRC2_fnGetClientContext().m_fn_vReset();
}

namespace {

// The shirt of a team: a base of the team's colour, composed (no part picture of the team in
// the folder: the base shows through) and compressed by the race world as at a race start.
Scene_TPointer<Scene_CTexture> fnComposeShirt(IRC2_CWorld& _roWorld, int _iTeam, std::uint32_t _uiArgb)
{
    Render_CPixelData oBase(512u, 512u, Render_SPixelFormat::m_fn_oRGBA32());
    for (std::uint32_t i = 0; i < 512u * 512u; ++i)
        std::memcpy(oBase.m_fn_pui8GetPixels() + 4 * i, &_uiArgb, 4);
    return _roWorld.m_fn_spGenerateTeamTextures(oBase, -1, _iTeam, -1, 0, 0, 0);
}

} // namespace

TEST(RiderDisplay, RidersOfTwoTeamsSideBySideShowTheirShirtsColoursAndTheirWheelsTurn)
{
    CRaceDisplayBench oBench;
    ASSERT_TRUE(oBench.m_fn_oOpen("RiderShirtsTest", s_iWidth, s_iHeight, {0.25f, 0.45f, 0.8f, 1.0f}));
    Plat_CGlGpuDevice& roDevice = oBench.m_fn_roGetDevice();
    std::string strError;
    ASSERT_TRUE(Vzrider_fnWrite(fnRiderDescription(), ".", &strError)) << strError;
    // The two teams' colours, 0xAARRGGBB.
    constexpr std::array<std::uint32_t, 2> s_auiShirts = {0xFFD02020u, 0xFF2040D0u};
    constexpr std::array<float, 2> s_afLines = {0.3f, 0.7f};
    {
        CRiderOptions oOptions(2.0f, 2.0f);
        CRiderFiles oFiles;
        Render_CRenderer& oRenderer = oBench.m_fn_roGetRenderer();
        const Scene_TPointer<CStageData>& spStage = oBench.m_fn_spGetStage();
        const CRaceSpline& oSpline = oBench.m_fn_roGetSpline();

        const Scene_TPointer<Scene_CCamera> spCamera = fnMakeCamera();

        // The scene of a race world: the two riders in their shirts (none: in the light alone),
        // drawn at a clock with their wheels turned by an angle. Out: the riders' places.
        struct SShot
        {
            std::vector<std::uint32_t> m_vecFrame;
            std::array<Scene_CTransform, 2> m_aoRiders;
            std::array<Scene_CTransform, 2> m_aoFrontWheels;
            int m_iWheelCopies = 0;
        };
        const auto fnShoot = [&](bool _bShirts, float _fWheelAngle, const std::string& _strShot) {
            SShot oShot;
            IRC2_CWorld oWorld(7, 1);
            IRC2_CAnimationManager& roManager = oWorld.m_fn_roGetAnimationManager();
            roManager.m_fn_vInit(false);
            EXPECT_TRUE(oWorld.m_fn_bMakeWheelBuffer("road", 4, "roue.tga"));
            IRC2_SWorldBuild oBuild;
            oBuild.m_poSpline = &oSpline;
            oBuild.m_poStage = spStage.get();
            oWorld.m_fn_vBuildScene(oBuild);
            // The road is placed on through the world's race spline.
            fnPlaceRaceCamera(*spCamera, s_fRiderAt, 0.5f, 5.0f);
            Scene_CNode* poWorldRoot = oWorld.m_fn_spGetWorldRootNode();
            poWorldRoot->SetAppCulled(false);
            IRC2_CWheelBuffer& roWheels = *oWorld.m_fn_roGetWheelBuffers()["road"];
            roWheels.m_fn_vReset();
            IRC2_CPeloton oPeloton;
            for (int i = 0; i < 2; ++i)
            {
                const Scene_TPointer<Scene_CTexture> spShirt =
                    _bShirts ? fnComposeShirt(oWorld, i + 1, s_auiShirts[static_cast<std::size_t>(i)]) : nullptr;
                if (_bShirts)
                {
                    EXPECT_NE(dynamic_cast<const Render_CDataTexture*>(spShirt.get()), nullptr) << "a compressed texture with a renderer";
                }
                oPeloton.m_fn_roGetCyclists().push_back(std::make_unique<IRC2_CCyclist>(false, 100 + i, i, 1000.0f));
                IRC2_CCyclist& roCyclist = *oPeloton.m_fn_poGetCyclist(i);
                roCyclist.m_fn_vSetIndexInTeam(0);
                roCyclist.m_fn_vSetTexture(spShirt);
                Scene_CNode* poModel = oWorld.m_fn_poGetRiderModel(i, spShirt.get(), 0, 1.0f, 31);
                EXPECT_NE(poModel, nullptr);
                if (poModel == nullptr)
                    return oShot;
                roCyclist.m_fn_vSetDisplayedNode(poModel);
                Scene_CNode* poSlot = poModel->GetParent();
                Scene_CPoint3 oPosition;
                Scene_CMatrix3 oRotation;
                fnPlace(s_fRiderAt, s_afLines[static_cast<std::size_t>(i)], oPosition, oRotation);
                poSlot->SetTranslate(oPosition);
                poSlot->SetRotate(oRotation);
                roCyclist.m_fn_vSetWorldPosition(oPosition);
            }
            IRC2_CCyclistManager::m_fn_vUpdate(oPeloton, *spCamera);
            for (int i = 0; i < 2; ++i)
            {
                IRC2_CCyclist& roCyclist = *oPeloton.m_fn_poGetCyclist(i);
                roCyclist.m_fn_vSetAnimTime(1.0f);
                const IRC2_CAnimationManager::SFrame* poFrame = roManager.m_fn_poAnimateRider(i, roCyclist);
                EXPECT_NE(poFrame, nullptr);
                Scene_CNode* poModel = roCyclist.m_fn_spGetNode().get();
                poModel->GetParent()->Update(0.0f);
                oShot.m_aoRiders[static_cast<std::size_t>(i)] = poModel->GetWorldTransform();
                if (poFrame == nullptr)
                    continue;
                oShot.m_aoFrontWheels[static_cast<std::size_t>(i)] =
                    poModel->GetWorldTransform() * poFrame->m_aoNodes[IRC2_CAnimationManager::eNode_FrontWheel];
                IRC2_fn_vAddRiderWheels(&roWheels, &roWheels, poModel->GetWorldTransform(),
                                        poFrame->m_aoNodes[IRC2_CAnimationManager::eNode_FrontWheel],
                                        poFrame->m_aoNodes[IRC2_CAnimationManager::eNode_RearWheel], _fWheelAngle, 0);
            }
            roWheels.m_fn_vFinish(0.0f);
            oShot.m_iWheelCopies = roWheels.m_fn_iGetNumCopies();
            Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode;
            spRoot->AttachChild(fnEmissiveQuad("ground", {{{-5000, -5000, -0.05f}, {5000, -5000, -0.05f}, {-5000, 5000, -0.05f}, {5000, 5000, -0.05f}}},
                                               fnColour(0x1e6620)).get());
            spRoot->AttachChild(poWorldRoot);
            spRoot->Update();
            spRoot->UpdateProperties();
            oShot.m_vecFrame = fnDrawScenesFrame(oRenderer, roDevice, {spRoot.get()}, *spCamera, s_iWidth, s_iHeight, VZV_SCREENSHOT_DIR, _strShot);
            spRoot->DetachChild(poWorldRoot);
            return oShot;
        };
        // The screen box about a point of the world, half a side in pixels.
        const auto fnBox = [&](const Scene_CPoint3& _roPoint, int _iHalf) {
            SScreenBox oBox;
            float fX = 0.0f;
            float fY = 0.0f;
            EXPECT_TRUE(spCamera->WorldPtToScreenPt(_roPoint, fX, fY));
            const int iX = static_cast<int>(fX * s_iWidth);
            const int iY = static_cast<int>((1.0f - fY) * s_iHeight);
            oBox.m_iLeft = std::max(0, iX - _iHalf);
            oBox.m_iRight = std::min(s_iWidth - 1, iX + _iHalf);
            oBox.m_iTop = std::max(0, iY - _iHalf);
            oBox.m_iBottom = std::min(s_iHeight - 1, iY + _iHalf);
            return oBox;
        };
        const auto fnAt = [](const std::vector<std::uint32_t>& _rvecFrame, int _iX, int _iY) {
            return _rvecFrame[static_cast<std::size_t>((s_iHeight - 1 - _iY) * s_iWidth + _iX)];
        };

        const SShot oLight = fnShoot(false, 0.0f, "RiderShirtsLight.tga");
        const SShot oShirts = fnShoot(true, 0.0f, "RiderShirts.tga");
        const SShot oTurned = fnShoot(true, 0.7f, "RiderShirtsWheelsTurned.tga");
        ASSERT_FALSE(oShirts.m_vecFrame.empty());
        ASSERT_FALSE(oLight.m_vecFrame.empty());
        ASSERT_FALSE(oTurned.m_vecFrame.empty());

        // At each rider's torso, every pixel of his model is his shirt's colour in the light
        // that pixel gets (what the same model shows without a texture).
        for (int i = 0; i < 2; ++i)
        {
            const std::uint32_t uiShirt = s_auiShirts[static_cast<std::size_t>(i)];
            const SScreenBox oTorso = fnBox(oShirts.m_aoRiders[static_cast<std::size_t>(i)] * Scene_CPoint3(0.0f, 0.0f, 1.2f), 6);
            bool bSeen = false;
            for (int y = oTorso.m_iTop; y <= oTorso.m_iBottom; ++y)
                for (int x = oTorso.m_iLeft; x <= oTorso.m_iRight; ++x)
                {
                    const std::uint32_t uiLight = fnAt(oLight.m_vecFrame, x, y);
                    const std::uint32_t uiSeen = fnAt(oShirts.m_vecFrame, x, y);
                    // The rider's pixels: those his shirt changes.
                    if ((uiLight & 0xFFFFFFu) == (uiSeen & 0xFFFFFFu))
                        continue;
                    bSeen = true;
                    for (int iShift : {0, 8, 16})
                    {
                        const int iExpected = static_cast<int>((((uiShirt >> iShift) & 0xFFu) * ((uiLight >> iShift) & 0xFFu) + 127u) / 255u);
                        const int iChannel = static_cast<int>((uiSeen >> iShift) & 0xFFu);
                        EXPECT_NEAR(iChannel, iExpected, 12) << "rider " << i << " at " << x << "," << y << " shift " << iShift;
                    }
                }
            EXPECT_TRUE(bSeen) << "rider " << i << ": no pixel of his shirt at his torso";
        }

        // The wheels: four copies, and turned by an angle they change the pixels about the
        // front wheels only.
        EXPECT_EQ(oShirts.m_iWheelCopies, 4);
        int iWheelChanges = 0;
        std::vector<SScreenBox> vecWheels;
        for (int i = 0; i < 2; ++i)
            vecWheels.push_back(fnBox(oShirts.m_aoFrontWheels[static_cast<std::size_t>(i)].m_oTranslate, 60));
        for (int y = 0; y < s_iHeight; ++y)
            for (int x = 0; x < s_iWidth; ++x)
                if ((fnAt(oShirts.m_vecFrame, x, y) & 0xFFFFFFu) != (fnAt(oTurned.m_vecFrame, x, y) & 0xFFFFFFu))
                {
                    bool bNearWheel = false;
                    for (const SScreenBox& roBox : vecWheels)
                        bNearWheel = bNearWheel || (x >= roBox.m_iLeft - 60 && x <= roBox.m_iRight + 60 && y >= roBox.m_iTop - 60 &&
                                                    y <= roBox.m_iBottom + 60);
                    iWheelChanges += bNearWheel ? 1 : 0;
                }
        EXPECT_GT(iWheelChanges, 0);

        TQ_ShaderLib_Release();
        StageBuilder_Release();
    }
    Basic_fnSetAssertMode(Assert_eMode_Log);
    IRC2_fnGetClientContext().m_fn_vReset();
}

namespace {

// The jersey's two halves on the outfit texture: its front from the left edge, its back after it.
constexpr int s_iJerseyTop = 267;
constexpr int s_iJerseyHalf = 198;
constexpr int s_iJerseyRight = 395;
// The height on the outfit texture of the back number's middle: low on the back.
constexpr int s_iBackNumber = 440;
constexpr std::uint32_t s_uiGreenDigit = 0xFF20C020u;
constexpr std::uint32_t s_uiYellowDigit = 0xFFE8E020u;

// The wheel picture of a climbing wheel painted from the race kit's source into the test's folder.
std::string fnPaintWheel()
{
    Vzart_SDescription oDescription;
    std::string strError;
    EXPECT_TRUE(Vzart_fnReadDescription(std::string(VZRACEKIT_SOURCE_DIR) + "/wheels.art", &oDescription, &strError)) << strError;
    Vzart_CFaces oFaces(VZART_DEJAVU_FOLDER);
    for (const Vzart_SPicture& roPicture : oDescription.m_vecPictures)
        if (roPicture.m_strName == "roue_quellor_climb.tga")
        {
            Vzart_SCanvas oCanvas;
            EXPECT_TRUE(Vzart_fnPaint(oDescription, roPicture, oFaces, &oCanvas, &strError)) << strError;
            std::filesystem::create_directories("TQ_Meshes/Textures");
            EXPECT_TRUE(Vzart_fnSavePicture("TQ_Meshes/Textures/" + roPicture.m_strName, oCanvas, &strError)) << strError;
            return "TQ_Meshes/Textures/" + roPicture.m_strName;
        }
    ADD_FAILURE() << "no climbing wheel in wheels.art";
    return "roue.tga";
}

bool fnIsRed(std::uint32_t _uiPixel)
{
    const int iR = static_cast<int>((_uiPixel >> 16) & 0xFFu);
    return iR > 60 && iR > 2 * static_cast<int>((_uiPixel >> 8) & 0xFFu) && iR > 2 * static_cast<int>(_uiPixel & 0xFFu);
}

bool fnIsGreen(std::uint32_t _uiPixel)
{
    const int iG = static_cast<int>((_uiPixel >> 8) & 0xFFu);
    return iG > 60 && iG > 2 * static_cast<int>((_uiPixel >> 16) & 0xFFu) && iG > 2 * static_cast<int>(_uiPixel & 0xFFu);
}

bool fnIsYellow(std::uint32_t _uiPixel)
{
    const int iR = static_cast<int>((_uiPixel >> 16) & 0xFFu);
    const int iG = static_cast<int>((_uiPixel >> 8) & 0xFFu);
    return iR > 90 && iG > 90 && 3 * std::abs(iR - iG) < iR && iR > 2 * static_cast<int>(_uiPixel & 0xFFu);
}

bool fnIsBlue(std::uint32_t _uiPixel)
{
    const int iB = static_cast<int>(_uiPixel & 0xFFu);
    return iB > 60 && iB > 2 * static_cast<int>((_uiPixel >> 8) & 0xFFu) && iB > 2 * static_cast<int>((_uiPixel >> 16) & 0xFFu);
}

} // namespace

// A close camera on a rider in the sun: seen from behind his back shows the jersey's back (blue
// here), from ahead his chest its front (red), hardly ever the other's colour; his grey shorts
// are neither. His two wheels show their spoked picture: each covers part of its disc and
// lets the road through between its spokes.
TEST(RiderDisplay, ACloseCameraOnARiderShowsTheJerseysPictureRoundHisTorsoAndTwoSpokedWheels)
{
    CRaceDisplayBench oBench;
    ASSERT_TRUE(oBench.m_fn_oOpen("RiderCloseTest", s_iWidth, s_iHeight, {0.25f, 0.45f, 0.8f, 1.0f}));
    Plat_CGlGpuDevice& roDevice = oBench.m_fn_roGetDevice();
    std::string strError;
    ASSERT_TRUE(Vzrider_fnWrite(fnRiderDescription(), ".", &strError)) << strError;
    const std::string strWheel = fnPaintWheel();
    {
        CRiderOptions oOptions(2.0f, 2.0f);
        CRiderFiles oFiles;
        Render_CRenderer& oRenderer = oBench.m_fn_roGetRenderer();
        IRC2_CWorld oWorld(7, 1);
        IRC2_CAnimationManager& roManager = oWorld.m_fn_roGetAnimationManager();
        roManager.m_fn_vInit(false);
        ASSERT_TRUE(oWorld.m_fn_bMakeWheelBuffer("road", 2, strWheel));
        IRC2_SWorldBuild oBuild;
        oBuild.m_poSpline = &oBench.m_fn_roGetSpline();
        oBuild.m_poStage = oBench.m_fn_spGetStage().get();
        oWorld.m_fn_vBuildScene(oBuild);
        Scene_CNode* poWorldRoot = oWorld.m_fn_spGetWorldRootNode();
        poWorldRoot->SetAppCulled(false);

        // The outfit: grey, the jersey's front red and its back blue.
        Render_CPixelData oBase(512u, 512u, Render_SPixelFormat::m_fn_oRGBA32());
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
            {
                std::uint32_t uiArgb = 0xFF808080u;
                if (y >= s_iJerseyTop && x < s_iJerseyRight)
                    uiArgb = x < s_iJerseyHalf ? 0xFFD02020u : 0xFF2040D0u;
                std::memcpy(oBase.m_fn_pui8GetPixels() + 4 * (y * 512 + x), &uiArgb, 4);
            }
        // The race number 12 on his back, drawn as the outfit's number is, from digits whose 1 is
        // green and 2 yellow: read from behind, the green digit stands left of the yellow one
        // unless the rider is drawn mirrored (the front half of the picture wraps the same way).
        {
            std::vector<std::uint32_t> vecDigits(104u * IRC2_CWorld::s_iDigitHeight, 0u);
            for (int y = 0; y < IRC2_CWorld::s_iDigitHeight; ++y)
                for (int x = 11; x < 31; ++x)
                    vecDigits[static_cast<std::size_t>(y * 104 + x)] = x < 21 ? s_uiGreenDigit : s_uiYellowDigit;
            IRC2_fnWriteTgaPixels("TQ_Textures/cycliste/dossard_numbers.tga", 104, IRC2_CWorld::s_iDigitHeight, vecDigits);
            ASSERT_TRUE(IRC2_CWorld::s_fn_bDrawRaceNumber(oBase, (s_iJerseyHalf + s_iJerseyRight) / 2 - 21, s_iBackNumber - 18, 42, 36, 12));
        }
        const Scene_TPointer<Scene_CTexture> spOutfit = oWorld.m_fn_spGenerateTeamTextures(oBase, -1, 1, -1, 0, 0, 0);

        IRC2_CPeloton oPeloton;
        oPeloton.m_fn_roGetCyclists().push_back(std::make_unique<IRC2_CCyclist>(false, 100, 0, 1000.0f));
        IRC2_CCyclist& roCyclist = *oPeloton.m_fn_poGetCyclist(0);
        roCyclist.m_fn_vSetIndexInTeam(0);
        roCyclist.m_fn_vSetTexture(spOutfit);
        Scene_CNode* poModel = oWorld.m_fn_poGetRiderModel(0, spOutfit.get(), 0, 1.0f, 31);
        ASSERT_NE(poModel, nullptr);
        roCyclist.m_fn_vSetDisplayedNode(poModel);
        Scene_CNode* poSlot = poModel->GetParent();
        Scene_CPoint3 oPosition;
        Scene_CMatrix3 oRotation;
        fnPlace(s_fRiderAt, 0.5f, oPosition, oRotation);
        poSlot->SetTranslate(oPosition);
        poSlot->SetRotate(oRotation);
        roCyclist.m_fn_vSetWorldPosition(oPosition);

        // The sun from behind the camera's side and the sky's ambient light.
        Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode;
        spRoot->AttachChild(fnEmissiveQuad("ground", {{{-5000, -5000, -0.05f}, {5000, -5000, -0.05f}, {-5000, 5000, -0.05f}, {5000, 5000, -0.05f}}},
                                           fnColour(0x1e6620)).get());
        spRoot->AttachChild(poWorldRoot);
        Scene_TPointer<Scene_CLight> spSun = new Scene_CLight(Scene_CLight::eDirectional);
        spSun->SetDirection(Scene_CPoint3(0.3f, 0.2f, -1.0f).UnitVector());
        spSun->SetColor({0.8f, 0.8f, 0.75f});
        Scene_TPointer<Scene_CLight> spSky = new Scene_CLight(Scene_CLight::eAmbient);
        spSky->SetColor({0.45f, 0.45f, 0.5f});
        spRoot->AttachChild(spSun.get());
        spRoot->AttachChild(spSky.get());
        spSun->AttachAffectedNode(poWorldRoot);
        spSky->AttachAffectedNode(poWorldRoot);
        IRC2_CWheelBuffer& roWheels = *oWorld.m_fn_roGetWheelBuffers()["road"];

        // A frame from a camera at an offset in the rider's own frame (y ahead, z up), looking at
        // his middle; out: the frame and the screen places of his points.
        const Scene_TPointer<Scene_CCamera> spCamera = fnMakeCamera();
        const auto fnShoot = [&](const Scene_CPoint3& _roOffset, bool _bRider, const std::string& _strShot) {
            const Scene_CPoint3 oMiddle = oPosition + Scene_CPoint3(0.0f, 0.0f, 1.0f);
            spCamera->SetTranslate(oMiddle + oRotation * _roOffset);
            spCamera->Update();
            EXPECT_TRUE(spCamera->LookAtWorldPoint(oMiddle, {0.0f, 0.0f, 1.0f}));
            spCamera->Update();
            IRC2_CCyclistManager::m_fn_vUpdate(oPeloton, *spCamera);
            roCyclist.m_fn_vSetAnimTime(1.0f);
            roWheels.m_fn_vReset();
            const IRC2_CAnimationManager::SFrame* poFrame = roManager.m_fn_poAnimateRider(0, roCyclist);
            EXPECT_NE(poFrame, nullptr);
            poSlot->SetAppCulled(!_bRider);
            std::array<Scene_CPoint3, 2> aoWheels{};
            if (poFrame != nullptr)
            {
                poSlot->Update(0.0f);
                aoWheels[0] = (poModel->GetWorldTransform() * poFrame->m_aoNodes[IRC2_CAnimationManager::eNode_FrontWheel]).m_oTranslate;
                aoWheels[1] = (poModel->GetWorldTransform() * poFrame->m_aoNodes[IRC2_CAnimationManager::eNode_RearWheel]).m_oTranslate;
                if (_bRider)
                    IRC2_fn_vAddRiderWheels(&roWheels, &roWheels, poModel->GetWorldTransform(),
                                            poFrame->m_aoNodes[IRC2_CAnimationManager::eNode_FrontWheel],
                                            poFrame->m_aoNodes[IRC2_CAnimationManager::eNode_RearWheel], 0.3f, roCyclist.m_fn_iGetCrowdClass());
            }
            roWheels.m_fn_vFinish(0.0f);
            spRoot->Update();
            spRoot->UpdateProperties();
            spRoot->UpdateEffects();
            const std::vector<std::uint32_t> vecFrame =
                fnDrawScenesFrame(oRenderer, roDevice, {spRoot.get()}, *spCamera, s_iWidth, s_iHeight, VZV_SCREENSHOT_DIR, _strShot);
            return std::make_pair(vecFrame, aoWheels);
        };
        const auto fnAt = [](const std::vector<std::uint32_t>& _rvecFrame, int _iX, int _iY) {
            return _rvecFrame[static_cast<std::size_t>((s_iHeight - 1 - _iY) * s_iWidth + _iX)];
        };
        const auto fnScreen = [&](const Scene_CPoint3& _roWorld) {
            float fX = 0.0f;
            float fY = 0.0f;
            EXPECT_TRUE(spCamera->WorldPtToScreenPt(_roWorld, fX, fY));
            return std::make_pair(static_cast<int>(fX * s_iWidth), static_cast<int>((1.0f - fY) * s_iHeight));
        };
        // The red and blue pixels of the rider within a box about a point of his, half a side in pixels.
        struct SColours
        {
            int m_iRed = 0;
            int m_iBlue = 0;
            int m_iRider = 0;
        };
        const auto fnColours = [&](const std::vector<std::uint32_t>& _rvecEmpty, const std::vector<std::uint32_t>& _rvecFrame,
                                   const Scene_CPoint3& _roLocal, int _iHalf) {
            SColours oColours;
            const auto [iX, iY] = fnScreen(poModel->GetWorldTransform() * _roLocal);
            for (int y = std::max(0, iY - _iHalf); y <= std::min(s_iHeight - 1, iY + _iHalf); ++y)
                for (int x = std::max(0, iX - _iHalf); x <= std::min(s_iWidth - 1, iX + _iHalf); ++x)
                {
                    const std::uint32_t uiPixel = fnAt(_rvecFrame, x, y);
                    if ((uiPixel & 0xFFFFFFu) == (fnAt(_rvecEmpty, x, y) & 0xFFFFFFu))
                        continue;
                    ++oColours.m_iRider;
                    oColours.m_iRed += fnIsRed(uiPixel) ? 1 : 0;
                    oColours.m_iBlue += fnIsBlue(uiPixel) ? 1 : 0;
                }
            return oColours;
        };

        // Behind him, above and to his right; then ahead of him, to his left.
        const Scene_CPoint3 oBehind(1.2f, -2.6f, 1.0f);
        const Scene_CPoint3 oAhead(-1.2f, 2.8f, 0.6f);
        const auto oEmptyBehind = fnShoot(oBehind, false, "RiderCloseEmptyBehind.tga");
        const auto oShotBehind = fnShoot(oBehind, true, "RiderCloseBehind.tga");
        const auto oEmptyAhead = fnShoot(oAhead, false, "RiderCloseEmptyAhead.tga");
        const auto oShotAhead = fnShoot(oAhead, true, "RiderCloseAhead.tga");
        ASSERT_FALSE(oShotBehind.first.empty());
        ASSERT_FALSE(oShotAhead.first.empty());
        EXPECT_EQ(roCyclist.m_fn_iGetLODLevel(), 0);

        // The middle of his back and of his chest (the torso leans forward over the bars).
        const Scene_CPoint3 oBack(0.0f, -0.08f, 1.3f);
        const Scene_CPoint3 oChest(0.0f, 0.06f, 1.1f);
        const SColours oSeenBack = fnColours(oEmptyBehind.first, oShotBehind.first, oBack, 8);
        EXPECT_GT(oSeenBack.m_iRider, 150);
        EXPECT_GT(oSeenBack.m_iBlue, oSeenBack.m_iRider * 3 / 4) << oSeenBack.m_iRider;
        // (His sleeves take the jersey's main colour, here its front's: at most an edge of one.)
        EXPECT_LT(oSeenBack.m_iRed, oSeenBack.m_iRider / 10);
        const SColours oSeenChest = fnColours(oEmptyAhead.first, oShotAhead.first, oChest, 8);
        EXPECT_GT(oSeenChest.m_iRider, 150);
        EXPECT_GT(oSeenChest.m_iRed, oSeenChest.m_iRider * 3 / 4) << oSeenChest.m_iRider;
        EXPECT_LT(oSeenChest.m_iBlue, oSeenChest.m_iRider / 10);
        // The shorts are the outfit's grey, not the jersey.
        const SColours oSeenHips = fnColours(oEmptyBehind.first, oShotBehind.first, Scene_CPoint3(0.0f, -0.36f, 0.93f), 4);
        EXPECT_GT(oSeenHips.m_iRider, 40);
        EXPECT_EQ(oSeenHips.m_iRed + oSeenHips.m_iBlue, 0) << oSeenHips.m_iRider << " " << oSeenHips.m_iRed << " " << oSeenHips.m_iBlue;

        // The number reads 12 from behind: the mean screen column of the green 1 left of the
        // yellow 2's.
        {
            const auto* poShot = &oShotBehind;
            const auto& rvecEmpty = oEmptyBehind.first;
            const char* szSide = "back";
            std::array<double, 2> adColumns{};
            std::array<int, 2> aiPixels{};
            for (int y = 0; y < s_iHeight; ++y)
                for (int x = 0; x < s_iWidth; ++x)
                {
                    const std::uint32_t uiPixel = fnAt(poShot->first, x, y);
                    if ((uiPixel & 0xFFFFFFu) == (fnAt(rvecEmpty, x, y) & 0xFFFFFFu))
                        continue;
                    for (int iDigit = 0; iDigit < 2; ++iDigit)
                        if (iDigit == 0 ? fnIsGreen(uiPixel) : fnIsYellow(uiPixel))
                        {
                            adColumns[static_cast<std::size_t>(iDigit)] += x;
                            ++aiPixels[static_cast<std::size_t>(iDigit)];
                        }
                }
            ASSERT_GT(aiPixels[0], 8) << szSide;
            ASSERT_GT(aiPixels[1], 8) << szSide;
            const double dOne = adColumns[0] / aiPixels[0];
            const double dTwo = adColumns[1] / aiPixels[1];
            EXPECT_LT(dOne + 2.0, dTwo) << szSide << ": the number reads mirrored (1 at column " << dOne << ", 2 at " << dTwo << ")";
        }

        // Each wheel's disc (0.3 m about its hub, seen from behind his right side): the wheel covers
        // part of it, the road shows through the rest.
        for (int iWheel = 0; iWheel < 2; ++iWheel)
        {
            const Scene_CPoint3& roHub = oShotBehind.second[static_cast<std::size_t>(iWheel)];
            const auto [iHubX, iHubY] = fnScreen(roHub);
            const auto [iRimX, iRimY] = fnScreen(roHub + oRotation * Scene_CPoint3(0.0f, 0.3f, 0.0f));
            const int iRadius = std::max(4, static_cast<int>(std::hypot(iRimX - iHubX, iRimY - iHubY)));
            int iDisc = 0;
            int iCovered = 0;
            for (int y = std::max(0, iHubY - iRadius); y <= std::min(s_iHeight - 1, iHubY + iRadius); ++y)
                for (int x = std::max(0, iHubX - iRadius); x <= std::min(s_iWidth - 1, iHubX + iRadius); ++x)
                {
                    if (std::hypot(x - iHubX, y - iHubY) > iRadius)
                        continue;
                    ++iDisc;
                    iCovered += (fnAt(oShotBehind.first, x, y) & 0xFFFFFFu) != (fnAt(oEmptyBehind.first, x, y) & 0xFFFFFFu) ? 1 : 0;
                }
            EXPECT_GT(iCovered, iDisc / 10) << "wheel " << iWheel;
            EXPECT_LT(iCovered, iDisc * 9 / 10) << "wheel " << iWheel;
        }

        TQ_ShaderLib_Release();
        StageBuilder_Release();
    }
    Basic_fnSetAssertMode(Assert_eMode_Log);
    IRC2_fnGetClientContext().m_fn_vReset();
}
