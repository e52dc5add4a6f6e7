// A picture sprite map turned into a scene's texture, material and mesh.
#include "MeshTestSupport.h"

#include "mesh/Element.h"
#include "mesh/Material.h"
#include "mesh/Mesh.h"
#include "mesh/Texture.h"

namespace {

using SceneSpriteMapTest = MeshFixture;

// The low three bytes read FF 00 FF from either end, so the marker looks the same whichever order
// the colour bytes are taken in. Its top byte, the alpha, is full.
constexpr std::uint32_t g_uiMarker = 0xFFFF00FFu;

// An 8 × 4 picture of two sprites, (0, 0)-(1, 1) and (4, 0)-(5, 1) from the top left, whose
// other pixels are black with the alpha given; 24 bits drops the alpha.
TPicBytes fnTwoSpritePicture(std::uint8_t _uiAlpha, int _iDepth)
{
    std::vector<std::uint32_t> vecTopDown(32, static_cast<std::uint32_t>(_uiAlpha) << 24);
    // An index is row * 8 + column, so 9 is (1, 1) and 13 is (5, 1). Each sprite is marked only at
    // its top left and bottom right pixels.
    vecTopDown[0] = vecTopDown[9] = vecTopDown[4] = vecTopDown[13] = g_uiMarker;
    std::vector<std::uint32_t> vecBottomUp;
    // Appending the last row first turns the picture over: the marker at index 0 ends at 24, and
    // the one at 9 ends at 17.
    for (int iRow = 3; iRow >= 0; --iRow)
        vecBottomUp.insert(vecBottomUp.end(), vecTopDown.begin() + iRow * 8, vecTopDown.begin() + iRow * 8 + 8);
    if (_iDepth == 32)
        return fnTga32(8, 4, vecBottomUp);
    STgaLayout oLayout;
    oLayout.m_uiWidth = 8;
    oLayout.m_uiHeight = 4;
    oLayout.m_uiDepth = 24;
    // Shifts 0, 8 and 16 push the three low bytes of a pixel, lowest first, and stop before the
    // alpha at 24. The 32 pixels become 96 bytes.
    for (const std::uint32_t uiPixel : vecBottomUp)
        for (int iShift = 0; iShift < 24; iShift += 8)
            oLayout.m_vecPixels.push_back(static_cast<std::uint8_t>(uiPixel >> iShift));
    return fnTgaBytes(oLayout);
}

TEST_F(SceneSpriteMapTest, TheBlendModeFollowsTheDepthAndTheAlphaOfThePicture)
{
    struct SCase
    {
        const char* m_szCase;
        std::uint8_t m_uiAlpha;
        int m_iDepth;
        int m_iBlend;
    };
    // The markers have alpha 255, so a fill of 0 leaves just the two extremes and gives blend 2,
    // while a fill of 128 adds a value between them and gives 3. At 24 bits the alpha never
    // reaches the file.
    const SCase aoCases[] = {
        {"24 bits", 255, 24, 1},
        {"32 bits of binary alpha", 0, 32, 2},
        {"32 bits of blended alpha", 128, 32, 3},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szCase);
        // Each pass writes over the same picture, so the write has to come before the build that
        // reads it.
        fnWritePicFile("maps/menu.tga", fnTwoSpritePicture(roCase.m_uiAlpha, roCase.m_iDepth));
        Msh_Scene oScene(&m_oBlock);
        oScene.SetNumTextures(1);
        oScene.SetNumMaterials(1);
        oScene.SetNumMeshes(1);
        ASSERT_EQ(oScene.BuildFromSpriteMap(0, "menu.spr", "maps", "textures/"), 1);
        EXPECT_EQ(oScene.GetMaterial(0)->GetBlend(), roCase.m_iBlend);
        EXPECT_EQ(oScene.GetMaterial(0)->GetTexture(), 0);
    }
}

TEST_F(SceneSpriteMapTest, TheMeshCarriesTwoWedgesPerSprite)
{
    fnWritePicFile("maps/menu.tga", fnTwoSpritePicture(255, 32));
    // Two items of each kind are made and the second is built, so a build that ignored its index
    // would show up in item 0.
    Msh_Scene oScene(&m_oBlock);
    oScene.SetNumTextures(2);
    oScene.SetNumMaterials(2);
    oScene.SetNumMeshes(2);
    ASSERT_EQ(oScene.BuildFromSpriteMap(1, "menu.spr", "maps", "textures/"), 1);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
    EXPECT_EQ(oScene.GetTexture(1)->GetNumFiles(), 1);
    // The texture keeps the .spr name behind the texture prefix, although the pixels were read
    // from the .tga in the maps folder.
    EXPECT_STREQ(oScene.GetTexture(1)->GetFile(0), "textures/menu.spr");
    const Msh_Mesh* poMesh = oScene.GetMesh(1);
    EXPECT_STREQ(poMesh->GetName(), "menu");
    ASSERT_EQ(poMesh->GetNumElements(), 1);
    const Msh_Element* poElement = poMesh->GetElement(0);
    EXPECT_EQ(poElement->GetMaterial(), 1);
    EXPECT_EQ(poElement->GetWedgeFormat(), 3);
    EXPECT_EQ(poElement->GetNumFaces(), 0);
    ASSERT_EQ(poElement->GetNumWedges(), 4);
    // Position x, y, z, colour word, u, v of each wedge.
    const float afExpected[4][5] = {
        {0, 0, 0, 0.0f, 0.0f}, {8, 4, 0, 0.25f, 0.5f}, {0, 0, 0, 0.5f, 0.0f}, {8, 4, 0, 0.75f, 0.5f}};
    // The far u and v lie one pixel past the last marker: the first sprite ends at 2 / 8 = 0.25
    // and 2 / 4 = 0.5, the second at 6 / 8 = 0.75. Both sprites have the same positions, so only u
    // tells them apart.
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        // Offsets are in bytes: three floats at 0, 4 and 8, the colour word at 12, then u at 16
        // and v at 20.
        const std::uint8_t* pWedge = poElement->GetWedge(i);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Plat_fnReadF32(pWedge + 4 * k), afExpected[i][k]);
        EXPECT_EQ(Plat_fnReadU32(pWedge + 12), 0xFFFFFFFFu);
        EXPECT_EQ(Plat_fnReadF32(pWedge + 16), afExpected[i][3]);
        EXPECT_EQ(Plat_fnReadF32(pWedge + 20), afExpected[i][4]);
    }
    EXPECT_EQ(poMesh->GetMax()[0], 8.0f);
    EXPECT_EQ(poMesh->GetMax()[1], 4.0f);
    EXPECT_EQ(poMesh->GetMin()[0], 0.0f);
    // The other items are left alone.
    EXPECT_EQ(oScene.GetMesh(0)->GetNumElements(), 0);
}

TEST_F(SceneSpriteMapTest, AMissingPictureOrItemIsReportedAndBuildsNothing)
{
    Msh_Scene oScene(&m_oBlock);
    oScene.SetNumTextures(1);
    oScene.SetNumMaterials(1);
    oScene.SetNumMeshes(1);
    EXPECT_EQ(oScene.BuildFromSpriteMap(0, "none.spr", "maps", "textures/"), 0);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("Spritemap maps/none.tga is missing")) << m_oReports.m_fn_strAll();
    EXPECT_EQ(oScene.GetMesh(0)->GetNumElements(), 0);

    // With a valid picture in place, index 1 in a scene of one item per kind is the only reason
    // left for the build to return 0.
    fnWritePicFile("maps/menu.tga", fnTwoSpritePicture(255, 32));
    EXPECT_EQ(oScene.BuildFromSpriteMap(1, "menu.spr", "maps", "textures/"), 0);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("no such material"));
}

} // namespace
