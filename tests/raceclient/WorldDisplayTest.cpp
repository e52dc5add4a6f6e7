// The race world drawn for real on SDL's offscreen driver (Mesa's software renderer): a press
// motorbike stood on a test route over a flat ground, seen from ahead, covers the pixel its
// centre projects to, and the road shows between it and the camera; the race kit's own
// motorbike, read from the run folder, shows its painted livery. The frames are kept as
// pictures in the build folder.
#include "RaceDisplayBench.h"

#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/signal/Slot.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/world/RoadPlacement.h"
#include "raceclient/world/World.h"
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "scene/SourceTexture.h"
#include "scene/Stream.h"
#include "scene/TexturingProperty.h"
#include "signals/FrameworkSignals.h"
#include "stage/RaceSpline.h"
#include "stage/StageBuilder.h"
#include "stage/testkit/RacePath.h"
#include "support/GlTestWindow.h"
#include "support/PixelNear.h"
#include "support/SceneFrame.h"
#include "world/scenery/ShaderLib.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int s_iWidth = 1280; // pixels: an intended literal
constexpr int s_iHeight = 720;
constexpr std::uint32_t s_uiGround = 0x1e6620;
constexpr std::uint32_t s_uiRoad = 0x505050;
constexpr std::uint32_t s_uiMotorbike = 0xd01010;

// The object dictionary of the test: the press motorbike, a red panel 2 wide and 1.5 high across
// its own x axis, seen from both sides.
class CMotorbikeModels
{
public:
    CMotorbikeModels()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CMotorbikeModels::m_fn_iGetObject);
        Reg_fnConnect(GFGetObject(), &m_oSlot);
    }
    int m_fn_iGetObject(GFObjectRef* _pspObject, const char* _szFile)
    {
        if (std::string(_szFile) != "./TQ_Meshes/Motos/TV/moto_press.nif")
            return 0;
        Scene_TPointer<Scene_CNode> spModel = new Scene_CNode;
        const Scene_CColor oRed = fnColourOfRgb(s_uiMotorbike);
        spModel->AttachChild(fnEmissiveQuad("front", {{{-1, 0, 0}, {1, 0, 0}, {-1, 0, 1.5f}, {1, 0, 1.5f}}}, oRed).get());
        spModel->AttachChild(fnEmissiveQuad("back", {{{1, 0, 0}, {-1, 0, 0}, {1, 0, 1.5f}, {-1, 0, 1.5f}}}, oRed).get());
        *_pspObject = spModel.get();
        return 1;
    }

private:
    Reg_CSlot<int(GFObjectRef*, const char*)> m_oSlot;
};

// The object dictionary of the game's run folder, as the game reads the race kit: the model's
// first object, its textures named below the run folder.
class CRaceKitModels
{
public:
    CRaceKitModels()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CRaceKitModels::m_fn_iGetObject);
        Reg_fnConnect(GFGetObject(), &m_oSlot);
    }
    int m_fn_iGetObject(GFObjectRef* _pspObject, const char* _szFile)
    {
        const std::string strRun = std::string(VZV_GAME_DIR) + "/";
        Scene_CStream oStream;
        if (!oStream.Load((strRun + _szFile).c_str()) || oStream.GetObjectAt(0) == nullptr)
            return 0;
        oStream.GetObjectAt(0)->Walk([&strRun](Scene_CObject& _roObject) {
            auto* poTexturing = static_cast<Scene_CTexturingProperty*>(_roObject.GetProperty(Scene_CProperty::eTexturing));
            const Scene_CTextureMap* poBase = poTexturing ? poTexturing->GetMap(Scene_CTexturingProperty::eBase) : nullptr;
            if (auto* poSource = poBase ? dynamic_cast<Scene_CSourceTexture*>(poBase->m_spTexture.get()) : nullptr)
                poSource->SetFoundFile(strRun + poSource->GetFile());
            return true;
        });
        *_pspObject = oStream.GetObjectAt(0);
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


// A pixel of the frame near where a world point projects (a step away, held in the frame).
using FPixel = std::function<std::uint32_t(int, int)>;

// The first press motorbike of a race world, stood at distance 100 in the middle of a test road
// over a flat ground, drawn from 15 ahead and 3 up; the check reads the frame at its centre and
// at a road point 3 ahead of it.
void fnDrawPressMotorbike(const char* _szScreenshot, const std::function<void(const FPixel&, const FPixel&)>& _roCheck)
{
    CRaceDisplayBench oBench;
    ASSERT_TRUE(oBench.m_fn_oOpen("RaceWorldTest", s_iWidth, s_iHeight));
    Plat_CGlGpuDevice& roDevice = oBench.m_fn_roGetDevice();
    {
        Render_CRenderer& oRenderer = oBench.m_fn_roGetRenderer();
        const Scene_TPointer<CStageData>& spStage = oBench.m_fn_spGetStage();
        const CRaceSpline& oSpline = oBench.m_fn_roGetSpline();
        IRC2_CWorld oWorld(7, 1);
        IRC2_SWorldBuild oBuild;
        oBuild.m_poSpline = &oSpline;
        oBuild.m_poStage = spStage.get();
        oWorld.m_fn_vBuildScene(oBuild);
        Scene_CNode* poWorldRoot = oWorld.m_fn_spGetWorldRootNode();
        poWorldRoot->SetAppCulled(false);

        // The ground, and the road between its borders from distance 50 to 200.
        Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode;
        spRoot->AttachChild(
            fnEmissiveQuad("ground", {{{-5000, -5000, -0.05f}, {5000, -5000, -0.05f}, {-5000, 5000, -0.05f}, {5000, 5000, -0.05f}}},
                           fnColourOfRgb(s_uiGround)).get());
        spRoot->AttachChild(fnEmissiveQuad("road", {{fnRoadPoint(50.0f, 1.0f), fnRoadPoint(200.0f, 1.0f), fnRoadPoint(50.0f, 0.0f),
                                                     fnRoadPoint(200.0f, 0.0f)}},
                                           fnColourOfRgb(s_uiRoad)).get());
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
        oStep.m_bSnap = true;
        roMotorbike.m_fn_vUpdate(oStep, 0.0f);
        spRoot->Update();
        spRoot->UpdateProperties();

        // From 15 ahead, 3 up, looking back at it.
        const Scene_CPoint3 oCentre = roMotorbike.m_fn_poGetModel()->GetWorldTranslate() + Scene_CPoint3(0.0f, 0.0f, 0.75f);
        Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera;
        Scene_CFrustum oFrustum;
        oFrustum.m_fLeft = -0.5f * s_iWidth / s_iHeight;
        oFrustum.m_fRight = 0.5f * s_iWidth / s_iHeight;
        oFrustum.m_fNear = 0.5f;
        oFrustum.m_fFar = 5000.0f;
        spCamera->SetViewFrustum(oFrustum);
        spCamera->SetTranslate(fnRoadPoint(115.0f, 0.5f) + Scene_CPoint3(0.0f, 0.0f, 3.0f));
        spCamera->Update();
        ASSERT_TRUE(spCamera->LookAtWorldPoint(oCentre, {0.0f, 0.0f, 1.0f}));
        spCamera->Update();

        const std::vector<std::uint32_t> vecFrame = fnDrawScenesFrame(oRenderer, roDevice, {spRoot.get()}, *spCamera, s_iWidth,
                                                                      s_iHeight, VZV_SCREENSHOT_DIR, _szScreenshot);

        const auto fnPixel = [&vecFrame](const Scene_CCamera& _roCamera, const Scene_CPoint3& _roPoint) {
            float fX = 0.0f;
            float fY = 0.0f;
            EXPECT_TRUE(_roCamera.WorldPtToScreenPt(_roPoint, fX, fY));
            const int iX = static_cast<int>(fX * s_iWidth);
            const int iY = static_cast<int>(fY * s_iHeight);
            EXPECT_TRUE(iX >= 0 && iX < s_iWidth && iY >= 0 && iY < s_iHeight) << iX << ", " << iY;
            return [&vecFrame, iX, iY](int _iDX, int _iDY) {
                const int x = std::clamp(iX + _iDX, 0, s_iWidth - 1);
                const int y = std::clamp(iY + _iDY, 0, s_iHeight - 1);
                return vecFrame[static_cast<std::size_t>(y * s_iWidth + x)] & 0xFFFFFFu;
            };
        };
        _roCheck(fnPixel(*spCamera, oCentre), fnPixel(*spCamera, fnRoadPoint(103.0f, 0.5f)));

        TQ_ShaderLib_Release();
        StageBuilder_Release();
    }
    Basic_fnSetAssertMode(Assert_eMode_Log);
    IRC2_fnGetClientContext().m_fn_vReset();
}

} // namespace

TEST(RaceWorldDisplay, ThePressMotorbikeIsDrawnWhereItStandsOnTheRoad)
{
    CMotorbikeModels oModels;
    fnDrawPressMotorbike("PressMotorbikeOnTheRoad.tga", [](const FPixel& _rfnAtMotorbike, const FPixel& _rfnAhead) {
        for (int iDX : {-2, 0, 2})
            for (int iDY : {-2, 0, 2})
                EXPECT_TRUE(fnPixelNear(_rfnAtMotorbike(iDX, iDY), s_uiMotorbike, 4)) << std::hex << _rfnAtMotorbike(iDX, iDY);
        EXPECT_TRUE(fnPixelNear(_rfnAhead(0, 0), s_uiRoad, 4)) << std::hex << _rfnAhead(0, 0);
    });
}

TEST(RaceWorldDisplay, TheRaceKitsMotorbikeWearsItsPaintedLivery)
{
    CRaceKitModels oModels;
    fnDrawPressMotorbike("RaceKitPressMotorbike.tga", [](const FPixel& _rfnAtMotorbike, const FPixel& _rfnAhead) {
        // Around its centre the television's yellow and black both show: the livery is painted,
        // not a flat shade.
        int iYellow = 0;
        int iDark = 0;
        for (int iDX = -8; iDX <= 8; ++iDX)
            for (int iDY = -12; iDY <= 12; ++iDY)
            {
                const std::uint32_t uiPixel = _rfnAtMotorbike(iDX, iDY);
                const int r = static_cast<int>((uiPixel >> 16) & 0xFFu);
                const int g = static_cast<int>((uiPixel >> 8) & 0xFFu);
                const int b = static_cast<int>(uiPixel & 0xFFu);
                iYellow += r > 110 && g > 85 && b < r / 2 ? 1 : 0;
                iDark += r < 60 && g < 60 && b < 70 ? 1 : 0;
            }
        EXPECT_GT(iYellow, 0);
        EXPECT_GT(iDark, 0);
        EXPECT_TRUE(fnPixelNear(_rfnAhead(0, 0), s_uiRoad, 4)) << std::hex << _rfnAhead(0, 0);
    });
}
