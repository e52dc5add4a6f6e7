// A town part of 400 small shapes drawn for real on SDL's offscreen driver before and after the
// merge of its static shapes: the same picture, with far fewer draws. Both frames are kept as
// pictures in the build folder.
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "support/GlTestWindow.h"
#include "support/LogCapture.h"
#include "support/PixelNear.h"
#include "support/SceneFrame.h"
#include "world/scenery/StageOptimize.h"
#include "world/testkit/TownPart.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Side of the square window in pixels; the pixel limits at the end of the test are derived from
// it.
constexpr int s_iSide = 128;

} // namespace

TEST(MergeDisplay, ATownPartLooksTheSameMergedWithFewerDraws)
{
    LogCapture oLog;
    GlTestWindow oWindow;
    ASSERT_TRUE(oWindow.m_fn_oOpen("MergeTest", s_iSide, s_iSide));
    Plat_CGlGpuDevice& roDevice = oWindow.m_fn_roGetDevice();
    {
        // The renderer draws through the window's device, so this scope destroys it and the scene
        // before the window closes.
        Render_CRenderer oRenderer(roDevice);
        oRenderer.SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
        Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
        Scene_CFrustum oFrustum;
        oFrustum.m_fNear = 1.0f;
        oFrustum.m_fFar = 200.0f;
        spCamera->SetViewFrustum(oFrustum);
        spCamera->SetTranslate({0.0f, -10.0f, 45.0f});
        spCamera->Update();
        // The eye is about 46 from the origin, well within the near and far distances of 1 and
        // 200, and looks down steeply but not straight, so z still serves as the up direction.
        spCamera->LookAtWorldPoint({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
        Scene_TPointer<Scene_CNode> spPart = WorldTestkit_fnTownPart(400, 20);

        // Both frames go through the same steps, so the merge is the only difference between them.
        // The draw count is read right after its own frame.
        auto fnDraw = [&](const char* _szShot, std::vector<std::uint32_t>& _rvecFrame, int& _riDraws) {
            spPart->Update();
            spPart->UpdateProperties();
            _rvecFrame = fnDrawSceneFrame(oRenderer, roDevice, *spPart, *spCamera, s_iSide, VZV_SCREENSHOT_DIR, _szShot);
            _riDraws = oRenderer.GetStatistics().m_iDraws;
        };
        std::vector<std::uint32_t> vecBefore, vecAfter;
        int iDrawsBefore = 0;
        int iDrawsAfter = 0;
        fnDraw("TownPartBeforeMerge.tga", vecBefore, iDrawsBefore);
        StageBuilder_MergeStaticShapes(spPart.get(), false);
        // The merge works on the part itself and leaves one child in place of the 400 shapes.
        EXPECT_EQ(spPart->GetChildCount(), 1);
        fnDraw("TownPartAfterMerge.tga", vecAfter, iDrawsAfter);
        // Multiplying avoids an integer division: 400 draws before would allow at most 4 after.
        EXPECT_LE(iDrawsAfter * 100, iDrawsBefore);

        int iLit = 0;
        int iDiffering = 0;
        for (std::size_t i = 0; i < vecBefore.size(); ++i)
        {
            // The mask drops the top byte, so only the three colour bytes count. Two black frames
            // would agree perfectly, hence the demand for lit pixels.
            iLit += (vecBefore[i] & 0xFFFFFFu) != 0 ? 1 : 0;
            iDiffering += fnPixelNear(vecBefore[i] & 0xFFFFFFu, vecAfter[i] & 0xFFFFFFu, 2) ? 0 : 1;
        }
        EXPECT_GT(iLit, s_iSide * s_iSide / 3);
        // Of the 16384 pixels at most 16 may differ by more than the tolerance.
        EXPECT_LE(iDiffering * 1000, s_iSide * s_iSide) << iDiffering << " pixels differ";
    }
    oWindow.m_fn_vClose();
}
