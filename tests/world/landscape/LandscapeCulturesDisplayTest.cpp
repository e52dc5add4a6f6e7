// A culture field drawn for real on SDL's offscreen driver: crops planted every ten plant steps
// across the hedged-field cells, seen from above, stand in rows with bare ground between them.
// The frame is kept as a picture in the build folder.
#include "LandscapeTestSupport.h"

#include "core/file/File.h"
#include "framework/grass/GrassScene.h"
#include "picture/TgaPicture.h"
#include "render/GFContext.h"
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "support/GlTestWindow.h"
#include "support/SceneFrame.h"
#include "world/testkit/ForestKit.h"

#include <gtest/gtest.h>

namespace {

constexpr int s_iCultureSide = 128;

TEST(LandscapeCulturesDisplay, ACultureFieldSeenFromAboveShowsItsRows)
{
    GlTestWindow oWindow;
    ASSERT_TRUE(oWindow.m_fn_oOpen("CultureTest", s_iCultureSide, s_iCultureSide));
    Plat_CGlGpuDevice& roDevice = oWindow.m_fn_roGetDevice();
    {
        Render_CRenderer oRenderer(roDevice);
        oRenderer.SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
        const std::string strData = fnUseWorkingFolderAsData();
        // A white atlas and a field grass whose only kind keeps the size the landscape gives it.
        std::vector<std::uint32_t> vecAtlas(64u * 64u, 0xFFFFFFFFu);
        Pic_CTGA oTga;
        ASSERT_EQ(oTga.m_fn_eSave("atlas.tga", C_File_eLocation_PLAIN, vecAtlas.data(), 64, 64, Pic_eSaveFormat_32), Pic_eResult_OK);
        const std::string strCultures =
            "<f><h nummap='1' numculture='1' numfieldtype='2' texture='atlas.tga' minwidth='1' maxwidth='1' minheight='1' maxheight='1'"
            " beginalphadistance='500' endalphadistance='600' alphatestvalue='0'/>"
            "<m mipmapping='0'><k name='crop' minwidth='0.5' maxwidth='0.5' minheight='1' maxheight='1' minwind='0' maxwind='0'"
            " UMin='0' UMax='64' VMin='0' VMax='64' chance='1'/></m>"
            "<c><c name='rows' iRowX='10' iRowY='1' nummap='1'><k name='crop'/></c></c>"
            "<t><t name='hedge' r='0' g='64' b='0'/><t name='field' r='200' g='180' b='40' numculture='1'><c name='rows'/></t></t></f>";
        fnWriteDataFile("cultures.xml", strCultures);

        Scene_TPointer<Scene_CNode> spRoot = WorldTestkit_fnMakeScene();
        WorldTestkit_SLandscapeShape oShape;
        oShape.m_usCells = 2;
        oShape.m_fMaxX = 40.0f;
        oShape.m_fMaxY = 40.0f;
        std::unique_ptr<CLandscape> poLandscape = WorldTestkit_fnMakeLandscape(oShape, spRoot.get());
        for (int iX = 0; iX <= 2; ++iX)
            for (int iY = 0; iY <= 2; ++iY)
                poLandscape->SetClimateOverride(iX, iY, CLIMAT_FIELD2);
        poLandscape->LoadFieldCulturesText(strCultures.c_str(), "cultures.xml");
        WorldTestkit_fnSetCultureMap(*poLandscape, WorldTestkit_fnMakeCultureMap(1, 1, [](int, int) { return 0xC8B428u; }));
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 2);
        GFContext::GetInstance().m_ucGrass = 1;
        ForestDesc::KitDesc oKit = WorldTestkit_fnMakeForestKit(1, 1000.0f);
        WorldTestkit_CForestModels oModels(1, 1);
        poLandscape->BeginForestPlacement(oKit, oModels);
        for (int iTry = 0; iTry < 10 && poLandscape->m_vecFieldGrassBlades.empty(); ++iTry)
            poLandscape->PlantFieldCultures({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
        poLandscape->EndForestPlacement();
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 0);
        GFContext::GetInstance().m_ucGrass = 0;
        // Two cells of 40 steps each way, a row every tenth step: 8 rows of 80 plants.
        ASSERT_EQ(poLandscape->m_vecFieldGrassBlades.size(), 8u * 80u);

        GrassScene oGrass(&oRenderer, spRoot.get(), 1);
        oGrass.LoadConfig("cultures.xml", "", poLandscape->m_vecFieldGrassBlades, 400.0f);
        oGrass.SetWindDirection(0.0f, 0.0f, 0.0f);
        // From above the field's near edge, looking down along the rows.
        Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
        Scene_CFrustum oFrustum;
        oFrustum.m_fLeft = oFrustum.m_fBottom = -0.6f;
        oFrustum.m_fRight = oFrustum.m_fTop = 0.6f;
        oFrustum.m_fNear = 1.0f;
        oFrustum.m_fFar = 1000.0f;
        spCamera->SetViewFrustum(oFrustum);
        spCamera->SetTranslate({20.0f, -6.0f, 30.0f});
        spCamera->Update();
        spCamera->LookAtWorldPoint({20.0f, 20.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
        spCamera->Update();
        oGrass.SetCamera(spCamera.get());
        oGrass.UpdateFromCamera();
        spRoot->Update(0.0f);
        spRoot->UpdateProperties();
        const std::vector<std::uint32_t> vecFrame =
            fnDrawSceneFrame(oRenderer, roDevice, *spRoot, *spCamera, s_iCultureSide, VZV_SCREENSHOT_DIR, "CultureRows.tga");
        ASSERT_EQ(vecFrame.size(), static_cast<std::size_t>(s_iCultureSide * s_iCultureSide));
        const auto fnSeen = [&](const Scene_CPoint3& _roPoint) {
            float fX = 0.0f;
            float fY = 0.0f;
            EXPECT_TRUE(spCamera->WorldPtToScreenPt(_roPoint, fX, fY));
            const int iX = std::clamp(static_cast<int>(fX * s_iCultureSide), 0, s_iCultureSide - 1);
            const int iY = std::clamp(static_cast<int>(fY * s_iCultureSide), 0, s_iCultureSide - 1);
            const std::uint32_t uiPixel = vecFrame[static_cast<std::size_t>(iY * s_iCultureSide + iX)];
            return std::max({uiPixel >> 16 & 0xFFu, uiPixel >> 8 & 0xFFu, uiPixel & 0xFFu});
        };
        // Blades every ten plant steps (5 units) down the field, bare ground half way between:
        // along each row most spots show a blade, between two rows none does.
        for (int iRow = 1; iRow < 7; ++iRow)
        {
            const float fX = 5.0f * static_cast<float>(iRow);
            int iLit = 0;
            int iSpots = 0;
            for (float fY = 12.0f; fY <= 36.0f; fY += 1.0f, ++iSpots)
            {
                iLit += fnSeen({fX, fY, 0.5f}) > 100u ? 1 : 0;
                EXPECT_LT(fnSeen({fX + 2.5f, fY, 0.02f}), 30u) << fX + 2.5f << "," << fY;
            }
            EXPECT_GE(iLit * 10, iSpots * 6) << fX;
        }
    }
    oWindow.m_fn_vClose();
}

} // namespace
