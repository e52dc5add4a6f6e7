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

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace {

constexpr int s_iCultureSide = 128;

bool fnReadTextFile(const std::string& _strPath, std::string& _rstrText)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    std::ostringstream oText;
    oText << oFile.rdbuf();
    _rstrText = oText.str();
    return oFile.good() && !_rstrText.empty();
}

// A landscape of two hedged-field cells each way over a square of the side, its cultures read
// from the text.
std::unique_ptr<CLandscape> fnMakeHedgedField(Scene_CNode* _poRoot, float _fSide, const std::string& _strCultures, const std::string& _strName)
{
    WorldTestkit_SLandscapeShape oShape;
    oShape.m_usCells = 2;
    oShape.m_fMaxX = _fSide;
    oShape.m_fMaxY = _fSide;
    std::unique_ptr<CLandscape> poLandscape = WorldTestkit_fnMakeLandscape(oShape, _poRoot);
    for (int iX = 0; iX <= 2; ++iX)
        for (int iY = 0; iY <= 2; ++iY)
            poLandscape->SetClimateOverride(iX, iY, CLIMAT_FIELD2);
    poLandscape->LoadFieldCulturesText(_strCultures.c_str(), _strName);
    return poLandscape;
}

// Draws a field grass from a camera at _roEye looking at _roTarget (z up): the frame's pixels.
std::vector<std::uint32_t> fnDrawField(Render_CRenderer& _roRenderer, Plat_CGlGpuDevice& _roDevice, Scene_CNode& _roRoot, GrassScene& _roGrass,
                                       const Scene_CPoint3& _roEye, const Scene_CPoint3& _roTarget, int _iSide, const std::string& _strShot,
                                       Scene_TPointer<Scene_CCamera>& _rspCamera)
{
    _roGrass.SetWindDirection(0.0f, 0.0f, 0.0f);
    _rspCamera = new Scene_CCamera();
    Scene_CFrustum oFrustum;
    oFrustum.m_fLeft = oFrustum.m_fBottom = -0.6f;
    oFrustum.m_fRight = oFrustum.m_fTop = 0.6f;
    oFrustum.m_fNear = 1.0f;
    oFrustum.m_fFar = 1000.0f;
    _rspCamera->SetViewFrustum(oFrustum);
    _rspCamera->SetTranslate(_roEye);
    _rspCamera->Update();
    _rspCamera->LookAtWorldPoint(_roTarget, {0.0f, 0.0f, 1.0f});
    _rspCamera->Update();
    _roGrass.SetCamera(_rspCamera.get());
    _roGrass.UpdateFromCamera();
    _roRoot.Update(0.0f);
    _roRoot.UpdateProperties();
    return fnDrawSceneFrame(_roRenderer, _roDevice, _roRoot, *_rspCamera, _iSide, VZV_SCREENSHOT_DIR, _strShot);
}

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
        std::unique_ptr<CLandscape> poLandscape = fnMakeHedgedField(spRoot.get(), 40.0f, strCultures, "cultures.xml");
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
        // From above the field's near edge, looking down along the rows.
        Scene_TPointer<Scene_CCamera> spCamera;
        const std::vector<std::uint32_t> vecFrame = fnDrawField(oRenderer, roDevice, *spRoot, oGrass, {20.0f, -6.0f, 30.0f}, {20.0f, 20.0f, 0.0f},
                                                                s_iCultureSide, "CultureRows.tga", spCamera);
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

// The crops of the game's own cultures file, each in its own picture of the crop atlas: five
// strips of field, one a field type (cereals, maize, sunflowers, roots, fallow), seen from the
// side show five crops of distinct colours, each the colour of its plants.
TEST(LandscapeCulturesDisplay, TheCropsOfTheFieldTypesShowTheirOwnPictures)
{
    constexpr int s_iCropSide = 256;
    GlTestWindow oWindow;
    ASSERT_TRUE(oWindow.m_fn_oOpen("CropTest", s_iCropSide, s_iCropSide));
    Plat_CGlGpuDevice& roDevice = oWindow.m_fn_roGetDevice();
    {
        Render_CRenderer oRenderer(roDevice);
        oRenderer.SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
        fnUseWorkingFolderAsData();
        const std::string strGame = std::string(VZV_GAME_DIR) + "/";
        const std::string strCulturesFile = strGame + "TQ_Stages/textures/Default_Field2_FieldGrass.xml";
        std::string strCultures;
        ASSERT_TRUE(fnReadTextFile(strCulturesFile, strCultures));

        Scene_TPointer<Scene_CNode> spRoot = WorldTestkit_fnMakeScene();
        std::unique_ptr<CLandscape> poLandscape = fnMakeHedgedField(spRoot.get(), 50.0f, strCultures, strCulturesFile);
        // Strips 10 units wide across x (the map repeats every 150 units: 15 texels).
        const char* const aszTypes[] = {"cereals", "maize", "sunflowers", "roots", "fallow"};
        std::vector<std::uint32_t> vecColours;
        for (const char* szType : aszTypes)
            for (const LandscapeFieldType& roType : poLandscape->GetFieldTypes())
                if (roType.m_strName == szType)
                    vecColours.push_back(static_cast<std::uint32_t>(roType.m_fR) << 16 | static_cast<std::uint32_t>(roType.m_fG) << 8 |
                                         static_cast<std::uint32_t>(roType.m_fB));
        ASSERT_EQ(vecColours.size(), 5u);
        WorldTestkit_fnSetCultureMap(*poLandscape, WorldTestkit_fnMakeCultureMap(15, 1, [&](int _iX, int) {
            return _iX < 5 ? vecColours[static_cast<std::size_t>(_iX)] : 0x004000u;
        }));
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 2);
        GFContext::GetInstance().m_ucGrass = 1;
        ForestDesc::KitDesc oKit = WorldTestkit_fnMakeForestKit(1, 1000.0f);
        WorldTestkit_CForestModels oModels(1, 1);
        poLandscape->BeginForestPlacement(oKit, oModels);
        // Each call leaves some field types out: plant until every strip has its crop.
        const auto fnStripsPlanted = [&] {
            std::set<int> setStrips;
            for (const GrassLayer& roBlade : poLandscape->m_vecFieldGrassBlades)
                setStrips.insert(static_cast<int>(roBlade.m_afPosition[0] / 10.0f));
            return setStrips.size();
        };
        for (int iTry = 0; iTry < 20 && fnStripsPlanted() < 5u; ++iTry)
            poLandscape->PlantFieldCultures({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
        poLandscape->EndForestPlacement();
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 0);
        GFContext::GetInstance().m_ucGrass = 0;
        ASSERT_EQ(fnStripsPlanted(), 5u);

        GrassScene oGrass(&oRenderer, spRoot.get(), 1);
        oGrass.LoadConfig(strCulturesFile, strGame, poLandscape->m_vecFieldGrassBlades, 400.0f);
        // From above the field's near edge, looking down across it: the strips side by side.
        Scene_TPointer<Scene_CCamera> spCamera;
        const std::vector<std::uint32_t> vecFrame = fnDrawField(oRenderer, roDevice, *spRoot, oGrass, {25.0f, -18.0f, 44.0f}, {25.0f, 25.0f, 0.0f},
                                                                s_iCropSide, "CropPictures.tga", spCamera);
        ASSERT_EQ(vecFrame.size(), static_cast<std::size_t>(s_iCropSide * s_iCropSide));

        // The mean colour of the plants seen over the middle of each strip.
        struct SMean
        {
            double r = 0.0;
            double g = 0.0;
            double b = 0.0;
        };
        std::vector<SMean> vecMeans;
        for (int iStrip = 0; iStrip < 5; ++iStrip)
        {
            SMean oMean;
            int iLit = 0;
            int iSpots = 0;
            for (float fX = 10.0f * static_cast<float>(iStrip) + 3.0f; fX <= 10.0f * static_cast<float>(iStrip) + 7.0f; fX += 1.0f)
                for (float fY = 8.0f; fY <= 42.0f; fY += 2.0f, ++iSpots)
                {
                    // The plants seen over the spot, low or half a unit up (the low crops' leaves).
                    for (const float fZ : {0.15f, 0.4f})
                    {
                        float fSX = 0.0f;
                        float fSY = 0.0f;
                        ASSERT_TRUE(spCamera->WorldPtToScreenPt({fX, fY, fZ}, fSX, fSY));
                        const int iPX = std::clamp(static_cast<int>(fSX * s_iCropSide), 0, s_iCropSide - 1);
                        const int iPY = std::clamp(static_cast<int>(fSY * s_iCropSide), 0, s_iCropSide - 1);
                        const std::uint32_t uiPixel = vecFrame[static_cast<std::size_t>(iPY * s_iCropSide + iPX)];
                        const std::uint32_t uiR = uiPixel >> 16 & 0xFFu;
                        const std::uint32_t uiG = uiPixel >> 8 & 0xFFu;
                        const std::uint32_t uiB = uiPixel & 0xFFu;
                        if (std::max({uiR, uiG, uiB}) < 24u)
                            continue;
                        ++iLit;
                        oMean.r += uiR;
                        oMean.g += uiG;
                        oMean.b += uiB;
                        break;
                    }
                }
            ASSERT_GE(iLit * 3, iSpots) << aszTypes[iStrip];
            vecMeans.push_back({oMean.r / iLit, oMean.g / iLit, oMean.b / iLit});
        }
        // Every two strips differ plainly.
        for (std::size_t i = 0; i < vecMeans.size(); ++i)
            for (std::size_t j = i + 1; j < vecMeans.size(); ++j)
            {
                const double dR = vecMeans[i].r - vecMeans[j].r;
                const double dG = vecMeans[i].g - vecMeans[j].g;
                const double dB = vecMeans[i].b - vecMeans[j].b;
                EXPECT_GT(std::sqrt(dR * dR + dG * dG + dB * dB), 20.0)
                    << aszTypes[i] << " " << vecMeans[i].r << "," << vecMeans[i].g << "," << vecMeans[i].b << " / " << aszTypes[j] << " "
                    << vecMeans[j].r << "," << vecMeans[j].g << "," << vecMeans[j].b;
            }
        // Each in its plants' colours: golden cereals and yellow sunflowers (red and green well
        // above blue), green maize and roots, brown fallow (red over green over blue, dim).
        const SMean& roCereals = vecMeans[0];
        const SMean& roMaize = vecMeans[1];
        const SMean& roSunflowers = vecMeans[2];
        const SMean& roRoots = vecMeans[3];
        const SMean& roFallow = vecMeans[4];
        EXPECT_GT(roCereals.r, roCereals.b + 60.0);
        EXPECT_GT(roCereals.g, roCereals.b + 40.0);
        EXPECT_GT(roSunflowers.r, roSunflowers.b + 80.0);
        EXPECT_GT(roSunflowers.g, roSunflowers.b + 40.0);
        EXPECT_GT(roMaize.g, roMaize.r + 30.0);
        EXPECT_GT(roRoots.g, roRoots.r + 15.0);
        EXPECT_GT(roRoots.g, roRoots.b + 15.0);
        EXPECT_GT(roMaize.g, roMaize.b + 50.0);
        EXPECT_GT(roFallow.r, roFallow.g);
        EXPECT_GT(roFallow.g, roFallow.b);
        EXPECT_LT(roFallow.r, 170.0);
    }
    oWindow.m_fn_vClose();
}

} // namespace
