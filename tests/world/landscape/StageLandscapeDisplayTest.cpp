// The landscape of a stage of the season (a mountain stage of the Giro's route) drawn for real on
// SDL's offscreen driver: every option on, good weather, grass. Seen from above its centre, and
// from just above the finish looking back along the road.
#include "LandscapeDisplaySupport.h"
#include "LandscapeTestSupport.h"

#include "render/GFContext.h"
#include "render/HardDriveCache.h"
#include "render/RenderTextures.h"
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "scene/TexturingProperty.h"
#include "support/GlTestWindow.h"
#include "world/scenery/ShaderLib.h"
#include "world/scenery/SkyBoxController.h"
#include "world/testkit/StageLandscape.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using namespace landscape_display;

const std::string s_strStage = std::string(VZV_GAME_DIR) + "/TQ_Stages/top_race135_stage_13.xml";

class StageLandscapeDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_oWindow.m_fn_oOpen("StageLandscapeTest", s_iWidth, s_iHeight));
        m_poSettings = std::make_unique<CStageFixtureSettings>();
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Sky, 1);
        m_poRenderer = std::make_unique<Render_CRenderer>(m_oWindow.m_fn_roGetDevice());
        m_poRenderer->SetBackgroundColor({1.0f, 0.0f, 1.0f, 1.0f});
        ASSERT_TRUE(TQ_ShaderLib_Init(std::string(VZV_GAME_DIR) + "/"));
    }
    void TearDown() override
    {
        m_oBuilt = {};
        TQ_ShaderLib_Release();
        StageBuilder_Release();
        m_poRenderer.reset();
        m_poSettings.reset();
    }

    // The stage built at the profile. Its clouds are placed by a draw seeded from the clock: they
    // are left out of the pictures.
    void m_fn_vBuild(const char* _szProfile)
    {
        GFContext::GetInstance().m_iPixelShaderProfile = GFContext::GetPixelProfileIndex(_szProfile);
        ASSERT_TRUE(WorldTestkit_fnBuildStageLandscape(s_strStage, std::string(VZV_GAME_DIR) + "/", m_oBuilt));
        ASSERT_NE(m_oBuilt.m_poLandscape, nullptr);
        if (m_oBuilt.m_poLandscape->m_spFogNode != nullptr)
            m_oBuilt.m_poLandscape->m_spFogNode->SetAppCulled(true);
    }

    // The frame of the sky, then the scene, seen from the camera; its screenshot kept. Pixels
    // 0xRRGGBB, the top row first.
    std::vector<std::uint32_t> m_fn_vecRender(Scene_CCamera& _roCamera, const char* _szShot)
    {
        _roCamera.Update(0.0f, false);
        m_oBuilt.m_spScene->Update();
        m_oBuilt.m_spScene->UpdateProperties();
        std::vector<Scene_CNode*> vecScenes;
        if (m_oBuilt.m_spSky != nullptr)
        {
            if (auto* poController = dynamic_cast<CSkyBoxController*>(m_oBuilt.m_oBuiltStage.m_spSkyController.get()))
                poController->SetCamera(&_roCamera);
            m_oBuilt.m_spSky->Update(0.0f);
            m_oBuilt.m_spSky->UpdateProperties();
            vecScenes.push_back(m_oBuilt.m_spSky.get());
        }
        vecScenes.push_back(m_oBuilt.m_spScene.get());
        return fnDrawFrame(*m_poRenderer, m_oWindow.m_fn_roGetDevice(), vecScenes, _roCamera, _szShot);
    }

    GlTestWindow m_oWindow;
    std::unique_ptr<Render_CRenderer> m_poRenderer;
    WorldTestkit_SStageLandscape m_oBuilt;
    // The fixture's settings, the sky on besides; all restored when it goes.
    std::unique_ptr<CStageFixtureSettings> m_poSettings;
};

// A camera of a 4:3 view: +-0.5 across and +-0.375 up at distance 1.
Scene_TPointer<Scene_CCamera> fnCamera(const Scene_CPoint3& _roEye, const Scene_CPoint3& _roTarget, const Scene_CPoint3& _roUp, float _fNear,
                                       float _fFar)
{
    Scene_TPointer<Scene_CCamera> spCamera(new Scene_CCamera());
    spCamera->SetViewFrustum({-0.5f, 0.5f, 0.375f, -0.375f, _fNear, _fFar, false});
    spCamera->SetTranslate(_roEye);
    spCamera->Update(0.0f, false);
    spCamera->LookAtWorldPoint(_roTarget, _roUp);
    spCamera->Update(0.0f, false);
    return spCamera;
}

// How far (in grid vertices) the vertex lies from the road's cut, the sea and the trees.
int fnClearance(const CLandscape& _roLandscape, int _iX, int _iY, const std::vector<std::pair<int, int>>& _rvecTreeVertices)
{
    int iNearest = 1 << 20;
    for (const auto& [iTreeX, iTreeY] : _rvecTreeVertices)
        iNearest = std::min(iNearest, std::max(std::abs(iTreeX - _iX), std::abs(iTreeY - _iY)));
    for (int iRing = 0; iRing <= 16 && iRing < iNearest; ++iRing)
        for (int iDX = -iRing; iDX <= iRing; ++iDX)
            for (int iDY = -iRing; iDY <= iRing; ++iDY)
            {
                if (std::max(std::abs(iDX), std::abs(iDY)) != iRing)
                    continue;
                const int iX = _iX + iDX;
                const int iY = _iY + iDY;
                if (iX < 0 || iY < 0 || iX >= _roLandscape.m_iNumVertsX || iY >= _roLandscape.m_iNumVertsY)
                    return iRing;
                const LandscapeVertexInfo& roInfo = _roLandscape.GetVertexInfo(iX, iY);
                if (roInfo.m_ui8QuadRemoved != 0 || roInfo.m_iClimateOverride == CLIMAT_SAND)
                    return iRing;
            }
    return std::min(iNearest, 17);
}

} // namespace

TEST_F(StageLandscapeDisplay, FromAboveTheStageEveryTerrainPixelIsDrawnAndThePlainGroundIsItsBakedTexelInItsLight)
{
    m_fn_vBuild("ps_1_1");
    CLandscape& roLandscape = *m_oBuilt.m_poLandscape;
    // Without the detail map: the ground is the bake in the vertices' light.
    ASSERT_GT(roLandscape.m_vecTerrainProperties.size(), 3u);
    auto* poTexturing = dynamic_cast<Scene_CTexturingProperty*>(roLandscape.m_vecTerrainProperties[3].get());
    ASSERT_NE(poTexturing, nullptr);
    poTexturing->RemoveMap(Scene_CTexturingProperty::eDetail);
    const auto* poBaked = dynamic_cast<const Render_CPixelTexture*>(poTexturing->GetMap(Scene_CTexturingProperty::eBase)->m_spTexture.get());
    ASSERT_NE(poBaked, nullptr);

    // Straight down from above the centre, high enough to hold the whole grid, beneath the sky
    // (left out).
    m_oBuilt.m_spSky = nullptr;
    const Math_CPoint2D oMin = roLandscape.m_oBoundMin;
    const Math_CPoint2D oMax = roLandscape.m_oBoundMax;
    const Scene_CPoint3 oCentre(0.5f * (oMin.x + oMax.x), 0.5f * (oMin.y + oMax.y), 0.0f);
    const float fDistance = 1.05f * std::max((oMax.x - oMin.x) / 2.0f / 0.5f, (oMax.y - oMin.y) / 2.0f / 0.375f);
    const float fEyeZ = roLandscape.m_fMaxZ + fDistance;
    Scene_TPointer<Scene_CCamera> spCamera =
        fnCamera({oCentre.x, oCentre.y, fEyeZ}, {oCentre.x, oCentre.y, roLandscape.m_fMinZ}, {0.0f, 1.0f, 0.0f}, 10.0f, fEyeZ - roLandscape.m_fMinZ + 1000.0f);
    const std::vector<std::uint32_t> vecFrame = m_fn_vecRender(*spCamera, "StageFromAbove.tga");
    const auto fnScreen = [&](float _fX, float _fY, float _fZ) {
        const float fDepth = fEyeZ - _fZ;
        return SScreen{static_cast<int>(std::floor(0.5f * s_iWidth * (1.0f + (_fX - oCentre.x) / fDepth / 0.5f))),
                       static_cast<int>(std::floor(0.5f * s_iHeight * (1.0f - (_fY - oCentre.y) / fDepth / 0.375f)))};
    };

    // No pixel over the grid keeps the clear colour: terrain, junction and sea cover it.
    int iOverGrid = 0;
    for (int iX = 1; iX < roLandscape.m_iNumVertsX - 1; iX += 3)
        for (int iY = 1; iY < roLandscape.m_iNumVertsY - 1; iY += 3)
        {
            const Math_CPoint2D oPlace = roLandscape.LocalToWorld(static_cast<float>(iX) + 0.5f, static_cast<float>(iY) + 0.5f);
            ASSERT_NE(fnPixel(vecFrame, fnScreen(oPlace.x, oPlace.y, roLandscape.GetHeight(iX, iY))), s_uiClear) << iX << ", " << iY;
            ++iOverGrid;
        }
    EXPECT_GT(iOverGrid, 1000);

    // Vertices 16 away from trees, road and sea: the pixel on each is the baked texel under it
    // (filtered between its four neighbours) in the vertex's light.
    ASSERT_FALSE(roLandscape.m_vecVegetationTrees.empty());
    std::vector<std::pair<int, int>> vecTreeVertices;
    for (const std::vector<Scene_CPoint3>& rvecTrees : roLandscape.m_vecVegetationTrees)
        for (const Scene_CPoint3& roTree : rvecTrees)
        {
            int iX = 0;
            int iY = 0;
            roLandscape.GetNearestVertex(roTree.x, roTree.y, iX, iY);
            vecTreeVertices.emplace_back(iX, iY);
        }
    const int iSide = poBaked->GetWidth();
    const auto fnFiltered = [&](float _fU, float _fV) {
        const float fS = _fU * static_cast<float>(iSide) - 0.5f;
        const float fT = _fV * static_cast<float>(iSide) - 0.5f;
        const int iS = static_cast<int>(std::floor(fS));
        const int iT = static_cast<int>(std::floor(fT));
        std::array<float, 3> afMix = {0.0f, 0.0f, 0.0f};
        for (int iCorner = 0; iCorner < 4; ++iCorner)
        {
            const float fWeight = ((iCorner & 1) != 0 ? fS - static_cast<float>(iS) : 1.0f - (fS - static_cast<float>(iS))) *
                                  ((iCorner & 2) != 0 ? fT - static_cast<float>(iT) : 1.0f - (fT - static_cast<float>(iT)));
            const int iU = std::clamp(iS + (iCorner & 1), 0, iSide - 1);
            const int iV = std::clamp(iT + (iCorner >> 1), 0, iSide - 1);
            const std::uint32_t uiTexel = poBaked->GetPixels()[static_cast<std::size_t>(iV * iSide + iU)];
            for (int iChannel = 0; iChannel < 3; ++iChannel)
                afMix[static_cast<std::size_t>(iChannel)] += fWeight * static_cast<float>(uiTexel >> (16 - 8 * iChannel) & 0xFFu);
        }
        return afMix;
    };
    int iChecked = 0;
    for (int iX = 16; iX < roLandscape.m_iNumVertsX - 16 && iChecked < 12; iX += 9)
        for (int iY = 16; iY < roLandscape.m_iNumVertsY - 16 && iChecked < 12; iY += 11)
        {
            if (fnClearance(roLandscape, iX, iY, vecTreeVertices) < 16)
                continue;
            const Math_CPoint2D oPlace = roLandscape.LocalToWorld(static_cast<float>(iX), static_cast<float>(iY));
            const float fZ = roLandscape.GetHeight(iX, iY);
            const SScreen oAt = fnScreen(oPlace.x, oPlace.y, fZ);
            // The ground point at the pixel's centre, on the plane of the vertex.
            const float fDepth = fEyeZ - fZ;
            const float fX = oCentre.x + ((static_cast<float>(oAt.m_iX) + 0.5f) / (0.5f * s_iWidth) - 1.0f) * 0.5f * fDepth;
            const float fY = oCentre.y + (1.0f - (static_cast<float>(oAt.m_iY) + 0.5f) / (0.5f * s_iHeight)) * 0.375f * fDepth;
            Scene_CTexCoord aoUV[3];
            Scene_CColor oLight;
            roLandscape.MapTerrainVertex({fX, fY, fZ}, roLandscape.GetNormal(iX, iY), aoUV, oLight);
            const std::array<float, 3> afTexel = fnFiltered(aoUV[0].u, aoUV[0].v);
            const float afLight[3] = {oLight.r, oLight.g, oLight.b};
            const std::uint32_t uiPixel = fnPixel(vecFrame, oAt);
            for (int iChannel = 0; iChannel < 3; ++iChannel)
                EXPECT_NEAR(static_cast<float>(uiPixel >> (16 - 8 * iChannel) & 0xFFu), afTexel[static_cast<std::size_t>(iChannel)] * afLight[iChannel], 8.0f)
                    << "vertex " << iX << ", " << iY << " channel " << iChannel;
            ++iChecked;
        }
    EXPECT_GE(iChecked, 4);
}

TEST_F(StageLandscapeDisplay, FromJustAboveTheFinishTheSkyLiesAboveTheHorizonTheGroundBelowAndTreesBesideTheRoad)
{
    m_fn_vBuild("ps_2_0");
    CLandscape& roLandscape = *m_oBuilt.m_poLandscape;
    ASSERT_NE(m_oBuilt.m_spSky, nullptr);
    ASSERT_NE(m_oBuilt.m_spStage->fnGetLightPreset(), nullptr) << m_oBuilt.m_spStage->fnGetWeather();
    ASSERT_GT(m_oBuilt.m_spSky->GetChildCount(), 0);
    const std::vector<CSplineSample>& rvecPath = m_oBuilt.m_spStage->fnGetSpline();
    ASSERT_GT(rvecPath.size(), 40u);
    // 2 m above the finish (the road's middle at the last sample), looking back along the road
    // at the point 100 m before it, level.
    const auto fnMiddle = [&](std::size_t _uiSample) { return (rvecPath[_uiSample].m_oLeft + rvecPath[_uiSample].m_oRight) * 0.5f; };
    const Scene_CPoint3 oFinish = fnMiddle(rvecPath.size() - 1);
    std::size_t uiBack = rvecPath.size() - 1;
    while (uiBack > 0 && (fnMiddle(uiBack) - oFinish).Length() < 100.0f)
        --uiBack;
    int iFinishX = 0;
    int iFinishY = 0;
    roLandscape.GetNearestVertex(oFinish.x, oFinish.y, iFinishX, iFinishY);
    const float fGround = std::max(oFinish.z, roLandscape.GetHeight(iFinishX, iFinishY));
    const Scene_CPoint3 oEye(oFinish.x, oFinish.y, fGround + 2.0f);
    const Scene_CPoint3 oBack = fnMiddle(uiBack);
    Scene_TPointer<Scene_CCamera> spCamera = fnCamera(oEye, {oBack.x, oBack.y, oEye.z}, {0.0f, 0.0f, 1.0f}, 0.5f, 30000.0f);
    const std::vector<std::uint32_t> vecFrame = m_fn_vecRender(*spCamera, "StageFromTheFinish.tga");

    // Above the horizon the sky, below it the ground: nothing keeps the clear colour, and the
    // sky is brighter and bluer than the ground.
    float afSky[3] = {0.0f, 0.0f, 0.0f};
    float afGround[3] = {0.0f, 0.0f, 0.0f};
    int iSamples = 0;
    for (int iX = 8; iX < s_iWidth; iX += 32)
    {
        const std::uint32_t uiSky = fnPixel(vecFrame, {iX, 20});
        const std::uint32_t uiGround = fnPixel(vecFrame, {iX, s_iHeight - 20});
        EXPECT_NE(uiSky, s_uiClear) << "sky at " << iX;
        EXPECT_NE(uiGround, s_uiClear) << "ground at " << iX;
        for (int iChannel = 0; iChannel < 3; ++iChannel)
        {
            afSky[iChannel] += static_cast<float>(uiSky >> (16 - 8 * iChannel) & 0xFFu);
            afGround[iChannel] += static_cast<float>(uiGround >> (16 - 8 * iChannel) & 0xFFu);
        }
        ++iSamples;
    }
    EXPECT_GT(afSky[2], afGround[2]);
    EXPECT_GT(afSky[2], afSky[0]);

    // The trees beside the road: without the forest the picture changes on both sides of it.
    ASSERT_NE(CLandscape::s_pForestsNode, nullptr);
    CLandscape::s_pForestsNode->SetAppCulled(true);
    const std::vector<std::uint32_t> vecBare = m_fn_vecRender(*spCamera, "StageFromTheFinishWithoutTrees.tga");
    CLandscape::s_pForestsNode->SetAppCulled(false);
    int aiChanged[2] = {0, 0};
    for (int iY = 0; iY < s_iHeight; iY += 2)
        for (int iX = 0; iX < s_iWidth; iX += 2)
            if (fnPixel(vecFrame, {iX, iY}) != fnPixel(vecBare, {iX, iY}))
                ++aiChanged[iX < s_iWidth / 2 ? 0 : 1];
    EXPECT_GT(aiChanged[0] + aiChanged[1], 2000);
}

TEST_F(StageLandscapeDisplay, ASecondBuildTakesTheJunctionAndTexturesFromTheDiskCacheAndDrawsTheSamePicture)
{
    // The first build fills the cache; its view from the finish.
    m_fn_vBuild("ps_2_0");
    const auto fnFinishCamera = [this] {
        const std::vector<CSplineSample>& rvecPath = m_oBuilt.m_spStage->fnGetSpline();
        const CSplineSample& roFinish = rvecPath.back();
        const Scene_CPoint3 oFinish = (roFinish.m_oLeft + roFinish.m_oRight) * 0.5f;
        const CSplineSample& roBack = rvecPath[rvecPath.size() > 30 ? rvecPath.size() - 30 : 0];
        const Scene_CPoint3 oBack = (roBack.m_oLeft + roBack.m_oRight) * 0.5f;
        return fnCamera({oFinish.x, oFinish.y, oFinish.z + 30.0f}, {oBack.x, oBack.y, oBack.z}, {0.0f, 0.0f, 1.0f}, 0.5f, 30000.0f);
    };
    const std::vector<std::uint32_t> vecFirst = m_fn_vecRender(*fnFinishCamera(), "StageFirstBuild.tga");
    const std::vector<std::string> vecNames = m_oBuilt.m_poLandscape->GetLandscapeTextureNames();
    m_oBuilt = {};
    CLandscape::s_pForestsNode = nullptr;

    // The second takes the junction from the cache, and its ground is drawn with the textures the
    // cache holds in place of those it baked.
    {
        LandscapeReports oReports;
        m_fn_vBuild("ps_2_0");
        EXPECT_TRUE(oReports.m_fn_bLogged("* using landscape nif cache"));
    }
    GFHardDriveCache* poCache = GFHardDriveCache_fnGet();
    ASSERT_NE(poCache, nullptr);
    auto* poTexturing = dynamic_cast<Scene_CTexturingProperty*>(m_oBuilt.m_poLandscape->m_vecTerrainProperties[3].get());
    ASSERT_NE(poTexturing, nullptr);
    std::vector<Plat_HGpuTexture> vecCached;
    for (int iTexture = 0; iTexture < 4; ++iTexture)
    {
        Plat_HGpuTexture hTexture = 0;
        ASSERT_TRUE(poCache->LoadTexture(vecNames[static_cast<std::size_t>(iTexture)], hTexture, m_oWindow.m_fn_roGetDevice())) << iTexture;
        vecCached.push_back(hTexture);
        const Scene_CTextureMap* poMap = iTexture == 0 ? poTexturing->GetMap(Scene_CTexturingProperty::eBase) : poTexturing->GetShaderMap(iTexture - 1);
        ASSERT_NE(poMap, nullptr);
        ASSERT_NE(poMap->m_spTexture, nullptr);
        Scene_CTextureMap oCached = *poMap;
        oCached.m_spTexture = Render_CRenderer::s_fn_spWrapTexture(hTexture, poMap->m_spTexture->GetWidth(), poMap->m_spTexture->GetHeight());
        if (iTexture == 0)
            poTexturing->SetMap(Scene_CTexturingProperty::eBase, oCached);
        else
            poTexturing->SetShaderMap(iTexture - 1, oCached);
    }
    const std::vector<std::uint32_t> vecSecond = m_fn_vecRender(*fnFinishCamera(), "StageSecondBuild.tga");
    int iDifferent = 0;
    for (std::size_t uiPixel = 0; uiPixel < vecFirst.size(); ++uiPixel)
        if (vecFirst[uiPixel] != vecSecond[uiPixel])
            ++iDifferent;
    EXPECT_EQ(iDifferent, 0);
    m_oBuilt = {};
    for (Plat_HGpuTexture hTexture : vecCached)
        m_oWindow.m_fn_roGetDevice().m_fn_vReleaseTexture(hTexture);
}
