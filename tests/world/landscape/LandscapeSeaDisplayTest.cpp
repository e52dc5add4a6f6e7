// A basin flooded from one source, drawn for real on SDL's offscreen driver (Mesa's software
// renderer) through the program's shader library and seen from above: where the ground lies 25
// under the water the sea lets half of the floor through. The frame is kept as a picture in
// the build folder.
#include "LandscapeTestSupport.h"

#include "render/Renderer.h"
#include "scene/Camera.h"
#include "support/GlTestWindow.h"
#include "support/PixelNear.h"
#include "support/SceneFrame.h"
#include "world/scenery/ShaderLib.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

constexpr int s_iSide = 64;

// The floor's own colour, drawn as it is (emissive vertex colours).
constexpr float s_afFloor[3] = {200.0f / 255.0f, 160.0f / 255.0f, 100.0f / 255.0f};

// A quad over [0, 100]^2 at height _fZ, coloured by its vertices alone.
Scene_TPointer<Scene_CNode> fnFloor(float _fZ)
{
    return fnEmissiveQuad("Floor", {{{0.0f, 0.0f, _fZ}, {100.0f, 0.0f, _fZ}, {0.0f, 100.0f, _fZ}, {100.0f, 100.0f, _fZ}}},
                          {s_afFloor[0], s_afFloor[1], s_afFloor[2], 1.0f});
}

TEST(LandscapeSeaDisplay, DeepWaterShowsHalfTheFloorFromAbove)
{
    GlTestWindow oWindow;
    ASSERT_TRUE(oWindow.m_fn_oOpen("SeaTest", s_iSide, s_iSide));
    Plat_CGlGpuDevice& roDevice = oWindow.m_fn_roGetDevice();
    {
        Render_CRenderer oRenderer(roDevice);
        oRenderer.SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
        ASSERT_TRUE(TQ_ShaderLib_Init(std::string(VZV_GAME_DIR) + "/"));
        fnUseWorkingFolderAsData();

        Scene_TPointer<Scene_CNode> spRoot = WorldTestkit_fnMakeScene();
        std::unique_ptr<CLandscape> poLandscape = WorldTestkit_fnMakeLandscape(WorldTestkit_SLandscapeShape{}, spRoot.get());
        // A basin 25 under the water, its rim 5 above.
        WorldTestkit_fnSetHeights(*poLandscape, [](int _iX, int _iY) {
            return (_iX == 0 || _iY == 0 || _iX == 10 || _iY == 10) ? 5.0f : -25.0f;
        });
        LandscapeCellSet oCells;
        poLandscape->CollectQuads({50.0f, 50.0f, 0.0f}, oCells, UINT_MAX);
        Scene_TPointer<Scene_CNode> spSea = poLandscape->BuildSeaGeometry(oCells, 0.0f);
        ASSERT_TRUE(spSea);
        EXPECT_FLOAT_EQ(poLandscape->GetHeight(5, 5), -10.0f);
        spRoot->AttachChild(fnFloor(poLandscape->GetHeight(5, 5)).get());
        spRoot->AttachChild(spSea.get());

        // Straight down on the vertex (5, 5) at (50, 50) from 200 above.
        Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
        Scene_CFrustum oFrustum;
        oFrustum.m_fNear = 1.0f;
        oFrustum.m_fFar = 1000.0f;
        spCamera->SetViewFrustum(oFrustum);
        spCamera->SetTranslate({50.0f, 50.0f, 200.0f});
        spCamera->Update();
        spCamera->LookAtWorldPoint({50.0f, 50.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        spRoot->Update();
        spRoot->UpdateProperties();

        const std::vector<std::uint32_t> vecFrame =
            fnDrawSceneFrame(oRenderer, roDevice, *spRoot, *spCamera, s_iSide, VZV_SCREENSHOT_DIR, "SeaOverBasin.tga");

        // The sea is black at alpha 0.5 there: half of the floor comes through.
        std::uint32_t uiWanted = 0;
        for (int iChannel = 0; iChannel < 3; ++iChannel)
            uiWanted |= static_cast<std::uint32_t>(std::lround(s_afFloor[iChannel] * 255.0f * 0.5f)) << (16 - 8 * iChannel);
        for (int iX : {s_iSide / 2 - 1, s_iSide / 2})
            for (int iY : {s_iSide / 2 - 1, s_iSide / 2})
                EXPECT_TRUE(fnPixelNear(vecFrame[static_cast<std::size_t>(iY * s_iSide + iX)] & 0xFFFFFFu, uiWanted, 6))
                    << "at " << iX << ", " << iY;
        TQ_ShaderLib_Release();
        StageBuilder_Release();
    }
}

} // namespace
