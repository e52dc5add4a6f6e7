// A beech of the game drawn for real on SDL's offscreen driver (Mesa's software renderer) with the
// shader library's tree programs: once as its model (trunk, branches, leaf cards turned by the
// leaf table) and once, from the same place, as its billboards. Both cover about the same pixels,
// the trunk in the bark's colour and the crown in the leaves'. The frames are kept as pictures in
// the build folder.
#include "SceneryTestSupport.h"

#include "render/Renderer.h"
#include "scene/Camera.h"
#include "support/GlTestWindow.h"
#include "support/PixelNear.h"
#include "world/scenery/ShaderLib.h"
#include "world/scenery/TreeWrapper.h"
#include "world/treekit/TreeKit.h"

#include "scene/SourceTexture.h"
#include "support/SceneFrame.h"

#include <gtest/gtest.h>

namespace {

constexpr int s_iTreeFrameSide = 128;
// data/scenery/trees/Beech.tree.
constexpr std::uint32_t s_uiBark = 0x807c74;
constexpr std::uint32_t s_uiLeaf = 0x426e2c;

Scene_CTexturingProperty* fnTexture(const std::string& _strFile)
{
    auto* poTexturing = new Scene_CTexturingProperty();
    Scene_CTextureMap oMap;
    oMap.m_spTexture = new Scene_CSourceTexture(_strFile);
    oMap.m_eFilter = Scene_CTextureMap::eBilinear;
    poTexturing->SetMap(Scene_CTexturingProperty::eBase, oMap);
    return poTexturing;
}

struct SFrame
{
    std::vector<std::uint32_t> m_vecPixels;
    int m_iCovered = 0;
    // The covered pixels' bounds; the frame read back has its rows from the bottom.
    int m_iLeft = s_iTreeFrameSide;
    int m_iRight = -1;
    int m_iLow = s_iTreeFrameSide;
    int m_iHigh = -1;

    std::uint32_t m_fn_uiAt(int _iX, int _iY) const { return m_vecPixels[static_cast<std::size_t>(_iY * s_iTreeFrameSide + _iX)] & 0xFFFFFFu; }
};

TEST(TreeDisplay, ABeechDrawnAsItsModelAndAsItsBillboardsCoversTheSamePixelsInItsColours)
{
    GlTestWindow oWindow;
    ASSERT_TRUE(oWindow.m_fn_oOpen("TreeTest", s_iTreeFrameSide, s_iTreeFrameSide));
    Plat_CGlGpuDevice& roDevice = oWindow.m_fn_roGetDevice();
    {
        Render_CRenderer oRenderer(roDevice);
        oRenderer.SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
        TreeKit_CTree::ResetShared();
        SceneryReports oReports;
        ASSERT_TRUE(TQ_ShaderLib_Init(std::string(VZV_GAME_DIR) + "/"));

        // Lit by the kit into white vertex colours (no light), leaves turned by the program.
        const std::string strFolder = std::string(VZV_GAME_DIR) + "/Blocs/Trees/Beech/";
        TreeWrapper oSettings;
        oSettings.m_bNormals = false;
        oSettings.m_bShaderLeaves = true;
        TreeWrapper oTree;
        ASSERT_TRUE(oTree.LoadTree(strFolder + "Beech.spt", oSettings, Scene_CColor(), 1));
        EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
        EXPECT_EQ(oTree.GetBranchGeometries()[0]->GetShaderName(), "TreeBranch");
        EXPECT_EQ(oTree.GetLeafGeometries()[0]->GetShaderName(), "TreeLeaf");
        EXPECT_EQ(oTree.GetBillboardGeometries()[1]->GetShaderName(), "TreeBranch");

        Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
        oTree.GetBranchNode()->AttachProperty(fnTexture(strFolder + "BeechBark.dds"));
        oTree.GetLeafNode()->AttachProperty(fnTexture(strFolder + "BeechCompositeMap.dds"));
        oTree.GetBillboardNode()->AttachProperty(fnTexture(strFolder + "BeechBillboard.dds"));
        for (const Scene_TPointer<Scene_CNode>& rspNode : {oTree.GetBranchNode(), oTree.GetLeafNode(), oTree.GetFrondNode(), oTree.GetBillboardNode()})
            spRoot->AttachChild(rspNode.get());

        // From far along +y, looking along -y at the tree's middle, a narrow view: the tree
        // fills most of the frame, seen almost without perspective.
        const Scene_CPoint3 oSize = oTree.GetBoundingBoxSize();
        const float fMiddle = oTree.GetBoundingBoxCenter().z;
        const float fDistance = 400.0f;
        const float fHalfView = 0.6f * std::max(oSize.z, std::max(oSize.x, oSize.y)) / fDistance;
        Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
        Scene_CFrustum oFrustum;
        oFrustum.m_fLeft = -fHalfView;
        oFrustum.m_fRight = fHalfView;
        oFrustum.m_fTop = fHalfView;
        oFrustum.m_fBottom = -fHalfView;
        oFrustum.m_fNear = 100.0f;
        oFrustum.m_fFar = 1000.0f;
        spCamera->SetViewFrustum(oFrustum);
        spCamera->SetTranslate({0.0f, fDistance, fMiddle});
        spCamera->Update();
        spCamera->LookAtWorldPoint({0.0f, 0.0f, fMiddle}, {0.0f, 0.0f, 1.0f});
        spCamera->Update();
        TreeKit_CTree::SetCamera(Basic_CVector(0.0f, fDistance, fMiddle), Basic_CVector(0.0f, -1.0f, 0.0f));
        oTree.GetKit()->ComputeWindEffects(false, true, false);
        oTree.SetTransform(Scene_CMatrix3(), {0.0f, 0.0f, 0.0f}, 1.0f);

        const auto fnDraw = [&](float _fLod, const char* _szShot, SFrame& _roFrame) {
            oTree.GetKit()->SetLodLevel(_fLod);
            oTree.UpdateLeafLod();
            oTree.UpdateBranchLod();
            oTree.UpdateFrondLod();
            oTree.UpdateBillboards();
            spRoot->Update();
            spRoot->UpdateProperties();
            _roFrame.m_vecPixels =
                fnDrawSceneFrame(oRenderer, roDevice, *spRoot, *spCamera, s_iTreeFrameSide, VZV_SCREENSHOT_DIR, _szShot);
            for (int iY = 0; iY < s_iTreeFrameSide; ++iY)
                for (int iX = 0; iX < s_iTreeFrameSide; ++iX)
                    if (_roFrame.m_fn_uiAt(iX, iY) != 0)
                    {
                        ++_roFrame.m_iCovered;
                        _roFrame.m_iLeft = std::min(_roFrame.m_iLeft, iX);
                        _roFrame.m_iRight = std::max(_roFrame.m_iRight, iX);
                        _roFrame.m_iLow = std::min(_roFrame.m_iLow, iY);
                        _roFrame.m_iHigh = std::max(_roFrame.m_iHigh, iY);
                    }
        };
        SFrame oModel;
        fnDraw(1.0f, "BeechModel.tga", oModel);
        SFrame oBillboards;
        fnDraw(0.0f, "BeechBillboards.tga", oBillboards);
        EXPECT_TRUE(oTree.GetBillboardNode()->GetAppCulled() == false);
        EXPECT_TRUE(oTree.GetLeafGeometries()[0]->GetAppCulled());

        ASSERT_GT(oModel.m_iCovered, s_iTreeFrameSide * s_iTreeFrameSide / 10);
        EXPECT_NEAR(oBillboards.m_iCovered, oModel.m_iCovered, 0.15 * oModel.m_iCovered);
        for (const SFrame* poFrame : {&oModel, &oBillboards})
        {
            const char* szWhich = poFrame == &oModel ? "model" : "billboards";
            // The trunk: the middle of what is covered just above the foot.
            const int iFoot = poFrame->m_iLow + 1;
            int iFirst = -1;
            int iLast = -1;
            for (int iX = 0; iX < s_iTreeFrameSide; ++iX)
                if (poFrame->m_fn_uiAt(iX, iFoot) != 0)
                {
                    iFirst = iFirst < 0 ? iX : iFirst;
                    iLast = iX;
                }
            ASSERT_GE(iFirst, 0) << szWhich;
            EXPECT_LE(iLast - iFirst, 4) << szWhich << ": the trunk is a few pixels wide";
            const std::uint32_t uiTrunk = poFrame->m_fn_uiAt((iFirst + iLast) / 2, iFoot);
            EXPECT_TRUE(fnPixelNear(uiTrunk, s_uiBark, 12)) << szWhich;
            // The crown: most covered pixels of the upper half are leaves.
            int iCrown = 0;
            int iLeaves = 0;
            for (int iY = (poFrame->m_iLow + poFrame->m_iHigh) / 2; iY <= poFrame->m_iHigh; ++iY)
                for (int iX = poFrame->m_iLeft; iX <= poFrame->m_iRight; ++iX)
                    if (const std::uint32_t uiPixel = poFrame->m_fn_uiAt(iX, iY); uiPixel != 0)
                    {
                        ++iCrown;
                        iLeaves += fnPixelNear(uiPixel, s_uiLeaf, 12) ? 1 : 0;
                    }
            EXPECT_GT(iLeaves, iCrown * 3 / 4) << szWhich << ": " << iLeaves << " of " << iCrown;
        }

        // A composite map that is not there leaves the leaves' property without image: the cards
        // are drawn untextured, nothing fails.
        oTree.GetLeafNode()->AttachProperty(fnTexture(strFolder + "NoSuchCompositeMap.dds"));
        SFrame oUntextured;
        fnDraw(1.0f, "BeechWithoutLeafPicture.tga", oUntextured);
        EXPECT_GT(oUntextured.m_iCovered, oModel.m_iCovered / 2);
        TQ_ShaderLib_Release();
        TreeKit_CTree::ResetShared();
    }
}

} // namespace
