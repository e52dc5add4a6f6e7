// The bake of the ground's textures: reproducible texels, the forests' shade, the weight layers,
// the two variants by pixel-shader profile, trees off the texture, the cache names and what the
// disk cache keeps of them.
#include "LandscapeTestSupport.h"
#include "devices/gl/null/GpuRecorder.h"
#include "render/GFContext.h"
#include "render/HardDriveCache.h"
#include "render/RenderTextures.h"
#include "render/Renderer.h"
#include "scene/ValueExtraData.h"
#include "stage/StageServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Bakes a landscape's ground textures and checks them texel by texel: the main colour with the
// trees' shade in alpha, and the layers A1 to A3 with the climate weights and the shade again. The
// fixture sets the data folder, the stage file and the pixel-shader profile, and its two builders
// make the landscapes that tests adjust, bake and read through fnPixels. A texel covers 25 units,
// four to a cell, and sits at index y * width + x. The disk cache is global, so a test that sets
// one also deletes it.
class ShadeSizes : public LandscapeForestShades
{
public:
    explicit ShadeSizes(std::vector<int> _vecSizes) : m_vecSizes(std::move(_vecSizes)) {}
    // The model number indexes the list directly, so a test must give a size for each model it has
    // trees of, and an empty list must not be asked at all.
    int GetTreeShadeSize(int _iModel) const override { return m_vecSizes[static_cast<std::size_t>(_iModel)]; }

private:
    std::vector<int> m_vecSizes;
};

// A 4 x 4 image whose texels all differ, tinted by the climate.
Render_PPixelData fnClimateImage(int _iKind)
{
    // For kinds 0 to 7 the formulas below stay inside a byte: byte 0 runs from 20 to 215, byte 1
    // from 40 to 215 and byte 2 from 250 down to 36.
    auto spPixels = std::make_shared<Render_CPixelData>(4, 4, Render_SPixelFormat::m_fn_oRGBA32());
    std::uint8_t* pui8Pixels = spPixels->m_fn_pui8GetPixels();
    for (int i = 0; i < 16; ++i)
    {
        // Byte 0 depends on the texel alone and byte 1 on the climate alone, so a wrong texel and
        // a wrong climate show up in different channels. Texel 2 of kind 1 gets 46, 65 and 221.
        pui8Pixels[4 * i] = static_cast<std::uint8_t>(20 + 13 * i);      // blue
        pui8Pixels[4 * i + 1] = static_cast<std::uint8_t>(40 + 25 * _iKind); // green
        pui8Pixels[4 * i + 2] = static_cast<std::uint8_t>(250 - 11 * i - 7 * _iKind); // red
        pui8Pixels[4 * i + 3] = 255;
    }
    return spPixels;
}

// Reads the texels through the concrete texture type. A null texture or one of another type fails
// the cast and gives the shared empty list, whose size is 0. That list is static so that a
// reference can be returned in both cases.
const std::vector<std::uint32_t>& fnPixels(const Scene_TPointer<Scene_CTexture>& _rspTexture)
{
    static const std::vector<std::uint32_t> s_vecNone;
    const auto* poPixels = dynamic_cast<const Render_CPixelTexture*>(_rspTexture.get());
    return poPixels != nullptr ? poPixels->GetPixels() : s_vecNone;
}

// Mixes in one byte at a time, lowest first, by shifts and not through memory, so the result is
// the same on any byte order. The stored hashes further down depend on both constants.
std::uint64_t fnHash(const std::vector<std::uint32_t>& _rvecPixels)
{
    std::uint64_t uiHash = 1469598103934665603ull;
    for (std::uint32_t uiPixel : _rvecPixels)
        for (int iByte = 0; iByte < 4; ++iByte)
        {
            uiHash ^= (uiPixel >> (8 * iByte)) & 0xFF;
            uiHash *= 1099511628211ull;
        }
    return uiHash;
}

// Channels of a 0xAARRGGBB texel.
int fnR(std::uint32_t _uiTexel) { return static_cast<int>(_uiTexel >> 16 & 0xFF); }
int fnG(std::uint32_t _uiTexel) { return static_cast<int>(_uiTexel >> 8 & 0xFF); }
int fnB(std::uint32_t _uiTexel) { return static_cast<int>(_uiTexel & 0xFF); }
// The shift leaves only the top byte of the unsigned value, so this one needs no mask.
int fnA(std::uint32_t _uiTexel) { return static_cast<int>(_uiTexel >> 24); }

class LandscapeTexture : public ::testing::Test
{
protected:
    // Runs after m_spScene has been made and before the test makes its landscape. The stage file
    // becomes part of the cache names, and profile 3 is a fixed start that does not depend on
    // earlier tests; the profile found is kept for TearDown.
    void SetUp() override
    {
        fnUseWorkingFolderAsData();
        StageBuilder_SetCurrentStageFile("TQ_Stages/Stage_A.cds");
        m_iProfile = GFContext::GetInstance().m_iPixelShaderProfile;
        GFContext::GetInstance().m_iPixelShaderProfile = 3;
    }
    // The profile and the stage file are global. They are put back here because TearDown also runs
    // when a fatal assertion has ended the test early.
    void TearDown() override
    {
        GFContext::GetInstance().m_iPixelShaderProfile = m_iProfile;
        StageBuilder_SetCurrentStageFile("");
    }

    // 16 cells over 1600 x 1600, rolling hills from the valley to the slopes, each climate with
    // an image of its own, a field of each kind.
    std::unique_ptr<CLandscape> m_fn_poHills()
    {
        // 100 units to a cell, as in m_fn_poFlatLand, so the bake has 16 * 4 = 64 texels a side.
        WorldTestkit_SLandscapeShape oShape;
        oShape.m_usCells = 16;
        oShape.m_fMaxX = oShape.m_fMaxY = 1600.0f;
        oShape.m_fMaxZ = 600.0f;
        auto poLandscape = WorldTestkit_fnMakeLandscape(oShape, m_spScene.get());
        // Heights climb by 24 a column, from 20 at index 0 to 404 at index 16, with a wave of up
        // to 90 on top. This spread lets several climates appear and blend in one bake.
        WorldTestkit_fnSetHeights(*poLandscape, [](int _iX, int _iY) {
            return 20.0f + 24.0f * static_cast<float>(_iX) + 90.0f * std::sin(static_cast<float>(_iY) * 0.9f) * std::cos(static_cast<float>(_iX) * 0.5f);
        });
        for (LandscapeClimate& roClimate : poLandscape->GetClimates())
            roClimate.m_spColourImage = fnClimateImage(roClimate.m_iKind);
        // The fields take cells 1 to 3 in both directions and, eight further along the second
        // index, cells 9 to 11. Ordinary ground stays between them.
        for (int i = 1; i < 4; ++i)
            for (int j = 1; j < 4; ++j)
            {
                poLandscape->SetClimateOverride(i, j, CLIMAT_FIELD1);
                poLandscape->SetClimateOverride(i, j + 8, CLIMAT_FIELD2);
            }
        // One inner list per tree model. The golden hashes depend on these places: the first tree
        // falls in texel (12, 16), as 310 / 25 = 12.4 and 420 / 25 = 16.8, and the live tree below
        // in (60, 2).
        poLandscape->m_vecStaticTrees = {{Scene_CPoint3(310.0f, 420.0f, 0.0f), Scene_CPoint3(800.0f, 800.0f, 0.0f)},
                                         {Scene_CPoint3(1210.0f, 330.0f, 0.0f)}};
        poLandscape->m_vecLiveTrees = {{Scene_CPoint3(1500.0f, 60.0f, 0.0f)}};
        return poLandscape;
    }
    // Flat at 800 m (160 in the scene), only land: one solid land colour.
    std::unique_ptr<CLandscape> m_fn_poFlatLand(int _iCells = 4)
    {
        // Cells stay 100 units wide whatever the count, so a texel is 25 units in each test that
        // uses this: 4 cells give 16 texels a side, 8 give 32 and 256 give 1024.
        WorldTestkit_SLandscapeShape oShape;
        oShape.m_usCells = static_cast<std::uint16_t>(_iCells);
        oShape.m_fMaxX = oShape.m_fMaxY = 100.0f * static_cast<float>(_iCells);
        auto poLandscape = WorldTestkit_fnMakeLandscape(oShape, m_spScene.get());
        WorldTestkit_fnSetHeights(*poLandscape, [](int, int) { return 160.0f; });
        return poLandscape;
    }

    // Made before SetUp and released after TearDown, so the fixture's hold on it outlasts any
    // landscape in a test's local variable.
    Scene_TPointer<Scene_CNode> m_spScene = WorldTestkit_fnMakeScene();
    int m_iProfile = 0;
};

} // namespace

// Pins the bake in two ways: stored hashes catch a change from one build to the next, and a second
// bake of the same landscape catches state left over from the first.
TEST_F(LandscapeTexture, TheLayeredBakeOfSixteenCellsIsReproducible)
{
    auto poLandscape = m_fn_poHills();
    LandscapeReports oReports;
    poLandscape->CreateLandscapeTextureLayers();
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
    EXPECT_TRUE(oReports.m_fn_bLogged("CreateLandscapeTexture:Time="));
    // These pointers keep the first textures alive through the second bake. Without them the old
    // texels would be gone, and a new texture could even get the old address and spoil the
    // comparison of pointers.
    const Scene_TPointer<Scene_CTexture> aspFirst[4] = {poLandscape->m_spTexture, poLandscape->m_spTextureA1, poLandscape->m_spTextureA2,
                                                        poLandscape->m_spTextureA3};
    for (const auto& rspTexture : aspFirst)
    {
        ASSERT_NE(rspTexture.get(), nullptr);
        EXPECT_EQ(rspTexture->GetWidth(), 64);
        EXPECT_EQ(rspTexture->GetHeight(), 64);
        EXPECT_EQ(fnPixels(rspTexture).size(), 64u * 64u);
    }
    // The hashes belong to the exact input of m_fn_poHills and to fnHash. Changing a height, an
    // image, a tree or a hash constant can change them although the bake itself is the same.
    const std::uint64_t auiGolden[4] = {2318578106898132878ull, 17919608891593335571ull, 5333558107956920045ull, 1655759559734774275ull};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(fnHash(fnPixels(aspFirst[i])), auiGolden[i]) << "texture " << i;

    poLandscape->CreateLandscapeTextureLayers();
    // A new object with equal texels shows that the second bake did the work again and did not
    // just keep the first result.
    EXPECT_NE(poLandscape->m_spTexture.get(), aspFirst[0].get());
    EXPECT_EQ(fnPixels(poLandscape->m_spTexture), fnPixels(aspFirst[0]));
    EXPECT_EQ(fnPixels(poLandscape->m_spTextureA1), fnPixels(aspFirst[1]));
    EXPECT_EQ(fnPixels(poLandscape->m_spTextureA2), fnPixels(aspFirst[2]));
    EXPECT_EQ(fnPixels(poLandscape->m_spTextureA3), fnPixels(aspFirst[3]));
}

// A1 holds climates 0 to 3 and A2 climates 4 to 7, each in the order red, green, blue, alpha, so
// the two fields are blue and alpha of A2. A3 repeats them in green and blue.
TEST_F(LandscapeTexture, EveryTexelCarriesTheFieldWeightsTwiceAndAFieldTexelOnlyItsOwnClimate)
{
    auto poLandscape = m_fn_poHills();
    poLandscape->CreateLandscapeTextureLayers();
    const std::vector<std::uint32_t>& rvecA1 = fnPixels(poLandscape->m_spTextureA1);
    const std::vector<std::uint32_t>& rvecA2 = fnPixels(poLandscape->m_spTextureA2);
    const std::vector<std::uint32_t>& rvecA3 = fnPixels(poLandscape->m_spTextureA3);
    ASSERT_EQ(rvecA3.size(), rvecA2.size());
    int aiFieldTexels[2] = {0, 0};
    int iBlended = 0;
    for (std::size_t i = 0; i < rvecA3.size(); ++i)
    {
        ASSERT_EQ(fnG(rvecA3[i]), fnB(rvecA2[i])) << i;
        ASSERT_EQ(fnB(rvecA3[i]), fnA(rvecA2[i])) << i;
        ASSERT_EQ(fnA(rvecA3[i]), 0) << i;
        // A field weight of 255 is the whole weight of the texel, so the seven other climates must
        // be 0. Texels where a field weighs less than 255 are left out of this check.
        for (int iField = 0; iField < 2; ++iField)
            if ((iField == 0 ? fnB(rvecA2[i]) : fnA(rvecA2[i])) == 255)
            {
                ++aiFieldTexels[iField];
                // Colour and alpha are tested apart; together they say that all four weights in A1
                // are 0.
                EXPECT_EQ(rvecA1[i] & 0x00FFFFFFu, 0u) << i;
                EXPECT_EQ(fnA(rvecA1[i]), 0) << i;
                EXPECT_EQ(fnR(rvecA2[i]) + fnG(rvecA2[i]) + (iField == 0 ? fnA(rvecA2[i]) : fnB(rvecA2[i])), 0) << i;
            }
        // Counts the climates with any weight in this texel. Two or more mean a blended one.
        int iClimates = 0;
        for (std::uint32_t uiWeights : {rvecA1[i], rvecA2[i]})
            iClimates += (fnR(uiWeights) != 0) + (fnG(uiWeights) != 0) + (fnB(uiWeights) != 0) + (fnA(uiWeights) != 0);
        iBlended += iClimates >= 2;
    }
    // These counters keep the loop from passing on a bake that has no field texel or no blend at
    // all.
    EXPECT_GT(aiFieldTexels[0], 0);
    EXPECT_GT(aiFieldTexels[1], 0);
    EXPECT_GT(iBlended, 0);
}

// Each tree adds half its model's size, rounded down, and the sum stops at 50. With size 70 two
// trees give 35 + 35 = 70, cut to 50; one tree of size 33 gives 16. Without a controller one tree
// gives 35, the same as a size of 70.
TEST_F(LandscapeTexture, TreesShadeTheirTexelByHalfTheirModelsShadeSizeUpTo50)
{
    const struct
    {
        std::vector<int> m_vecSizes; // none: no forest controller
        int m_iTrees;
        int m_iShade;
    } aoCases[] = {
        {{70}, 2, 50}, {{50}, 2, 50}, {{50}, 1, 25}, {{}, 1, 35}, {{}, 2, 50}, {{33}, 1, 16},
    };
    for (const auto& roCase : aoCases)
    {
        auto poLandscape = m_fn_poFlatLand();
        ShadeSizes oShades(roCase.m_vecSizes);
        // With no sizes the controller stays unset, so the bake uses its own default and the empty
        // list is not indexed.
        if (!roCase.m_vecSizes.empty())
            poLandscape->m_poForestController = &oShades;
        // Texel (5, 9) of 16 x 16: the live trees count as the static ones.
        poLandscape->m_vecStaticTrees = {{Scene_CPoint3(5.5f * 25.0f, 9.2f * 25.0f, 160.0f)}};
        // One empty list for model 0, so that the second tree has a list to go into.
        poLandscape->m_vecLiveTrees = {{}};
        // The second tree is at (5.9, 9.9) in texels. It shares texel (5, 9) with the first
        // because positions are cut down; rounding would put it in (6, 10).
        if (roCase.m_iTrees == 2)
            poLandscape->m_vecLiveTrees[0].push_back(Scene_CPoint3(5.9f * 25.0f, 9.9f * 25.0f, 160.0f));
        poLandscape->CreateLandscapeTextureLayers();
        const std::vector<std::uint32_t>& rvecMain = fnPixels(poLandscape->m_spTexture);
        const std::vector<std::uint32_t>& rvecA3 = fnPixels(poLandscape->m_spTextureA3);
        ASSERT_EQ(rvecMain.size(), 256u);
        // Row 9, column 5 is index 149. The main texture keeps the shade in alpha and A3 keeps the
        // same value in red.
        EXPECT_EQ(fnA(rvecMain[9 * 16 + 5]), roCase.m_iShade) << roCase.m_iTrees;
        EXPECT_EQ(fnR(rvecA3[9 * 16 + 5]), roCase.m_iShade) << roCase.m_iTrees;
        // The right-hand neighbour and the mirrored texel (9, 5) must stay free of shade. The
        // mirrored one would be hit if x and y were swapped in the index.
        EXPECT_EQ(fnA(rvecMain[9 * 16 + 6]), 0);
        EXPECT_EQ(fnA(rvecMain[5 * 16 + 9]), 0);
    }
}

// Profile 1 bakes the main texture alone and multiplies the shade into its colour. Profile 2 adds
// the layers and leaves the main colour undarkened.
TEST_F(LandscapeTexture, ThePixelShaderProfileChoosesTheBakeAndWhetherTheShadeDarkens)
{
    const auto fnBake = [&](int _iProfile) {
        GFContext::GetInstance().m_iPixelShaderProfile = _iProfile;
        auto poLandscape = m_fn_poFlatLand();
        // All climates share one image, so the colour does not depend on which climate a texel
        // gets.
        for (LandscapeClimate& roClimate : poLandscape->GetClimates())
            roClimate.m_spColourImage = fnClimateImage(CLIMAT_LAND);
        poLandscape->m_vecStaticTrees = {{Scene_CPoint3(2.5f * 25.0f, 3.5f * 25.0f, 160.0f)}};
        // Static, because the returned landscape still points to it after the lambda has ended.
        // Size 100 halves to a shade of 50.
        static const ShadeSizes s_oShades({100});
        poLandscape->m_poForestController = &s_oShades;
        poLandscape->CreateGroundTextures();
        return poLandscape;
    };
    // The tree is at (2.5, 3.5) in texels, so it falls in column 2 of row 3.
    const std::size_t uiTree = 3 * 16 + 2;
    const std::size_t uiOpen = 3 * 16 + 3;

    const auto poSimple = fnBake(1);
    EXPECT_NE(poSimple->m_spTexture.get(), nullptr);
    EXPECT_EQ(poSimple->m_spTextureA1.get(), nullptr);
    EXPECT_EQ(poSimple->m_spTextureA2.get(), nullptr);
    EXPECT_EQ(poSimple->m_spTextureA3.get(), nullptr);
    const auto poLayered = fnBake(2);
    EXPECT_NE(poLayered->m_spTextureA1.get(), nullptr);
    EXPECT_NE(poLayered->m_spTextureA2.get(), nullptr);
    EXPECT_NE(poLayered->m_spTextureA3.get(), nullptr);

    const std::uint32_t uiSimple = fnPixels(poSimple->m_spTexture)[uiTree];
    const std::uint32_t uiLayered = fnPixels(poLayered->m_spTexture)[uiTree];
    EXPECT_EQ(fnA(uiSimple), 50);
    EXPECT_EQ(fnA(uiLayered), 50);
    // Taking off 50 / 255 leaves about 0.804. The product is cut to an integer, so a channel of
    // 200 becomes 160; rounding would give 161 and fail the exact comparison.
    const float fKeep = 1.0f - 50.0f / 255.0f;
    EXPECT_EQ(fnR(uiSimple), static_cast<int>(static_cast<float>(fnR(uiLayered)) * fKeep));
    EXPECT_EQ(fnG(uiSimple), static_cast<int>(static_cast<float>(fnG(uiLayered)) * fKeep));
    EXPECT_EQ(fnB(uiSimple), static_cast<int>(static_cast<float>(fnB(uiLayered)) * fKeep));
    // Guards against a red of 0, for which the equality above would hold with no darkening at all.
    EXPECT_LT(fnR(uiSimple), fnR(uiLayered));
    // Away from the tree both variants bake the same colour.
    EXPECT_EQ(fnPixels(poSimple->m_spTexture)[uiOpen], fnPixels(poLayered->m_spTexture)[uiOpen]);
}

// The expected colours come from a direct SampleTexel call at the same place, so they follow the
// sampler and the image and need no stored values.
TEST_F(LandscapeTexture, FlatLandWithoutFieldsOrTreesBakesToTheLandTexels)
{
    auto poLandscape = m_fn_poFlatLand(8);
    std::vector<LandscapeClimate>& rvecClimates = poLandscape->GetClimates();
    for (LandscapeClimate& roClimate : rvecClimates)
        roClimate.m_spColourImage = fnClimateImage(roClimate.m_iKind);
    LandscapeReports oReports;
    poLandscape->CreateLandscapeTextureLayers();
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
    const std::vector<std::uint32_t>& rvecMain = fnPixels(poLandscape->m_spTexture);
    const std::vector<std::uint32_t>& rvecA1 = fnPixels(poLandscape->m_spTextureA1);
    ASSERT_EQ(rvecMain.size(), 32u * 32u);
    for (int iY = 0; iY < 32; ++iY)
        for (int iX = 0; iX < 32; ++iX)
        {
            const std::size_t uiTexel = static_cast<std::size_t>(iY * 32 + iX);
            // The sample is taken at the texel's lower corner, not its centre: column 1 is at 25
            // units. One unit of u is 500 units of ground, so column 20 is at u = 1.
            const float fX = 800.0f * static_cast<float>(iX) / 32.0f;
            const float fY = 800.0f * static_cast<float>(iY) / 32.0f;
            const std::uint32_t uiLand =
                CLandscape::SampleTexel(fX / 500.0f, fY / 500.0f, rvecClimates[CLIMAT_LAND].m_spColourImage.get());
            // The sampled value has red in its low byte and blue in its third, while a baked texel
            // has them the other way round, hence the crossed shifts.
            ASSERT_EQ(fnR(rvecMain[uiTexel]), static_cast<int>(uiLand & 0xFF)) << iX << "," << iY;
            ASSERT_EQ(fnG(rvecMain[uiTexel]), static_cast<int>(uiLand >> 8 & 0xFF));
            ASSERT_EQ(fnB(rvecMain[uiTexel]), static_cast<int>(uiLand >> 16 & 0xFF));
            ASSERT_EQ(fnA(rvecMain[uiTexel]), 0);
            // Green of A1 is the weight of the land climate, so this is full land and nothing of
            // the three others in A1.
            ASSERT_EQ(rvecA1[uiTexel], 255u << 8) << iX << "," << iY;
        }
}

// x = 400 gives column 16, one past the last. Written unchecked, index 2 * 16 + 16 = 48 would
// shade column 0 of the next row. The other tree, at 399, gives 15.96 and lands in column 15.
TEST_F(LandscapeTexture, ATreeOnTheMaximumBoundIsReportedAndSkipped)
{
    auto poLandscape = m_fn_poFlatLand();
    poLandscape->m_vecStaticTrees = {{Scene_CPoint3(400.0f, 50.0f, 160.0f), Scene_CPoint3(399.0f, 50.0f, 160.0f)}};
    LandscapeReports oReports;
    poLandscape->CreateLandscapeTextureLayers();
    EXPECT_EQ(oReports.m_fn_uiCount(), 1u);
    // The accented letters are single bytes given by hex escapes, and the text starts with a
    // space. Both are part of the message to be matched.
    EXPECT_TRUE(oReports.m_fn_bRaised(" Ecriture \xe0 l'ext\xe9rieur de la texture pas bien!!!!"));
    const std::vector<std::uint32_t>& rvecMain = fnPixels(poLandscape->m_spTexture);
    // Counting over the whole texture shows that the refused tree left no shade in any other texel
    // either.
    int iShaded = 0;
    for (std::uint32_t uiTexel : rvecMain)
        iShaded += fnA(uiTexel) != 0;
    EXPECT_EQ(iShaded, 1);
    // Row 2 comes from 50 / 25, and 35 is the shade of one tree without a controller.
    EXPECT_EQ(fnA(rvecMain[2 * 16 + 15]), 35);
}

// Four texels a cell hold at this size too: 256 * 4 = 1024.
TEST_F(LandscapeTexture, AGridOf256CellsBakesTo1024Texels)
{
    auto poLandscape = m_fn_poFlatLand(256);
    poLandscape->CreateLandscapeTexture();
    ASSERT_NE(poLandscape->m_spTexture.get(), nullptr);
    EXPECT_EQ(poLandscape->m_spTexture->GetWidth(), 1024);
    EXPECT_EQ(poLandscape->m_spTexture->GetHeight(), 1024);
    EXPECT_EQ(fnPixels(poLandscape->m_spTexture).size(), 1024u * 1024u);
}

// 12 lies between 8 and 16. A refinement that filled just a power-of-two part of the grid would
// leave texels without the land weight, and the exact comparison would fail there.
TEST_F(LandscapeTexture, ACellCountThatIsNoPowerOfTwoIsRefinedOverTheWholeGrid)
{
    auto poLandscape = m_fn_poFlatLand(12);
    LandscapeReports oReports;
    poLandscape->CreateLandscapeTextureLayers();
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
    // Every texel is land (green weight 255): no corner of the refined grid stayed at 0.
    for (std::uint32_t uiTexel : fnPixels(poLandscape->m_spTextureA1))
        ASSERT_EQ(uiTexel, 255u << 8);
}

TEST_F(LandscapeTexture, AnUnreadableClimateTextureBakesAsNoImage)
{
    // The file must be in place before the landscape is made, because the climate images are
    // loaded then. It starts with the letters of a DDS file but has no valid header behind them.
    fnWriteDataFile("TQ_Stages/textures/Default_Land.dds", "DDS not really");
    auto poLandscape = m_fn_poFlatLand();
    EXPECT_EQ(poLandscape->GetClimates()[CLIMAT_LAND].m_spColourImage, nullptr);
    poLandscape->CreateLandscapeTextureLayers();
    // A climate without an image adds no colour and there is no tree to give shade, so the whole
    // texel is 0, alpha included.
    for (std::uint32_t uiTexel : fnPixels(poLandscape->m_spTexture))
        ASSERT_EQ(uiTexel, 0u);
}

TEST_F(LandscapeTexture, WithARendererTheTexturesAreCachedUnderTheBuildsNamesAndReadBackEqual)
{
    // Declared outside the inner block so that it outlives the renderer and the landscape, which
    // are made and destroyed inside.
    Plat_CGpuRecorder oDevice(64, 64);
    // The cache is handed over together with its deleter. GFHardDriveCache_fnDelete comes after
    // the inner block, when no landscape or renderer is left.
    GFHardDriveCache_fnSet(new GFHardDriveCache("cache", "config", 1u << 26), &GFHardDriveCache::s_fn_vDelete);
    GFHardDriveCache& roCache = *GFHardDriveCache_fnGet();
    ASSERT_TRUE(roCache.Initialize());
    {
        Render_CRenderer oRenderer(oDevice);
        auto poLandscape = m_fn_poHills();
        // Bits 0 and 1 are set. The bake clears bit 0 when it has stored its textures and leaves
        // bit 1, so 3 becomes 2.
        poLandscape->m_uiCacheFlags = 3;
        poLandscape->CreateLandscapeTextureLayers();
        EXPECT_EQ(poLandscape->m_uiCacheFlags, 2u);

        const std::vector<std::string> vecNames = CLandscape::GetLandscapeTextureNames();
        ASSERT_EQ(vecNames.size(), 4u);
        // A name is the build's cache key, then the stage file from SetUp, then the ending of the
        // texture, so another stage file gives other names.
        const std::string strStem = StageBuilder_GetCacheKey() + "TQ_Stages/Stage_A.cds";
        EXPECT_EQ(vecNames[0], strStem + ".LandscapeTexture.dds");
        EXPECT_EQ(vecNames[1], strStem + ".LandscapeTextureA1.dds");
        EXPECT_EQ(vecNames[2], strStem + ".LandscapeTextureA2.dds");
        EXPECT_EQ(vecNames[3], strStem + ".LandscapeTextureA3.dds");
        const Scene_TPointer<Scene_CTexture> aspTextures[4] = {poLandscape->m_spTexture, poLandscape->m_spTextureA1,
                                                               poLandscape->m_spTextureA2, poLandscape->m_spTextureA3};
        for (int i = 0; i < 4; ++i)
        {
            // The entry is loaded into the device and read back from there, so storing, loading
            // and uploading are all covered. Equal texels also mean that nothing was lost to
            // compression on the way.
            Plat_HGpuTexture hRead = 0;
            ASSERT_TRUE(roCache.LoadTexture(vecNames[static_cast<std::size_t>(i)], hRead, oDevice)) << i;
            std::vector<std::uint32_t> vecRead(64 * 64);
            ASSERT_TRUE(oDevice.m_fn_bReadTexture(hRead, 0, 0, vecRead.data()));
            EXPECT_EQ(vecRead, fnPixels(aspTextures[i])) << i;
            oDevice.m_fn_vReleaseTexture(hRead);
        }

        // A corrupt entry is refused by the cache, and the next bake stores it whole again.
        std::string strPath;
        ASSERT_TRUE(roCache.GetEntryFile(vecNames[0], strPath));
        // fnWriteDataFile takes a path below the data folder, which SetUp made the working folder,
        // so the entry's path is first made relative to it.
        fnWriteDataFile(std::filesystem::relative(strPath).string(), "DDS \x7c cut short");
        Plat_HGpuTexture hRead = 0;
        EXPECT_FALSE(roCache.LoadTexture(vecNames[0], hRead, oDevice));
        // The flags are at 2 by now, with bit 0 clear, and this bake still writes the broken entry
        // again.
        poLandscape->CreateLandscapeTexture();
        EXPECT_TRUE(roCache.LoadTexture(vecNames[0], hRead, oDevice));
        oDevice.m_fn_vReleaseTexture(hRead);
    }
    GFHardDriveCache_fnDelete();
}

// A cache is in place and bit 0 is set, so the missing renderer is what keeps the entries away.
// The bake still runs to its last layer, and bit 0 stays set because nothing was stored.
TEST_F(LandscapeTexture, WithoutARendererNothingIsCached)
{
    GFHardDriveCache_fnSet(new GFHardDriveCache("cache", "config", 1u << 26), &GFHardDriveCache::s_fn_vDelete);
    ASSERT_TRUE(GFHardDriveCache_fnGet()->Initialize());
    auto poLandscape = m_fn_poFlatLand();
    poLandscape->m_uiCacheFlags = 1;
    poLandscape->CreateLandscapeTextureLayers();
    EXPECT_NE(poLandscape->m_spTextureA3.get(), nullptr);
    EXPECT_TRUE(GFHardDriveCache_fnGet()->GetEntries().empty());
    EXPECT_EQ(poLandscape->m_uiCacheFlags, 1u);
    GFHardDriveCache_fnDelete();
}

TEST_F(LandscapeTexture, TheGamesClimateTexturesLoadWithoutAReportAndBakeTheirOwnColours)
{
    // Replaces the folder from SetUp and must come before the landscape is made, which loads the
    // images. VZV_GAME_DIR is fixed when the tests are built, and the game's files must be there.
    StageBuilder_SetDataPath(std::string(VZV_GAME_DIR) + "/");
    // Opened before the landscape, unlike in the tests above, so that the first count covers the
    // loading of the images.
    LandscapeReports oReports;
    auto poLandscape = m_fn_poFlatLand(8);
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
    std::vector<LandscapeClimate>& rvecClimates = poLandscape->GetClimates();
    ASSERT_EQ(rvecClimates.size(), static_cast<std::size_t>(CLIMAT_MAX));
    for (const LandscapeClimate& roClimate : rvecClimates)
    {
        // Fatal on purpose, since the next lines read through the pointer.
        ASSERT_NE(roClimate.m_spColourImage, nullptr) << roClimate.m_iKind;
        EXPECT_EQ(roClimate.m_spColourImage->m_fn_roGetFormat().m_eFormat, Render_EFormat::DXT1) << roClimate.m_iKind;
        EXPECT_EQ(roClimate.m_spColourImage->m_fn_uiGetWidth(), 256u);
        ASSERT_NE(roClimate.m_spGrassImage, nullptr);
        EXPECT_NE(roClimate.m_spGrassImage, roClimate.m_spColourImage) << roClimate.m_iKind;
    }
    // The meadow is green, the snow bright.
    const std::uint32_t uiLand = CLandscape::SampleTexel(0.3f, 0.6f, rvecClimates[CLIMAT_LAND].m_spColourImage.get());
    // Red is the low byte and green the second, so green must exceed red here and blue on the next
    // line.
    EXPECT_GT(uiLand >> 8 & 0xFF, uiLand & 0xFF);
    EXPECT_GT(uiLand >> 8 & 0xFF, uiLand >> 16 & 0xFF);
    const std::uint32_t uiSnow = CLandscape::SampleTexel(0.3f, 0.6f, rvecClimates[CLIMAT_SNOW].m_spColourImage.get());
    EXPECT_GT(uiSnow & 0xFF, 200u);

    poLandscape->CreateLandscapeTextureLayers();
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
    const std::vector<std::uint32_t>& rvecMain = fnPixels(poLandscape->m_spTexture);
    ASSERT_EQ(rvecMain.size(), 32u * 32u);
    for (int iY = 0; iY < 32; ++iY)
        for (int iX = 0; iX < 32; ++iX)
        {
            // The same sampling grid as in the flat test with made-up images: 32 texels over 800
            // units, 25 units each.
            const std::uint32_t uiExpected = CLandscape::SampleTexel(25.0f * static_cast<float>(iX) / 500.0f, 25.0f * static_cast<float>(iY) / 500.0f,
                                                                     rvecClimates[CLIMAT_LAND].m_spColourImage.get());
            const std::uint32_t uiTexel = rvecMain[static_cast<std::size_t>(iY * 32 + iX)];
            ASSERT_EQ(fnR(uiTexel), static_cast<int>(uiExpected & 0xFF)) << iX << "," << iY;
            ASSERT_EQ(fnG(uiTexel), static_cast<int>(uiExpected >> 8 & 0xFF));
            ASSERT_EQ(fnB(uiTexel), static_cast<int>(uiExpected >> 16 & 0xFF));
        }
}

// Holds m_fn_uiClimatesUnder between two bounds taken from the baked weights: it must name each
// climate a filtered read could meet, and none that weighs nothing near the rectangle. Bit n of a
// mask stands for climate n.
TEST_F(LandscapeTexture, AGeometryOfTheTerrainNamesEveryClimateWeighedUnderItAndNoneFarFromIt)
{
    auto poLandscape = m_fn_poHills();
    // Before a bake every climate counts.
    Scene_TPointer<Scene_CTriShapeData> spData(new Scene_CTriShapeData());
    spData->SetVertices({{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {});
    spData->m_vecUVSets = {{{0.1f, 0.1f}, {0.2f, 0.1f}, {0.1f, 0.2f}}};
    Scene_TPointer<Scene_CTriShape> spShape(new Scene_CTriShape(spData.get()));
    // Without weights to look up, the answer is all eight bits, wherever the triangle lies.
    EXPECT_EQ(poLandscape->m_fn_uiClimatesUnder(*spShape), 0xFFu);

    poLandscape->CreateLandscapeTextureLayers();
    const std::vector<std::uint32_t>& rvecA1 = fnPixels(poLandscape->m_spTextureA1);
    const std::vector<std::uint32_t>& rvecA2 = fnPixels(poLandscape->m_spTextureA2);
    const int iTexels = 64;
    ASSERT_EQ(rvecA1.size(), static_cast<std::size_t>(iTexels * iTexels));
    // The climates weighed in the texels of a rectangle (clamped to the layers).
    const auto fnWeighed = [&](int _iX0, int _iY0, int _iX1, int _iY1) {
        std::uint32_t uiClimates = 0;
        const auto fnClamp = [&](int _iTexel) { return std::clamp(_iTexel, 0, iTexels - 1); };
        // Both ends are clamped and included, so a rectangle wholly outside the layers still reads
        // the texels on the border.
        for (int iY = fnClamp(_iY0); iY <= fnClamp(_iY1); ++iY)
            for (int iX = fnClamp(_iX0); iX <= fnClamp(_iX1); ++iX)
            {
                const std::size_t uiTexel = static_cast<std::size_t>(iY * iTexels + iX);
                // The order of this list is the order of the bits: A1 gives bits 0 to 3 and A2
                // bits 4 to 7, so land is bit 1 and the fields are bits 6 and 7.
                const int aiWeights[8] = {fnR(rvecA1[uiTexel]), fnG(rvecA1[uiTexel]), fnB(rvecA1[uiTexel]), fnA(rvecA1[uiTexel]),
                                          fnR(rvecA2[uiTexel]), fnG(rvecA2[uiTexel]), fnB(rvecA2[uiTexel]), fnA(rvecA2[uiTexel])};
                for (int iKind = 0; iKind < 8; ++iKind)
                    uiClimates |= aiWeights[iKind] != 0 ? 1u << iKind : 0u;
            }
        return uiClimates;
    };
    const std::uint32_t uiWhole = fnWeighed(0, 0, iTexels - 1, iTexels - 1);
    EXPECT_EQ(poLandscape->m_uiClimatesUsed, uiWhole);
    // The answer from before the bake, all eight bits, must differ from the right one for the
    // whole ground, or the two could not be told apart.
    EXPECT_NE(uiWhole, 0xFFu) << "the hills weigh some climates nowhere";

    // Rectangles of the bake's coordinates: the whole, the first field's cells, the valley far
    // from both fields, one texel, and coordinates beyond the edge (the texture clamps).
    struct SCase
    {
        float m_fU0, m_fV0, m_fU1, m_fV1;
    };
    const SCase aoCases[] = {{0.0f, 0.0f, 1.0f, 1.0f},     {0.07f, 0.07f, 0.2f, 0.2f},  {0.6f, 0.3f, 0.9f, 0.45f},
                             {0.5f, 0.5f, 0.5f, 0.5f},     {-0.5f, 1.2f, -0.2f, 1.5f}, {0.3f, 0.8f, 0.95f, 1.0f}};
    bool bNarrower = false;
    for (const SCase& roCase : aoCases)
    {
        // Only the coordinates of the same shape change from case to case, so the query has to
        // read them afresh each time.
        spData->m_vecUVSets = {{{roCase.m_fU0, roCase.m_fV0}, {roCase.m_fU1, roCase.m_fV0}, {roCase.m_fU0, roCase.m_fV1}, {roCase.m_fU1, roCase.m_fV1}}};
        const std::uint32_t uiUnder = poLandscape->m_fn_uiClimatesUnder(*spShape);
        // 0.07 * 64 = 4.48 gives texel 4, and -0.5 * 64 = -32 is clamped to 0.
        const auto fnTexel = [&](float _fUV) { return std::clamp(static_cast<int>(std::floor(_fUV * static_cast<float>(iTexels))), 0, iTexels - 1); };
        // What a bilinear filter reads for the rectangle: the texel of each coordinate and its
        // neighbours. Every climate there is named.
        const std::uint32_t uiRead = fnWeighed(fnTexel(roCase.m_fU0) - 1, fnTexel(roCase.m_fV0) - 1, fnTexel(roCase.m_fU1) + 1, fnTexel(roCase.m_fV1) + 1);
        // All bits of the lower bound must be in the answer, and further bits are allowed here. In
        // the second case columns 4 to 12 widen to 3 to 13.
        EXPECT_EQ(uiUnder & uiRead, uiRead) << roCase.m_fU0 << " " << roCase.m_fV0;
        // No climate that weighs nothing within a block and a margin of the rectangle.
        const int iNear = CLandscape::s_iClimateBlock + 2;
        const std::uint32_t uiNear =
            fnWeighed(fnTexel(roCase.m_fU0) - iNear, fnTexel(roCase.m_fV0) - iNear, fnTexel(roCase.m_fU1) + iNear, fnTexel(roCase.m_fV1) + iNear);
        // No bit of the answer may lie outside the wider bound. Its margin leaves room for an
        // answer found by whole blocks of texels.
        EXPECT_EQ(uiUnder & ~uiNear, 0u) << roCase.m_fU0 << " " << roCase.m_fV0;
        // An answer that ignored the coordinates and gave the whole mask each time would leave
        // this false.
        bNarrower = bNarrower || uiUnder != uiWhole;
    }
    EXPECT_TRUE(bNarrower) << "a part of the hills names fewer climates than the whole";

    // The terrain's material hands them to its program to be built in.
    poLandscape->BuildTerrainProperties();
    poLandscape->ApplyLandscapeMaterial(*spShape);
    const auto* poClimates = dynamic_cast<const Scene_CFloatExtraData*>(spShape->GetExtraData("VZ_CLIMATES"));
    ASSERT_NE(poClimates, nullptr);
    // The shape still has the coordinates of the last case, so the query gives the mask that was
    // attached. Eight bits fit a float exactly, so the equality is exact too.
    EXPECT_EQ(poClimates->GetValue(), static_cast<float>(poLandscape->m_fn_uiClimatesUnder(*spShape)));
}
