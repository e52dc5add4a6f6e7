// The landscape's configuration and climates: Landscape.xml, the climate table, the weighting,
// the colour sampling, the texel reads of every pixel format and the field placement.
#include "LandscapeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Exercises CLandscape on small artificial grids and images whose results can be worked out by
// hand. The climate table is both input and output: tests put images into its entries, and
// weighting or sampling a point leaves the weights in those same entries, to be read before the
// next call overwrites them. Field placement works on the grid instead, from heights, overrides
// and built-up marks set beforehand. The mapping sizes are shared by the whole process, so the
// fixture resets them around each test.
class LandscapeClimates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fnUseWorkingFolderAsData();
        // The getter returns a reference to the shared sizes, so assigning to it restores the
        // defaults whatever an earlier test loaded.
        Landscape_fnGetMappingSizes() = LandscapeMappingSizes();
    }
    // Resetting again afterwards keeps sizes loaded here from reaching tests outside this fixture.
    void TearDown() override { Landscape_fnGetMappingSizes() = LandscapeMappingSizes(); }

    // Landscapes get this node as a raw pointer. They are locals of the test body and go first, so
    // the node outlives them.
    Scene_TPointer<Scene_CNode> m_spScene = WorldTestkit_fnMakeScene();
};

// Pixel data of one colour: every pixel (r, g, b, a) in the format's own byte order.
Render_PPixelData fnSolid(const Render_SPixelFormat& _roFormat, std::uint8_t _ui8R, std::uint8_t _ui8G, std::uint8_t _ui8B,
                          std::uint8_t _ui8A = 255)
{
    // 4 x 4 pixels make the 16 passes of the loop below. Formats other than the two handled there
    // keep the pixels as constructed.
    auto spPixels = std::make_shared<Render_CPixelData>(4, 4, _roFormat);
    std::uint8_t* pui8Pixels = spPixels->m_fn_pui8GetPixels();
    for (int i = 0; i < 16; ++i)
        if (_roFormat.m_eFormat == Render_EFormat::RGB24)
        {
            // Blue comes first in memory, then green, then red, at three bytes a pixel without
            // padding between rows.
            pui8Pixels[3 * i] = _ui8B;
            pui8Pixels[3 * i + 1] = _ui8G;
            pui8Pixels[3 * i + 2] = _ui8R;
        }
        else if (_roFormat.m_eFormat == Render_EFormat::RGBA32)
        {
            pui8Pixels[4 * i] = _ui8B;
            pui8Pixels[4 * i + 1] = _ui8G;
            pui8Pixels[4 * i + 2] = _ui8R;
            pui8Pixels[4 * i + 3] = _ui8A;
        }
    return spPixels;
}

// Red goes into the lowest byte and alpha into the highest, so (1, 2, 3, 4) gives 0x04030201.
// Arguments must stay within 0 to 255 or they spill into the next channel.
std::uint32_t fnPacked(std::uint32_t _uiR, std::uint32_t _uiG, std::uint32_t _uiB, std::uint32_t _uiA)
{
    return _uiR | _uiG << 8 | _uiB << 16 | _uiA << 24;
}

// An uncompressed 2 x 2 TGA of one colour, rows from the top.
std::string fnTga(std::uint8_t _ui8R, std::uint8_t _ui8G, std::uint8_t _ui8B)
{
    // A TGA header is 18 bytes. Those left at zero mean no identifier and no colour map; the ones
    // set below are the type (2, uncompressed true colour), the low bytes of width and height, the
    // 24 bits per pixel and the flag for a top-left origin.
    std::string strBytes(18, '\0');
    strBytes[2] = 2;
    strBytes[12] = 2;
    strBytes[14] = 2;
    strBytes[16] = 24;
    strBytes[17] = 0x20;
    // Four pixels follow the header directly, with blue first as the format demands.
    for (int i = 0; i < 4; ++i)
        strBytes += {static_cast<char>(_ui8B), static_cast<char>(_ui8G), static_cast<char>(_ui8R)};
    return strBytes;
}

} // namespace

TEST_F(LandscapeClimates, TheMappingSizesComeFromLandscapeXmlAndKeepTheirDefaultsOtherwise)
{
    LandscapeReports oReports;
    // The test has written no configuration yet: the load must leave the defaults and report
    // nothing.
    CLandscape::LoadConfig();
    // Bound once to the shared object, so the reloads below show through it.
    const LandscapeMappingSizes& roSizes = Landscape_fnGetMappingSizes();
    EXPECT_EQ(roSizes.m_fGrass, 25.0f);
    EXPECT_EQ(roSizes.m_fDetail, 25.0f);
    EXPECT_EQ(roSizes.m_fField1, 300.0f);
    EXPECT_EQ(roSizes.m_fField2, 150.0f);
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);

    // Malformed: the defaults stay, reported.
    fnWriteDataFile("gameplay/stagebuilder/landscape.xml", "<landscape><mapping grass=\"40\"></landscape");
    // The closing tag lacks its last bracket. The mapping element before it is complete, yet its
    // 40 must not be applied.
    CLandscape::LoadConfig();
    EXPECT_EQ(roSizes.m_fGrass, 25.0f);
    EXPECT_EQ(oReports.m_fn_uiCount(), 1u);

    // Found whatever the case of its folders; C-locale numbers; a missing attribute keeps its value.
    fnWriteDataFile("gameplay/stagebuilder/landscape.xml",
                    "<anything><other grass=\"1\"/><mapping grass=\"12.5\" field1=\"7\"/><mapping detail=\"3.25\"/></anything>");
    // The root's name does not matter, the other element's grass is ignored, and both mapping
    // elements count: the second adds detail without undoing the first one's grass and field1.
    CLandscape::LoadConfig();
    EXPECT_EQ(roSizes.m_fGrass, 12.5f);
    EXPECT_EQ(roSizes.m_fDetail, 3.25f);
    EXPECT_EQ(roSizes.m_fField1, 7.0f);
    EXPECT_EQ(roSizes.m_fField2, 150.0f);
}

TEST_F(LandscapeClimates, TheClimateTableIsMadeOnceInSceneUnits)
{
    CLandscape oLandscape(nullptr, false);
    oLandscape.InitClimates();
    // The table is indexed by climate kind, so an entry's m_iKind equals its position.
    std::vector<LandscapeClimate>& rvecClimates = oLandscape.GetClimates();
    ASSERT_EQ(rvecClimates.size(), static_cast<std::size_t>(CLIMAT_MAX));
    const LandscapeClimate& roLand = rvecClimates[CLIMAT_LAND];
    EXPECT_EQ(roLand.m_iKind, CLIMAT_LAND);
    EXPECT_FLOAT_EQ(roLand.m_fAltitudeMin, -200.0f);
    EXPECT_FLOAT_EQ(roLand.m_fAltitudeMax, 300.0f);
    EXPECT_FLOAT_EQ(roLand.m_fAltitudeTransition, 50.0f);
    EXPECT_FLOAT_EQ(rvecClimates[CLIMAT_FIELD2].m_fAltitudeMax, 80.0f);
    EXPECT_EQ(rvecClimates[CLIMAT_SNOW].m_uiDebugColour, 0xFFFFFFFFu);
    // A value set by hand marks the table. It survives the second InitClimates, and the size stays
    // the same, which shows that the call neither rebuilds nor appends.
    rvecClimates[CLIMAT_LAND].m_fFlatWeight = 9.0f;
    oLandscape.InitClimates();
    EXPECT_EQ(oLandscape.GetClimates().size(), static_cast<std::size_t>(CLIMAT_MAX));
    EXPECT_EQ(oLandscape.GetClimates()[CLIMAT_LAND].m_fFlatWeight, 9.0f);
}

TEST_F(LandscapeClimates, WeightsFollowAltitudeSlopeAndSea)
{
    std::unique_ptr<CLandscape> poLandscape = WorldTestkit_fnMakeLandscape({}, m_spScene.get());
    const Scene_CPoint3 oUp(0.0f, 0.0f, 1.0f);
    // One point with its ground normal and the weights it should get; climates not listed are
    // expected at 0.
    struct SCase
    {
        const char* m_szName;
        Scene_CPoint3 m_oPosition;
        Scene_CPoint3 m_oNormal;
        std::vector<std::pair<int, float>> m_vecWeights; // the non-zero ones
    };
    // Weights under 0.3 times the largest are cut to 0. At 325, half of land's 1.5 is left, 0.75;
    // the cut is then 0.225 and slope's 0.3 stays. On low ground the cut is 0.45 and the same 0.3
    // goes. On the wall it is about 59.9, well above 30.3.
    const SCase aoCases[] = {
        // Far above every band: land is forced to 1.
        {"far above", {50.0f, 50.0f, 10000.0f * 0.2f + 1000.0f}, oUp, {{CLIMAT_LAND, 1.0f}}},
        // Land 1.5 and slope 0.3: the slope falls under 0.3 x 1.5.
        {"low flat ground", {50.0f, 50.0f, 100.0f}, oUp, {{CLIMAT_LAND, 1.5f}}},
        // Half-way into land's upper transition (300 to 350).
        {"land's transition", {50.0f, 50.0f, 325.0f}, oUp, {{CLIMAT_LAND, 0.75f}, {CLIMAT_SLOPE, 0.3f}}},
        // A wall: high slope 199.6 leaves slope's 30.3 under the cut.
        {"a wall", {50.0f, 50.0f, 100.0f}, {1.0f, 0.0f, 0.0f}, {{CLIMAT_SLOPEHIGH, 199.6f}}},
    };
    for (const SCase& roCase : aoCases)
    {
        poLandscape->ComputeClimateWeights(roCase.m_oPosition, roCase.m_oNormal);
        std::vector<float> vecExpected(CLIMAT_MAX, 0.0f);
        float fSum = 0.0f;
        for (const auto& [iKind, fWeight] : roCase.m_vecWeights)
        {
            vecExpected[static_cast<std::size_t>(iKind)] = fWeight;
            fSum += fWeight;
        }
        for (int iKind = 0; iKind < CLIMAT_MAX; ++iKind)
            EXPECT_NEAR(poLandscape->GetClimates()[static_cast<std::size_t>(iKind)].m_fWeight, vecExpected[static_cast<std::size_t>(iKind)], 1e-3f)
                << roCase.m_szName << " climate " << iKind;
        // The sum covers the weights left after the cut, for example 0.75 + 0.3 = 1.05 in land's
        // transition.
        EXPECT_NEAR(poLandscape->GetClimateWeightSum(), fSum, 1e-3f) << roCase.m_szName;
    }

    // A sea vertex at or above the point: sand 10000 wipes the rest out.
    poLandscape->SetClimateOverride(5, 5, CLIMAT_SAND);
    // Vertices stand 10 units apart, so the points at (51, 52) below fall to vertex (5, 5). The
    // sand override and the sea level together make it a sea vertex.
    poLandscape->SetSeaLevel(5, 5, 12.0f);
    // 12 is exactly the sea level and shows that the limit is included; 5 lies below it.
    for (const float fZ : {12.0f, 5.0f})
    {
        poLandscape->ComputeClimateWeights(Scene_CPoint3(51.0f, 52.0f, fZ), oUp);
        EXPECT_EQ(poLandscape->GetClimates()[CLIMAT_SAND].m_fWeight, 10000.0f) << fZ;
        EXPECT_EQ(poLandscape->GetClimates()[CLIMAT_LAND].m_fWeight, 0.0f) << fZ;
        EXPECT_EQ(poLandscape->GetClimateWeightSum(), 10000.0f) << fZ;
    }
    // Above the water: 1 / height above it is added, here under the cut.
    poLandscape->ComputeClimateWeights(Scene_CPoint3(51.0f, 52.0f, 15.0f), oUp);
    // Three units above the water add 1/3, which is under land's cut of 0.3 x 1.5 = 0.45.
    EXPECT_EQ(poLandscape->GetClimates()[CLIMAT_SAND].m_fWeight, 0.0f);
    poLandscape->ComputeClimateWeights(Scene_CPoint3(51.0f, 52.0f, 12.5f), oUp);
    // Half a unit above gives 1 / 0.5 = 2, now the largest weight, so it stays.
    EXPECT_FLOAT_EQ(poLandscape->GetClimates()[CLIMAT_SAND].m_fWeight, 2.0f);
}

TEST_F(LandscapeClimates, ColoursBlendTheClimatesAndFieldCellsOwnTheirWeights)
{
    std::unique_ptr<CLandscape> poLandscape = WorldTestkit_fnMakeLandscape({}, m_spScene.get());
    std::vector<LandscapeClimate>& rvecClimates = poLandscape->GetClimates();
    // The images go straight into the table, with no files involved. As they are of one colour,
    // the result does not depend on which texel a position maps to.
    rvecClimates[CLIMAT_LAND].m_spColourImage = fnSolid(Render_SPixelFormat::m_fn_oRGB24(), 10, 100, 200);
    rvecClimates[CLIMAT_SLOPE].m_spColourImage = fnSolid(Render_SPixelFormat::m_fn_oRGB24(), 110, 0, 0);
    rvecClimates[CLIMAT_LAND].m_spGrassImage = fnSolid(Render_SPixelFormat::m_fn_oRGBA32(), 128, 64, 0, 255);
    const Scene_CPoint3 oUp(0.0f, 0.0f, 1.0f);

    // Land alone far above the bands: its texel.
    LandscapeColour oColour;
    poLandscape->SampleColour(oColour, Scene_CPoint3(20.0f, 20.0f, 5000.0f), oUp, 255.0f, true);
    EXPECT_FLOAT_EQ(oColour.r, 10.0f);
    EXPECT_FLOAT_EQ(oColour.g, 100.0f);
    EXPECT_FLOAT_EQ(oColour.b, 200.0f);
    EXPECT_EQ(oColour.a, 0.0f);
    // The byte weight is the climate's share of the sum, scaled by the 255 passed in. Land is
    // alone here and takes all of it.
    EXPECT_EQ(rvecClimates[CLIMAT_LAND].m_ui8Weight, 255);
    EXPECT_EQ(rvecClimates[CLIMAT_SLOPE].m_ui8Weight, 0);

    // Land 0.75 and slope 0.3 blend by weight.
    const LandscapeColour oBlend = poLandscape->SampleColour(oColour, Scene_CPoint3(20.0f, 20.0f, 325.0f), oUp, 255.0f, true);
    // The sum is 1.05, so red is (7.5 + 33) / 1.05, about 38.57. Slope has no blue, which leaves
    // 150 / 1.05, about 142.86. The result is kept as a copy because oColour is filled again
    // below.
    EXPECT_NEAR(oBlend.r, (10.0f * 0.75f + 110.0f * 0.3f) / 1.05f, 1e-3f);
    EXPECT_NEAR(oBlend.b, 200.0f * 0.75f / 1.05f, 1e-3f);
    // The share is truncated, not rounded: 255 x 0.75 / 1.05 is 182.14 and gives 182.
    EXPECT_EQ(rvecClimates[CLIMAT_LAND].m_ui8Weight, static_cast<std::uint8_t>(255.0f * 0.75f / 1.05f));

    // A field cell: its own climate's byte 255, the others 0, and A 255.
    poLandscape->SetClimateOverride(2, 2, CLIMAT_FIELD1);
    const LandscapeColour oField = poLandscape->SampleColour(oColour, Scene_CPoint3(20.0f, 20.0f, 325.0f), oUp, 255.0f, true);
    for (int iKind = 0; iKind < CLIMAT_MAX; ++iKind)
        EXPECT_EQ(rvecClimates[static_cast<std::size_t>(iKind)].m_ui8Weight, iKind == CLIMAT_FIELD1 ? 255 : 0) << iKind;
    EXPECT_EQ(oField.a, 255.0f);
    // The override changes the byte weights and alpha, while the colour is still the blend of land
    // and slope found at this point before.
    EXPECT_NEAR(oField.r, oBlend.r, 1e-3f);

    // The grass colour: weighted grass texels over 1.28 x the weight.
    const LandscapeColour oGrass = poLandscape->SampleColourAt(oColour, Scene_CPoint3(20.0f, 20.0f, 5000.0f), oUp);
    // Land is the one climate with weight at this height, so its grass texel is simply divided by
    // 1.28: 128 gives 100 and 64 gives 50.
    EXPECT_FLOAT_EQ(oGrass.r, 100.0f);
    EXPECT_FLOAT_EQ(oGrass.g, 50.0f);
    EXPECT_FLOAT_EQ(oGrass.a, 255.0f / 1.28f);
}

TEST_F(LandscapeClimates, TexelsAreReadInEveryFormatAndAnUnknownOneGivesZero)
{
    LandscapeReports oReports;
    // RGB24 has no alpha and reads as 0 there. The temporary image lives until the end of the full
    // expression, so the raw pointer is valid during the call.
    EXPECT_EQ(CLandscape::SampleTexel(0.3f, 0.6f, fnSolid(Render_SPixelFormat::m_fn_oRGB24(), 1, 2, 3).get()), fnPacked(1, 2, 3, 0));
    // 1.3 lies beyond the image's edge. In an image of one colour this checks that a texel of the
    // image is still read, not which one.
    EXPECT_EQ(CLandscape::SampleTexel(1.3f, 0.6f, fnSolid(Render_SPixelFormat::m_fn_oRGBA32(), 1, 2, 3, 4).get()), fnPacked(1, 2, 3, 4));

    auto spPalette = std::make_shared<Render_CPixelData>(4, 4, Render_SPixelFormat::m_fn_oPAL8(true));
    // Row 1, column 2 of a 4 x 4 image, which u = 0.5 and v = 0.25 select: 0.5 x 4 = 2 and 0.25 x
    // 4 = 1.
    spPalette->m_fn_pui8GetPixels()[1 * 4 + 2] = 7;
    // The palette entry holds alpha, red, green and blue from the top byte down, so the sampler
    // has to reorder it for a result with red lowest.
    spPalette->m_fn_rauiGetPalette()[7] = 0x80102030;
    EXPECT_EQ(CLandscape::SampleTexel(0.5f, 0.25f, spPalette.get()), fnPacked(0x10, 0x20, 0x30, 0x80));
    EXPECT_EQ(CLandscape::SampleTexel(0.0f, 0.0f, spPalette.get()), 0u);

    // DXT1: the mean of the block's two end colours, opaque. White and black give half grey;
    // pure red (5 bits) and pure blue give half of each.
    auto spBlocks = std::make_shared<Render_CPixelData>(8, 4, Render_SPixelFormat::m_fn_oDXT1());
    // Two blocks of 8 bytes, each opening with two little-endian 5-6-5 colours: FFFF and 0000,
    // then F800 (red) and 001F (blue). The mean of 255 and 0 is truncated to 127.
    const std::uint8_t aui8Blocks[16] = {0xFF, 0xFF, 0x00, 0x00, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    std::memcpy(spBlocks->m_fn_pui8GetPixels(), aui8Blocks, sizeof aui8Blocks);
    EXPECT_EQ(CLandscape::SampleTexel(0.1f, 0.9f, spBlocks.get()), fnPacked(127, 127, 127, 255));
    // u = 0.6 on a width of 8 is column 4, the first one of the second block.
    EXPECT_EQ(CLandscape::SampleTexel(0.6f, 0.1f, spBlocks.get()), fnPacked(127, 0, 127, 255));

    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
    auto spDxt3 = std::make_shared<Render_CPixelData>(4, 4, Render_SPixelFormat::m_fn_oDXT3());
    EXPECT_EQ(CLandscape::SampleTexel(0.5f, 0.5f, spDxt3.get()), 0u);
    // The unsupported format is reported as well as read as 0, so the count rises from 0 to
    // exactly 1.
    EXPECT_EQ(oReports.m_fn_uiCount(), 1u);
    EXPECT_EQ(CLandscape::SampleTexel(0.5f, 0.5f, nullptr), 0u);
}

TEST_F(LandscapeClimates, TexturesAreFoundRegardlessOfCaseAndFallBackToTheDefaultThenToNothing)
{
    // The expected paths keep the spelling the code asks for, while the files written below differ
    // from it in case.
    const std::string strFolder = StageBuilder_GetDataPath() + "TQ_Stages\\textures\\";
    fnWriteDataFile("tq_stages/TEXTURES/land.tga", fnTga(40, 50, 60));
    fnWriteDataFile("tq_stages/TEXTURES/default_snow.dds", "not a picture at all");
    CLandscape oLandscape(nullptr, false);
    // Textures are named before InitClimates, which loads the images when it makes the table.
    oLandscape.SetClimateTexture(CLIMAT_LAND, "Land.tga");
    oLandscape.SetClimateTexture(CLIMAT_SNOW, "Missing.dds");
    EXPECT_EQ(oLandscape.GetClimateTexturePath(CLIMAT_LAND), strFolder + "Land.tga");
    // The missing file gives way to the default as soon as that one exists. That its content is no
    // picture shows only when it is loaded.
    EXPECT_EQ(oLandscape.GetClimateTexturePath(CLIMAT_SNOW), strFolder + "Default_Snow.dds");

    LandscapeReports oReports;
    oLandscape.InitClimates();
    const std::vector<LandscapeClimate>& rvecClimates = oLandscape.GetClimates();
    ASSERT_NE(rvecClimates[CLIMAT_LAND].m_spColourImage, nullptr);
    // The file has 24 bits a pixel, hence alpha 0.
    EXPECT_EQ(CLandscape::SampleTexel(0.5f, 0.5f, rvecClimates[CLIMAT_LAND].m_spColourImage.get()), fnPacked(40, 50, 60, 0));
    // No "_Grass" file: the grass is the colour image.
    EXPECT_EQ(rvecClimates[CLIMAT_LAND].m_spGrassImage, rvecClimates[CLIMAT_LAND].m_spColourImage);
    // An unreadable default and a missing one leave no image, and sampling reads 0.
    EXPECT_EQ(rvecClimates[CLIMAT_SNOW].m_spColourImage, nullptr);
    // Slope was given no texture and no default file was written for it, so its image stays null.
    EXPECT_EQ(rvecClimates[CLIMAT_SLOPE].m_spColourImage, nullptr);
    EXPECT_GE(oReports.m_fn_uiCount(), 1u);
    LandscapeColour oColour;
    // A landscape without a grid must still be sampled without failing. At this height land alone
    // has weight, and it has no image.
    CLandscape oUngridded(nullptr, false);
    oUngridded.InitClimates();
    oUngridded.SampleColour(oColour, Scene_CPoint3(0.0f, 0.0f, 5000.0f), Scene_CPoint3(0.0f, 0.0f, 1.0f), 255.0f, false);
    EXPECT_EQ(oColour.r, 0.0f);
}

TEST_F(LandscapeClimates, FieldsUnderSixtyPercentAreAllKept)
{
    // 30 cells make 31 vertices a side, 10 units apart over the 300.
    WorldTestkit_SLandscapeShape oShape;
    oShape.m_usCells = 30;
    oShape.m_fMaxX = oShape.m_fMaxY = 300.0f;
    std::unique_ptr<CLandscape> poLandscape = WorldTestkit_fnMakeLandscape(oShape, m_spScene.get());
    // Columns 16 on stand above the fields' band; column 15 is too steep beside them.
    WorldTestkit_fnSetHeights(*poLandscape, [](int _iX, int) { return _iX >= 16 ? 500.0f : 0.0f; });
    // A hedged-field patch from the race path, 7 x 7 around (5, 5).
    for (int iX = 2; iX <= 8; ++iX)
        for (int iY = 2; iY <= 8; ++iY)
            poLandscape->SetClimateOverride(iX, iY, CLIMAT_FIELD2);
    // A town at (12, 20) keeps the fields two vertices away.
    poLandscape->MarkBuiltUp(12, 20);
    // Placement comes last because it depends on the heights, the overrides and the built-up marks
    // set above.
    poLandscape->PlaceFields();

    EXPECT_EQ(poLandscape->GetMapValue(5, 5), CLIMAT_FIELD2);
    EXPECT_EQ(poLandscape->GetMapValue(8, 5), CLIMAT_FIELD2);
    // The vertex just outside the patch stays empty: new fields do not grow right up to those
    // already there.
    EXPECT_EQ(poLandscape->GetMapValue(9, 5), LANDSCAPE_NO_CLIMATE_OVERRIDE);
    EXPECT_EQ(poLandscape->GetMapValue(5, 20), CLIMAT_FIELD1);
    EXPECT_EQ(poLandscape->GetMapValue(12, 20), LANDSCAPE_NO_CLIMATE_OVERRIDE);
    EXPECT_EQ(poLandscape->GetMapValue(20, 20), LANDSCAPE_NO_CLIMATE_OVERRIDE);
    int iCandidatesLeft = 0;
    // With nothing dropped, the marks still set to 1 are all the candidates there were, and their
    // count gives the ratio back.
    for (int iX = 0; iX < 31; ++iX)
        for (int iY = 0; iY < 31; ++iY)
            iCandidatesLeft += poLandscape->GetVertexInfo(iX, iY).m_fFieldMarkX == 1.0f;
    EXPECT_GT(poLandscape->m_fFieldRatio, 0.0f);
    // Columns 0 to 14 at most can hold candidates, 15 of 31 or about 0.48, so the limit of 0.6 is
    // not reached.
    EXPECT_LT(poLandscape->m_fFieldRatio, 0.6f);
    EXPECT_FLOAT_EQ(poLandscape->m_fFieldRatio, static_cast<float>(iCandidatesLeft) / (31.0f * 31.0f));
}

TEST_F(LandscapeClimates, AnAllCandidateGridDropsTheBlocksItsDrawsPick)
{
    WorldTestkit_SLandscapeShape oShape;
    oShape.m_usCells = 60;
    oShape.m_fMaxX = oShape.m_fMaxY = 600.0f;
    std::unique_ptr<CLandscape> poLandscape = WorldTestkit_fnMakeLandscape(oShape, m_spScene.get());
    poLandscape->PlaceFields();
    // Flat ground makes every vertex a candidate, a ratio of 1, which is then set to the limit.
    EXPECT_EQ(poLandscape->m_fFieldRatio, 0.6f);
    // The draws of a generator seeded with 0, one per block of 10 x 10 (x outer), against
    // p = (1 - 0.6) / 1.
    const std::vector<std::pair<int, int>> vecDropped = {
        {20, 10}, {20, 40}, {30, 60}, {40, 30}, {40, 40}, {40, 50}, {40, 60},
        {50, 50}, {50, 60}, {60, 0},  {60, 10}, {60, 30}, {60, 40},
    };
    // Filled with x in the outer loop, the order of the list above, since the vectors are compared
    // element by element. An additional draw before or between these would shift the ones after it
    // and change the list.
    std::vector<std::pair<int, int>> vecActual;
    for (int iI = 0; iI <= 60; iI += 10)
        for (int iJ = 0; iJ <= 60; iJ += 10)
            if (poLandscape->GetVertexInfo(iI, iJ).m_fFieldMarkX == 0.0f)
                vecActual.emplace_back(iI, iJ);
    EXPECT_EQ(vecActual, vecDropped);
    // Inside a kept block the fields spread; inside a dropped one nothing is left.
    for (int iI = 0; iI < 60; iI += 10)
        for (int iJ = 0; iJ < 60; iJ += 10)
        {
            // The loops stop before 60 because the vertex 5 further on would lie off the 61 x 61
            // grid. Dropped blocks that start at 60 are thus checked by their marks alone.
            const bool bDropped = std::find(vecDropped.begin(), vecDropped.end(), std::pair{iI, iJ}) != vecDropped.end();
            EXPECT_EQ(poLandscape->GetMapValue(iI + 5, iJ + 5), bDropped ? LANDSCAPE_NO_CLIMATE_OVERRIDE : CLIMAT_FIELD1) << iI << " " << iJ;
        }
}
