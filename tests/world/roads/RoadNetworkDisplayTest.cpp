// Two Nationales crossing square, built by the road network's scene with test blocs and drawn
// for real on SDL's offscreen driver, seen from straight above: the crossing's bloc covers the
// crossing, both roads' asphalt runs away from it, the fields between stay clear. The frame is
// kept as a picture in the build folder.
#include "RoadsTestSupport.h"

#include "render/HardDriveCache.h"
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "scene/VertexColorProperty.h"
#include "stage/RoadNetwork.h"
#include "stage/StageServices.h"
#include "stage/route/RoadBuilder.h"
#include "stage/route/SectionsTestSupport.h"
#include "support/GlTestWindow.h"
#include "support/PixelNear.h"
#include "support/SceneFrame.h"
#include "world/roads/RoadNetworkScene.h"
#include "world/roadside/RoadBorderData.h"
#include "world/roadside/RoadBorderObjContainer.h"
#include "world/scenery/BuiltStage.h"

#include <gtest/gtest.h>

namespace {

constexpr int s_iViewSide = 256;
constexpr Scene_CColor s_oCrossingAsphalt{0.29f, 0.29f, 0.31f, 1.0f};
constexpr std::uint32_t s_uiCrossingAsphalt = 0x4a4a4f;
constexpr Scene_CColor s_oCrossing{0.8f, 0.2f, 0.2f, 1.0f};
constexpr std::uint32_t s_uiCrossing = 0xcc3333;

// A library whose crossing blocs are red squares of 40 (the crossing's pieces) under every
// variant's name.
class CrossingLibrary : public TestBlocLibrary
{
public:
    Scene_TPointer<Scene_CNode> GetIntersectionBloc(int, int) override
    {
        Scene_TPointer<Scene_CNode> spBloc = new Scene_CNode();
        for (const char* szVariant : {"X_W", "X_E"})
            spBloc->AttachChild(fnPlateBloc(szVariant, 40.0f, 40.0f, 1, s_oCrossing));
        return spBloc;
    }
};

} // namespace

TEST(RoadNetworkDisplay, TheCrossingBlocJoinsTheAsphaltOfBothRoads)
{
    LogCapture oLog;
    RoadBuilder_InitRandom();
    StageBuilder_SetDataPath("");
    GFHardDriveCache_fnSet(new GFHardDriveCache("cache", "config", 1u << 24), &GFHardDriveCache::s_fn_vDelete);
    ASSERT_TRUE(GFHardDriveCache_fnGet()->Initialize());
    GlTestWindow oWindow;
    ASSERT_TRUE(oWindow.m_fn_oOpen("RoadNetworkTest", s_iViewSide, s_iViewSide));
    Plat_CGlGpuDevice& roDevice = oWindow.m_fn_roGetDevice();
    {
        Render_CRenderer oRenderer(roDevice);
        oRenderer.SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});

        CrossingLibrary oLibrary;
        oLibrary.m_mapRoads[0] = fnRoadBloc("Nationale", 9.0f, false, s_oCrossingAsphalt);
        const auto spStage = fnLoadStageText(fnSectionsStageText());
        CRoad* poFirst = fnAddSectionRoad(*spStage, {{0, 0}, {200, 0}, {400, 0}}, 0);
        CRoad* poSecond = fnAddSectionRoad(*spStage, {{200, -200}, {200, 0}, {200, 200}}, 0);
        fnLinkIntersection(poFirst->fnGetNode(1), poSecond->fnGetNode(1));

        Scene_TPointer<Scene_CNode> spStageNode = new Scene_CNode();
        spStageNode->SetName("stage");
        Scene_TPointer<Scene_CNode> spGround = new Scene_CNode();
        spGround->SetName("whole_ground");
        spStageNode->AttachChild(spGround.get());
        auto* poColors = new Scene_CVertexColorProperty();
        poColors->m_eSource = Scene_CVertexColorProperty::eSourceEmissive;
        poColors->m_eLighting = Scene_CVertexColorProperty::eLightingEmissive;
        spStageNode->AttachProperty(poColors);
        RoadBorderObjContainer aoContainers[eRoadBorderKind_Count];
        RoadBorderData oData;
        RoadNetworkScene_SInputs oInputs;
        oInputs.m_poLibrary = &oLibrary;
        oInputs.m_poContainer = aoContainers;
        oInputs.m_poBorderData = &oData;
        World_SBuiltStage oBuilt;
        RoadNetworkScene::fnBuildScene(*spStage, oBuilt, spStageNode.get(), oInputs);
        spStageNode->Update();
        spStageNode->UpdateProperties();

        // Straight down on the crossing, 120 units across.
        const Scene_TPointer<Scene_CCamera> spCamera = fnTopCamera(200.0f, 0.0f, 60.0f);
        const std::vector<std::uint32_t> vecFrame =
            fnDrawSceneFrame(oRenderer, roDevice, *spStageNode, *spCamera, s_iViewSide, VZV_SCREENSHOT_DIR, "NationalesCrossing.tga");

        const auto fnPixel = [&](float _fX, float _fY) -> std::uint32_t {
            float fX = 0.0f, fY = 0.0f;
            EXPECT_TRUE(spCamera->WorldPtToScreenPt({_fX, _fY, 0.0f}, fX, fY));
            const int iX = std::clamp(static_cast<int>(fX * s_iViewSide), 0, s_iViewSide - 1);
            const int iY = std::clamp(static_cast<int>(fY * s_iViewSide), 0, s_iViewSide - 1);
            return vecFrame[static_cast<std::size_t>(iY * s_iViewSide + iX)] & 0xFFFFFFu;
        };
        // The crossing's bloc at its middle.
        for (const auto& [fX, fY] : {std::pair{200.0f, 0.0f}, std::pair{203.0f, 3.0f}, std::pair{197.0f, -3.0f}})
            EXPECT_TRUE(fnPixelNear(fnPixel(fX, fY), s_uiCrossing, 8)) << fX << " " << fY << std::hex << " " << fnPixel(fX, fY);
        // From the crossing's middle out along both roads, both ways: the bloc, then the asphalt,
        // with no gap between.
        for (float d = 0.0f; d < 58.0f; d += 1.0f)
            for (const auto& [fX, fY] : {std::pair{200.0f + d, 0.0f}, std::pair{200.0f - d, 0.0f}, std::pair{200.0f, d}, std::pair{200.0f, -d}})
            {
                const std::uint32_t uiPixel = fnPixel(fX, fY);
                EXPECT_TRUE(fnPixelNear(uiPixel, d < 19.0f ? s_uiCrossing : s_uiCrossingAsphalt, 8) || (d >= 19.0f && d <= 21.0f && uiPixel != 0u))
                    << fX << " " << fY << std::hex << " " << uiPixel;
            }
        for (const float d : {25.0f, 40.0f, 55.0f})
            for (const auto& [fX, fY] : {std::pair{200.0f + d, 0.0f}, std::pair{200.0f - d, 0.0f}, std::pair{200.0f, d}, std::pair{200.0f, -d}})
                EXPECT_TRUE(fnPixelNear(fnPixel(fX, fY), s_uiCrossingAsphalt, 8)) << fX << " " << fY << std::hex << " " << fnPixel(fX, fY);
        // The fields in the corners stay clear.
        for (const auto& [fX, fY] : {std::pair{230.0f, 30.0f}, std::pair{170.0f, 30.0f}, std::pair{230.0f, -30.0f}, std::pair{170.0f, -30.0f}})
            EXPECT_EQ(fnPixel(fX, fY), 0u) << fX << " " << fY;
    }
    GFHardDriveCache_fnDelete();
    RoadBuilder_fnDeleteRandom();
}
