// A curved Nationale section of 400 units with its road modules of test blocs, drawn for real on
// SDL's offscreen driver (Mesa's software renderer) and seen from straight above: the asphalt
// fills the road between its border pairs and stops short of 5 units beyond them. The frame is
// kept as a picture in the build folder.
#include "RoadsTestSupport.h"

#include "render/Renderer.h"
#include "scene/Camera.h"
#include "scene/VertexColorProperty.h"
#include "support/GlTestWindow.h"
#include "support/PixelNear.h"
#include "support/SceneFrame.h"
#include "world/roads/RoadBuilderScene.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr int s_iSide = 256;
// The test blocs' asphalt, and the same as an 0xRRGGBB pixel.
constexpr Scene_CColor s_oAsphalt{0.29f, 0.29f, 0.31f, 1.0f};
constexpr std::uint32_t s_uiAsphalt = 0x4a4a4f;

} // namespace

TEST(RoadDisplay, TheAsphaltFillsTheRoadBetweenItsBorderPairs)
{
    LogCapture oLog;
    GlTestWindow oWindow;
    ASSERT_TRUE(oWindow.m_fn_oOpen("RoadTest", s_iSide, s_iSide));
    Plat_CGlGpuDevice& roDevice = oWindow.m_fn_roGetDevice();
    {
        Render_CRenderer oRenderer(roDevice);
        oRenderer.SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});

        // A quarter circle of radius 255: about 400 units of road.
        TestBlocLibrary oLibrary;
        oLibrary.m_mapRoads[0] = fnRoadBloc("Nationale", 9.0f, false, s_oAsphalt);
        Scene_TPointer<RoadBuilder> spSection = fnSection(0, fnArc(255.0f, 90.0f, 9), fnProfile(400.0f));
        ASSERT_NEAR(spSection->m_fCentreLength, 400.0f, 10.0f);
        Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
        auto* poColors = new Scene_CVertexColorProperty();
        poColors->m_eSource = Scene_CVertexColorProperty::eSourceEmissive;
        poColors->m_eLighting = Scene_CVertexColorProperty::eLightingEmissive;
        spRoot->AttachProperty(poColors);
        Scene_TPointer<Scene_CNode> spRoad = new Scene_CNode();
        spRoot->AttachChild(spRoad.get());
        RoadBuilderScene::fnBuildModules(*spSection, spRoad.get(), nullptr, oLibrary, 0, false, false, 0);
        ASSERT_EQ(spRoad->GetChildCount(), 10);
        spRoot->Update();
        spRoot->UpdateProperties();

        // Straight down on the middle of the quarter circle, 300 units across.
        const Scene_TPointer<Scene_CCamera> spCamera = fnTopCamera(128.0f, 128.0f, 150.0f);

        const std::vector<std::uint32_t> vecFrame =
            fnDrawSceneFrame(oRenderer, roDevice, *spRoot, *spCamera, s_iSide, VZV_SCREENSHOT_DIR, "CurvedNationale.tga");

        // The pixel under a world point (bottom row first).
        const auto fnPixel = [&](const Scene_CPoint3& _roPoint) -> std::uint32_t {
            float fX = 0.0f, fY = 0.0f;
            EXPECT_TRUE(spCamera->WorldPtToScreenPt(_roPoint, fX, fY));
            const int iX = std::clamp(static_cast<int>(fX * s_iSide), 0, s_iSide - 1);
            const int iY = std::clamp(static_cast<int>(fY * s_iSide), 0, s_iSide - 1);
            return vecFrame[static_cast<std::size_t>(iY * s_iSide + iX)] & 0xFFFFFFu;
        };
        const std::vector<RoadBuilder_tdPair>& rvecPairs = spSection->m_vecAreas;
        ASSERT_EQ(rvecPairs.size(), 101u);
        int iInside = 0;
        int iOutside = 0;
        for (std::size_t i = 0; i + 1 < rvecPairs.size(); ++i)
        {
            const auto& [L0, R0] = rvecPairs[i];
            const auto& [L1, R1] = rvecPairs[i + 1];
            // Inside the quad of two pairs, a pixel's reach (about 1.2 units) from its sides.
            for (float s : {0.15f, 0.3f, 0.5f, 0.7f, 0.85f})
                for (float t : {0.2f, 0.5f, 0.8f})
                {
                    const Scene_CPoint3 oPoint = (L0 * (1.0f - s) + R0 * s) * (1.0f - t) + (L1 * (1.0f - s) + R1 * s) * t;
                    const std::uint32_t uiPixel = fnPixel(oPoint);
                    EXPECT_TRUE(fnPixelNear(uiPixel, s_uiAsphalt, 8)) << i << " " << s << " " << t << ": " << std::hex << uiPixel;
                    ++iInside;
                }
            // 5 units beyond either border.
            Scene_CPoint3 oAcross = L0 - R0;
            oAcross.Unitize();
            for (const Scene_CPoint3& roOutside : {L0 + oAcross * 5.0f, R0 - oAcross * 5.0f})
            {
                const std::uint32_t uiPixel = fnPixel(roOutside);
                EXPECT_FALSE(fnPixelNear(uiPixel, s_uiAsphalt, 8)) << i << ": " << std::hex << uiPixel;
                ++iOutside;
            }
        }
        EXPECT_EQ(iInside, 1500);
        EXPECT_EQ(iOutside, 200);
    }
}
