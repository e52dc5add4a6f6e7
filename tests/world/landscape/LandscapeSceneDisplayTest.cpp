// The terrain of a landscape drawn for real on SDL's offscreen driver (Mesa's software renderer)
// with its own program, seen from its camera "TopView": a flat meadow in the west, a rock face
// rising in the east, the game's own climate textures baked into its ground.
#include "LandscapeDisplaySupport.h"
#include "LandscapeTestSupport.h"

#include "render/GFContext.h"
#include "render/RenderTextures.h"
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/TexturingProperty.h"
#include "picture/DxtCodec.h"
#include "support/GlTestWindow.h"
#include "support/PixelNear.h"
#include "world/scenery/ShaderLib.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

namespace {

using namespace landscape_display;

// The camera "TopView" stands 1000 above the highest ground.
constexpr float s_fMaxZ = 300.0f;
constexpr float s_fCameraZ = s_fMaxZ + 1000.0f;
// The rock face rises east of this grid column, 12 m for each 10 m cell.
constexpr int s_iFaceColumn = 40;

// Where a ground point lands in the straight-down view of "TopView" (sides +-0.5 at distance 1,
// north up, east right).
SScreen fnScreen(float _fX, float _fY, float _fZ)
{
    const float fDistance = s_fCameraZ - _fZ;
    return {static_cast<int>(std::lround(0.5f * s_iWidth * (1.0f + _fX / fDistance / 0.5f))),
            static_cast<int>(std::lround(0.5f * s_iHeight * (1.0f - _fY / fDistance / 0.5f)))};
}

float fnHeight(int _iColumn)
{
    return _iColumn > s_iFaceColumn ? 12.0f * static_cast<float>(_iColumn - s_iFaceColumn) : 0.0f;
}

class LandscapeSceneDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_oWindow.m_fn_oOpen("LandscapeTest", s_iWidth, s_iHeight));
        m_iProfile = GFContext::GetInstance().m_iPixelShaderProfile;
        m_poRenderer = std::make_unique<Render_CRenderer>(m_oWindow.m_fn_roGetDevice());
        m_poRenderer->SetBackgroundColor({1.0f, 0.0f, 1.0f, 1.0f});
        ASSERT_TRUE(TQ_ShaderLib_Init(std::string(VZV_GAME_DIR) + "/"));
        // The scratch folder as data, with the game's climate textures (and no detail map).
        fnUseWorkingFolderAsData();
        const std::filesystem::path oGameTextures = std::filesystem::path(VZV_GAME_DIR) / "TQ_Stages" / "textures";
        const std::filesystem::path oOwnTextures = std::filesystem::current_path() / "TQ_Stages" / "textures";
        std::filesystem::create_directories(oOwnTextures);
        for (const std::filesystem::directory_entry& roEntry : std::filesystem::directory_iterator(oGameTextures))
            if (roEntry.is_regular_file())
                std::filesystem::copy_file(roEntry.path(), oOwnTextures / roEntry.path().filename(),
                                           std::filesystem::copy_options::overwrite_existing);
        StageBuilder_SetCurrentStageFile("TQ_Stages/Stage_A.cds");
    }
    void TearDown() override
    {
        TQ_ShaderLib_Release();
        StageBuilder_Release();
        StageBuilder_SetCurrentStageFile("");
        m_poRenderer.reset();
        GFContext::GetInstance().m_iPixelShaderProfile = m_iProfile;
    }

    // 64 cells of 10 m around the origin under the sun: the meadow, then the face; the trees
    // given stand in the bake's forest shade.
    std::unique_ptr<CLandscape> m_fn_poBuild(Scene_CNode& _roRoot, const Scene_CPoint3& _roSunDirection = {0.0f, 0.0f, -1.0f},
                                             const std::vector<Scene_CPoint3>& _rvecTrees = {})
    {
        Scene_TPointer<Scene_CLight> spSun(new Scene_CLight());
        spSun->SetName("Sun");
        spSun->SetColor({0.9f, 0.8f, 0.7f});
        spSun->SetDirection(_roSunDirection);
        _roRoot.AttachChild(spSun.get());
        Scene_TPointer<Scene_CNode> spGround(new Scene_CNode());
        spGround->SetName("whole_ground");
        _roRoot.AttachChild(spGround.get());
        WorldTestkit_SLandscapeShape oShape;
        oShape.m_usCells = 64;
        oShape.m_fMinX = oShape.m_fMinY = -320.0f;
        oShape.m_fMaxX = oShape.m_fMaxY = 320.0f;
        oShape.m_fMaxZ = s_fMaxZ;
        std::unique_ptr<CLandscape> poLandscape = WorldTestkit_fnMakeLandscape(oShape, &_roRoot);
        WorldTestkit_fnSetHeights(*poLandscape, [](int _iX, int) { return fnHeight(_iX); });
        if (!_rvecTrees.empty())
            poLandscape->m_vecStaticTrees = {_rvecTrees};
        poLandscape->ComputeCellNormals();
        poLandscape->BuildScene();
        return poLandscape;
    }

    // The frame seen from "TopView", its screenshot kept under the name given.
    std::vector<std::uint32_t> m_fn_vecRender(Scene_CNode& _roRoot, const char* _szShot)
    {
        std::vector<std::uint32_t> vecFrame(static_cast<std::size_t>(s_iWidth * s_iHeight), 0);
        auto* poCamera = dynamic_cast<Scene_CCamera*>(_roRoot.GetObjectByName("TopView"));
        EXPECT_NE(poCamera, nullptr);
        if (poCamera == nullptr)
            return vecFrame;
        _roRoot.Update();
        _roRoot.UpdateProperties();
        return fnDrawFrame(*m_poRenderer, m_oWindow.m_fn_roGetDevice(), {&_roRoot}, *poCamera, _szShot);
    }

    GlTestWindow m_oWindow;
    std::unique_ptr<Render_CRenderer> m_poRenderer;
    int m_iProfile = 0;
};

// The mean red, green and blue of the pixels over a ground rectangle, and how many distinct
// colours it holds.
struct SRegion
{
    float m_afMean[3] = {0.0f, 0.0f, 0.0f};
    std::size_t m_uiColours = 0;
};

SRegion fnRegion(const std::vector<std::uint32_t>& _rvecFrame, float _fX0, float _fX1, float _fY0, float _fY1)
{
    SRegion oRegion;
    std::set<std::uint32_t> setColours;
    int iCount = 0;
    for (float fX = _fX0; fX <= _fX1; fX += 4.0f)
        for (float fY = _fY0; fY <= _fY1; fY += 4.0f)
        {
            const int iColumn = static_cast<int>((fX + 320.0f) / 10.0f);
            const std::uint32_t uiPixel = fnPixel(_rvecFrame, fnScreen(fX, fY, fnHeight(iColumn)));
            setColours.insert(uiPixel);
            for (int iChannel = 0; iChannel < 3; ++iChannel)
                oRegion.m_afMean[iChannel] += static_cast<float>(uiPixel >> (16 - 8 * iChannel) & 0xFFu);
            ++iCount;
        }
    for (float& rfMean : oRegion.m_afMean)
        rfMean /= static_cast<float>(std::max(1, iCount));
    oRegion.m_uiColours = setColours.size();
    return oRegion;
}

// No pixel over the whole grid keeps the clear colour, none is black.
void fnExpectTheGridCovered(const std::vector<std::uint32_t>& _rvecFrame)
{
    for (float fX = -316.0f; fX <= 316.0f; fX += 8.0f)
        for (float fY = -316.0f; fY <= 316.0f; fY += 8.0f)
        {
            const std::uint32_t uiPixel = fnPixel(_rvecFrame, fnScreen(fX, fY, fnHeight(static_cast<int>((fX + 320.0f) / 10.0f))));
            ASSERT_NE(uiPixel, s_uiClear) << "at " << fX << ", " << fY;
            ASSERT_NE(uiPixel, 0u) << "at " << fX << ", " << fY;
        }
}

TEST_F(LandscapeSceneDisplay, FromTheTopViewTheTerrainShowsItsBakedColoursInTheirLight)
{
    GFContext::GetInstance().m_iPixelShaderProfile = 1;
    Scene_TPointer<Scene_CNode> spRoot = WorldTestkit_fnMakeScene();
    std::unique_ptr<CLandscape> poLandscape = m_fn_poBuild(*spRoot);
    EXPECT_EQ(poLandscape->m_spTexture, nullptr);
    const std::vector<std::uint32_t> vecFrame = m_fn_vecRender(*spRoot, "LandscapeTopView.tga");

    // A meadow point: the baked texel under it in the light of its vertex, not black.
    const auto* poTexturing = dynamic_cast<const Scene_CTexturingProperty*>(poLandscape->m_vecTerrainProperties[3].get());
    ASSERT_NE(poTexturing, nullptr);
    EXPECT_EQ(poTexturing->GetMap(Scene_CTexturingProperty::eDetail), nullptr);
    const auto* poBaked = dynamic_cast<const Render_CPixelTexture*>(poTexturing->GetMap(Scene_CTexturingProperty::eBase)->m_spTexture.get());
    ASSERT_NE(poBaked, nullptr);
    for (const Scene_CPoint3& roPoint : {Scene_CPoint3(-160.0f, 0.0f, 0.0f), Scene_CPoint3(-243.0f, 117.0f, 0.0f), Scene_CPoint3(-57.0f, -201.0f, 0.0f)})
    {
        Scene_CTexCoord aoUV[3];
        Scene_CColor oLight;
        poLandscape->MapTerrainVertex(roPoint, {0.0f, 0.0f, 1.0f}, aoUV, oLight);
        const int iSide = poBaked->GetWidth();
        const int iU = std::clamp(static_cast<int>(aoUV[0].u * static_cast<float>(iSide)), 0, iSide - 1);
        const int iV = std::clamp(static_cast<int>(aoUV[0].v * static_cast<float>(iSide)), 0, iSide - 1);
        const std::uint32_t uiTexel = poBaked->GetPixels()[static_cast<std::size_t>(iV * iSide + iU)];
        std::uint32_t uiWanted = 0;
        const float afLight[3] = {oLight.r, oLight.g, oLight.b};
        for (int iChannel = 0; iChannel < 3; ++iChannel)
        {
            const float fTexel = static_cast<float>(uiTexel >> (16 - 8 * iChannel) & 0xFFu);
            uiWanted |= static_cast<std::uint32_t>(std::lround(std::clamp(fTexel * afLight[iChannel], 0.0f, 255.0f))) << (16 - 8 * iChannel);
        }
        EXPECT_GT((uiWanted >> 8 & 0xFFu) + (uiWanted & 0xFFu) + (uiWanted >> 16 & 0xFFu), 90u) << "a dark bake at " << roPoint.x;
        // Bilinear filtering between texels: compared with a little room.
        EXPECT_TRUE(fnPixelNear(fnPixel(vecFrame, fnScreen(roPoint.x, roPoint.y, 0.0f)), uiWanted, 16)) << roPoint.x << ", " << roPoint.y;
    }

    // Two regions, each with the grain of its texture: the meadow green, the rock face another colour.
    const SRegion oMeadow = fnRegion(vecFrame, -300.0f, -40.0f, -280.0f, 280.0f);
    const SRegion oFace = fnRegion(vecFrame, 120.0f, 300.0f, -280.0f, 280.0f);
    EXPECT_GT(oMeadow.m_afMean[1], oMeadow.m_afMean[0]);
    EXPECT_GT(oMeadow.m_afMean[1], oMeadow.m_afMean[2]);
    EXPECT_GT(std::abs(oMeadow.m_afMean[0] - oFace.m_afMean[0]) + std::abs(oMeadow.m_afMean[1] - oFace.m_afMean[1]) +
                  std::abs(oMeadow.m_afMean[2] - oFace.m_afMean[2]),
              30.0f);
    EXPECT_GT(oMeadow.m_uiColours, 20u);
    EXPECT_GT(oFace.m_uiColours, 20u);

    // The whole grid lies in view: no pixel over it keeps the clear colour, none is black.
    fnExpectTheGridCovered(vecFrame);
    // Beyond the grid's edge, the clear colour.
    EXPECT_EQ(fnPixel(vecFrame, {2, 2}), s_uiClear);
    EXPECT_EQ(fnPixel(vecFrame, fnScreen(-340.0f, 0.0f, 0.0f)), s_uiClear);
}

TEST_F(LandscapeSceneDisplay, WithLayersTheClimateTexturesAreMixedByTheirWeightsAndDarkenedUnderTheForest)
{
    GFContext::GetInstance().m_iPixelShaderProfile = 3;
    Scene_TPointer<Scene_CNode> spRoot = WorldTestkit_fnMakeScene();
    // A grove of 20 x 20 m in the meadow, a tree every 2.5 m (one of the bake's texels).
    std::vector<Scene_CPoint3> vecGrove;
    for (float fX = -230.0f; fX < -210.0f; fX += 2.5f)
        for (float fY = 150.0f; fY < 170.0f; fY += 2.5f)
            vecGrove.emplace_back(fX, fY, 0.0f);
    // The sun low in the west: the top view sees little of its reflection.
    std::unique_ptr<CLandscape> poLandscape = m_fn_poBuild(*spRoot, {0.8f, 0.0f, -0.6f}, vecGrove);
    ASSERT_NE(poLandscape->m_spTextureA1, nullptr);
    const auto* poTexturing = dynamic_cast<const Scene_CTexturingProperty*>(poLandscape->m_vecTerrainProperties[3].get());
    ASSERT_NE(poTexturing, nullptr);
    const Scene_CTextureMap* poAtlas = poTexturing->GetShaderMap(CLandscape::s_iClimateAtlasShaderMap);
    ASSERT_NE(poAtlas, nullptr);
    ASSERT_NE(poAtlas->m_spTexture, nullptr);
    const std::vector<std::uint32_t> vecFrame = m_fn_vecRender(*spRoot, "LandscapeTopViewLayers.tga");

    // In the meadow the land's own texture at full resolution, one every 500 m, in the
    // vertex's light: each pixel between the texels around it. The climate textures lie side by
    // side, land second; each tile is the climate's texture decoded.
    const auto* poClimates = dynamic_cast<const Render_CPixelTexture*>(poAtlas->m_spTexture.get());
    ASSERT_NE(poClimates, nullptr);
    constexpr int iTile = CLandscape::s_iClimateAtlasTile;
    ASSERT_EQ(poClimates->GetWidth(), 4 * iTile);
    ASSERT_EQ(poClimates->GetHeight(), 2 * iTile);
    const Render_CPixelData* poLandImage = poLandscape->GetClimates()[CLIMAT_LAND].m_spColourImage.get();
    ASSERT_NE(poLandImage, nullptr);
    ASSERT_EQ(poLandImage->m_fn_uiGetWidth(), static_cast<std::uint32_t>(iTile));
    const auto fnLand = [&](int _iX, int _iY) {
        const std::uint32_t uiPixel = poClimates->GetPixels()[static_cast<std::size_t>(((_iY + iTile) % iTile) * 4 * iTile + iTile + (_iX + iTile) % iTile)];
        // As 0xAABBGGRR.
        return (uiPixel & 0xFF00FF00u) | (uiPixel >> 16 & 0xFFu) | (uiPixel & 0xFFu) << 16;
    };
    std::vector<std::uint32_t> vecDecoded(static_cast<std::size_t>(iTile * iTile));
    Pic_fnDecodeDxt(Pic_EDxt::DXT1, poLandImage->m_fn_pui8GetPixels(), iTile, iTile, vecDecoded.data());
    EXPECT_EQ(fnLand(37, 201), (vecDecoded[201 * iTile + 37] & 0xFF00FF00u) | (vecDecoded[201 * iTile + 37] >> 16 & 0xFFu) |
                                   (vecDecoded[201 * iTile + 37] & 0xFFu) << 16);
    // Each pixel of the meadow seen from straight above: the texture filtered between the four
    // texels around the ground point at its centre, as the card does.
    const auto fnFiltered = [&](float _fX, float _fY) {
        const float fS = (_fX / 500.0f - std::floor(_fX / 500.0f)) * iTile - 0.5f;
        const float fT = (_fY / 500.0f - std::floor(_fY / 500.0f)) * iTile - 0.5f;
        const int iS = static_cast<int>(std::floor(fS));
        const int iT = static_cast<int>(std::floor(fT));
        const float fA = fS - static_cast<float>(iS);
        const float fB = fT - static_cast<float>(iT);
        std::array<float, 3> afMix = {0.0f, 0.0f, 0.0f};
        for (int iCorner = 0; iCorner < 4; ++iCorner)
        {
            const float fWeight = ((iCorner & 1) != 0 ? fA : 1.0f - fA) * ((iCorner & 2) != 0 ? fB : 1.0f - fB);
            const std::uint32_t uiTexel = fnLand(iS + (iCorner & 1), iT + (iCorner >> 1));
            afMix[0] += fWeight * static_cast<float>(uiTexel & 0xFFu);
            afMix[1] += fWeight * static_cast<float>(uiTexel >> 8 & 0xFFu);
            afMix[2] += fWeight * static_cast<float>(uiTexel >> 16 & 0xFFu);
        }
        return afMix;
    };
    Scene_CTexCoord aoUV[3];
    Scene_CColor oLight;
    poLandscape->MapTerrainVertex({-200.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, aoUV, oLight);
    int iChecked = 0;
    for (int iPX = 300; iPX < 480; iPX += 7)
        for (int iPY = 230; iPY < 540; iPY += 9)
        {
            const float fX = ((static_cast<float>(iPX) + 0.5f) / (0.5f * s_iWidth) - 1.0f) * 0.5f * s_fCameraZ;
            const float fY = (1.0f - (static_cast<float>(iPY) + 0.5f) / (0.5f * s_iHeight)) * 0.5f * s_fCameraZ;
            if (fX > -240.0f && fX < -200.0f && fY > 140.0f && fY < 180.0f)
                continue; // the grove
            const std::uint32_t uiPixel = fnPixel(vecFrame, {iPX, iPY});
            const std::array<float, 3> afMix = fnFiltered(fX, fY);
            const float afWanted[3] = {afMix[0] * oLight.r, afMix[1] * oLight.g, afMix[2] * oLight.b};
            for (int iChannel = 0; iChannel < 3; ++iChannel)
            {
                // Up to 8 more where the sun's reflection meets the eye.
                const float fGot = static_cast<float>(uiPixel >> (16 - 8 * iChannel) & 0xFFu);
                EXPECT_GE(fGot, afWanted[iChannel] - 3.0f) << iPX << ", " << iPY << " channel " << iChannel;
                EXPECT_LE(fGot, afWanted[iChannel] + 8.0f) << iPX << ", " << iPY << " channel " << iChannel;
            }
            ++iChecked;
        }
    EXPECT_GT(iChecked, 500);

    // The grove's shade darkens the meadow under it by the bake's 35 to 50 of 255.
    const SRegion oGrove = fnRegion(vecFrame, -226.0f, -214.0f, 154.0f, 166.0f);
    const SRegion oBeside = fnRegion(vecFrame, -196.0f, -184.0f, 154.0f, 166.0f);
    const float fGrove = oGrove.m_afMean[0] + oGrove.m_afMean[1] + oGrove.m_afMean[2];
    const float fBeside = oBeside.m_afMean[0] + oBeside.m_afMean[1] + oBeside.m_afMean[2];
    EXPECT_GT(fGrove / fBeside, 0.72f);
    EXPECT_LT(fGrove / fBeside, 0.93f);

    // The rock face is the high slope's texture, not the meadow's.
    const SRegion oMeadow = fnRegion(vecFrame, -300.0f, -40.0f, -280.0f, 100.0f);
    const SRegion oFace = fnRegion(vecFrame, 120.0f, 300.0f, -280.0f, 280.0f);
    EXPECT_GT(oMeadow.m_afMean[1], oMeadow.m_afMean[0]);
    EXPECT_LT(oFace.m_afMean[1], oFace.m_afMean[0] + 10.0f);
    EXPECT_GT(oFace.m_uiColours, 20u);
    fnExpectTheGridCovered(vecFrame);
}

} // namespace
