// The race world drawn for real on SDL's offscreen driver (Mesa's software renderer): a press
// motorbike stood on a test route over a flat ground, seen from ahead, covers the pixel its
// centre projects to, and the road shows between it and the camera. The frame is kept as a
// picture in the build folder.
#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/signal/Slot.h"
#include "framework/signals/FrameworkSignals.h"
#include "race/client/ClientContext.h"
#include "race/client/RoadPlacement.h"
#include "race/client/World.h"
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "stage/RaceSpline.h"
#include "stage/StageBuilder.h"
#include "stage/testkit/RacePath.h"
#include "support/GlTestWindow.h"
#include "support/PixelNear.h"
#include "support/SceneFrame.h"
#include "world/scenery/ShaderLib.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Both the frustum's shape and the lookup of a projected point in the frame are worked out from
// this size, so a change here carries through the whole test.
constexpr int s_iWidth = 1280; // pixels: an intended literal
constexpr int s_iHeight = 720;
// Colours are written 0xRRGGBB. The three differ widely from each other and from the black
// background, so a near match can only mean one surface.
constexpr std::uint32_t s_uiGround = 0x1e6620;
constexpr std::uint32_t s_uiRoad = 0x505050;
constexpr std::uint32_t s_uiMotorbike = 0xd01010;

// The object dictionary of the test: the press motorbike, a red panel 2 wide and 1.5 high across
// its own x axis, seen from both sides.
class CMotorbikeModels
{
public:
    // The delegate keeps a pointer to this object, so the object must stay where it was built, and
    // it has to exist before a world asks for its models.
    CMotorbikeModels()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CMotorbikeModels::m_fn_iGetObject);
        Reg_fnConnect(GFGetObject(), &m_oSlot);
    }
    // Answers 1 with a new model for the one exact path, and 0 for every other file, leaving the
    // caller's reference as it was.
    int m_fn_iGetObject(GFObjectRef* _pspObject, const char* _szFile)
    {
        if (std::string(_szFile) != "./TQ_Meshes/Motos/TV/moto_press.nif")
            return 0;
        Scene_TPointer<Scene_CNode> spModel = new Scene_CNode;
        const Scene_CColor oRed = fnColourOfRgb(s_uiMotorbike);
        spModel->AttachChild(fnEmissiveQuad("front", {{{-1, 0, 0}, {1, 0, 0}, {-1, 0, 1.5f}, {1, 0, 1.5f}}}, oRed).get());
        // The same panel with x mirrored, which reverses the winding: one of the two quads faces
        // the camera whichever way the motorbike is turned.
        spModel->AttachChild(fnEmissiveQuad("back", {{{1, 0, 0}, {-1, 0, 0}, {1, 0, 1.5f}, {-1, 0, 1.5f}}}, oRed).get());
        *_pspObject = spModel.get();
        return 1;
    }

private:
    Reg_CSlot<int(GFObjectRef*, const char*)> m_oSlot;
};

Scene_CPoint3 fnRoadPoint(float _fDistance, float _fLine)
{
    Scene_CPoint3 oPosition;
    Scene_CMatrix3 oRotation;
    IRC2_fn_vPlaceOnRoad(oPosition, oRotation, _fDistance, _fLine, 0.0f, 0.0f, nullptr, false);
    return oPosition;
}

} // namespace

TEST(RaceWorldDisplay, ThePressMotorbikeIsDrawnWhereItStandsOnTheRoad)
{
    GlTestWindow oWindow;
    ASSERT_TRUE(oWindow.m_fn_oOpen("RaceWorldTest", s_iWidth, s_iHeight));
    Plat_CGlGpuDevice& roDevice = oWindow.m_fn_roGetDevice();
    IRC2_fnGetClientContext().m_fn_vReset();
    Basic_fnSetAssertMode(Assert_eMode_Off);
    {
        // The inner scope destroys the renderer, the world and the scene before the client context
        // is reset and the window closes.
        Render_CRenderer oRenderer(roDevice);
        oRenderer.SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
        ASSERT_TRUE(TQ_ShaderLib_Init(std::string(VZV_GAME_DIR) + "/"));
        StageBuilder_SetDataPath(std::string(VZV_GAME_DIR) + "/");

        CTestRoute oRoute;
        oRoute.m_vecSprints = {{"finish_flatstage", "", 1000.0f}};
        const Scene_TPointer<CStageData> spStage = StageTestkit_fnBuildStage(oRoute);
        const CRaceSpline oSpline(*spStage, false, RACESPLINE_MINI_RACE_LENGTH);
        CMotorbikeModels oModels;
        IRC2_CWorld oWorld(7, 1);
        IRC2_SWorldBuild oBuild;
        // The build holds plain pointers. The spline and the stage are declared before the world,
        // so they outlive it.
        oBuild.m_poSpline = &oSpline;
        oBuild.m_poStage = spStage.get();
        oWorld.m_fn_vBuildScene(oBuild);
        Scene_CNode* poWorldRoot = oWorld.m_fn_spGetWorldRootNode();
        // A culled node is skipped with everything below it, so the motorbike would be missing
        // from the frame.
        poWorldRoot->SetAppCulled(false);

        // The ground, and the road between its borders from distance 50 to 200.
        Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode;
        // Lying 0.05 under zero height, the ground does not fight the flat road for depth.
        spRoot->AttachChild(
            fnEmissiveQuad("ground", {{{-5000, -5000, -0.05f}, {5000, -5000, -0.05f}, {-5000, 5000, -0.05f}, {5000, 5000, -0.05f}}},
                           fnColourOfRgb(s_uiGround)).get());
        spRoot->AttachChild(fnEmissiveQuad("road", {{fnRoadPoint(50.0f, 1.0f), fnRoadPoint(200.0f, 1.0f), fnRoadPoint(50.0f, 0.0f),
                                                     fnRoadPoint(200.0f, 0.0f)}},
                                           fnColourOfRgb(s_uiRoad)).get());
        // Distances 50 and 200 are swapped to reverse the winding, so the road shows from above
        // whichever side the placement makes the front.
        spRoot->AttachChild(fnEmissiveQuad("road underside", {{fnRoadPoint(200.0f, 1.0f), fnRoadPoint(50.0f, 1.0f),
                                                               fnRoadPoint(200.0f, 0.0f), fnRoadPoint(50.0f, 0.0f)}},
                                           fnColourOfRgb(s_uiRoad)).get());
        spRoot->AttachChild(poWorldRoot);

        // The first press motorbike at distance 100 in the middle of the road.
        IRC2_CVehicle& roMotorbike = oWorld.m_fn_roGetVehicle(0);
        ASSERT_NE(roMotorbike.m_fn_poGetModel(), nullptr);
        roMotorbike.m_fn_vSetSplinePosition(100.0f);
        roMotorbike.m_fn_vSetLine(0.5f);
        IRC2_SSmoothingStep oStep;
        // There is a single update with no time passing, so the motorbike must jump to its new
        // place instead of easing towards it.
        oStep.m_bSnap = true;
        roMotorbike.m_fn_vUpdate(oStep, 0.0f);
        // World transforms are refreshed here; the centre read below and the drawing both depend
        // on them.
        spRoot->Update();
        spRoot->UpdateProperties();

        // From 15 ahead, 3 up, looking back at it.
        const Scene_CPoint3 oCentre = roMotorbike.m_fn_poGetModel()->GetWorldTranslate() + Scene_CPoint3(0.0f, 0.0f, 0.75f);
        Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera;
        Scene_CFrustum oFrustum;
        // Half the width is 0.5 * 1280 / 720 = 0.889. The leading float keeps the division from
        // being an integer one.
        oFrustum.m_fLeft = -0.5f * s_iWidth / s_iHeight;
        oFrustum.m_fRight = 0.5f * s_iWidth / s_iHeight;
        oFrustum.m_fNear = 0.5f;
        oFrustum.m_fFar = 5000.0f;
        spCamera->SetViewFrustum(oFrustum);
        spCamera->SetTranslate(fnRoadPoint(115.0f, 0.5f) + Scene_CPoint3(0.0f, 0.0f, 3.0f));
        // Aiming starts from the camera's world position, so that must be current first; the
        // second update then applies the new rotation.
        spCamera->Update();
        ASSERT_TRUE(spCamera->LookAtWorldPoint(oCentre, {0.0f, 0.0f, 1.0f}));
        spCamera->Update();

        const std::vector<std::uint32_t> vecFrame = fnDrawScenesFrame(oRenderer, roDevice, {spRoot.get()}, *spCamera, s_iWidth,
                                                                      s_iHeight, VZV_SCREENSHOT_DIR, "PressMotorbikeOnTheRoad.tga");

        // Projects a point once and returns a reader of the pixels around it. Screen coordinates
        // are fractions of the frame: 0.5, 0.5 gives pixel 640, 360, at index 360 * 1280 + 640 =
        // 461440. The reader refers to the frame without copying it, so it must not outlive it.
        const auto fnPixel = [&vecFrame](const Scene_CCamera& _roCamera, const Scene_CPoint3& _roPoint) {
            float fX = 0.0f;
            float fY = 0.0f;
            EXPECT_TRUE(_roCamera.WorldPtToScreenPt(_roPoint, fX, fY));
            const int iX = static_cast<int>(fX * s_iWidth);
            const int iY = static_cast<int>(fY * s_iHeight);
            EXPECT_TRUE(iX >= 0 && iX < s_iWidth && iY >= 0 && iY < s_iHeight) << iX << ", " << iY;
            return [&vecFrame, iX, iY](int _iDX, int _iDY) {
                // A failed EXPECT does not stop the test, so clamping keeps the read inside the
                // frame even for a point off screen.
                const int x = std::clamp(iX + _iDX, 0, s_iWidth - 1);
                const int y = std::clamp(iY + _iDY, 0, s_iHeight - 1);
                return vecFrame[static_cast<std::size_t>(y * s_iWidth + x)] & 0xFFFFFFu;
            };
        };
        const auto fnAtMotorbike = fnPixel(*spCamera, oCentre);
        for (int iDX : {-2, 0, 2})
            for (int iDY : {-2, 0, 2})
                EXPECT_TRUE(fnPixelNear(fnAtMotorbike(iDX, iDY), s_uiMotorbike, 4)) << std::hex << fnAtMotorbike(iDX, iDY);
        // Distance 103 lies between the motorbike at 100 and the camera at 115. Seen from 3 up,
        // the sight line meets the road there before it can reach the panel.
        const auto fnAhead = fnPixel(*spCamera, fnRoadPoint(103.0f, 0.5f));
        EXPECT_TRUE(fnPixelNear(fnAhead(0, 0), s_uiRoad, 4)) << std::hex << fnAhead(0, 0);

        TQ_ShaderLib_Release();
        StageBuilder_Release();
    }
    Basic_fnSetAssertMode(Assert_eMode_Log);
    IRC2_fnGetClientContext().m_fn_vReset();
}
