// Picture sprite maps (the quads found from marker pixels) and the texture tool's modes, mip
// maker and packer.
#include "picture/SpriteMap.h"
#include "picture/TextureTool.h"
#include "picture/TgaPicture.h"

#include "PictureTestSupport.h"

namespace {

class SpriteMapTest : public PictureFixture
{
};

class TextureToolTest : public PictureFixture
{
protected:
    std::vector<std::uint32_t> m_fn_vecLoad(const char* _szName, Pic_CLoadOptions* _poOptions)
    {
        std::vector<std::uint32_t> vecPixels(64 * 64, 0);
        EXPECT_EQ(m_oReader.m_fn_eLoad(_szName, 0, vecPixels.data(), 64, 64, 0, 0, _poOptions, nullptr, nullptr),
                  Pic_eResult_OK)
            << _szName;
        vecPixels.resize(static_cast<std::size_t>(_poOptions->m_uiWidth) * _poOptions->m_uiHeight);
        return vecPixels;
    }

    Pic_CTGA m_oReader;
};

struct SMarker
{
    std::uint32_t m_uiX;
    std::uint32_t m_uiRow; // from the top
};

// A W × H picture of grey pixels with magenta markers (of varied alphas) at the given places.
TPicBytes fnMarkedPicture(std::uint16_t _uiWidth, std::uint16_t _uiHeight, const std::vector<SMarker>& _vecMarkers)
{
    std::vector<std::uint32_t> vecPixels(static_cast<std::size_t>(_uiWidth) * _uiHeight, 0xFF808080u);
    std::uint32_t uiAlpha = 0;
    for (const SMarker& roMarker : _vecMarkers)
    {
        // Bottom-up: the top row is the last one.
        vecPixels[static_cast<std::size_t>(_uiHeight - 1 - roMarker.m_uiRow) * _uiWidth + roMarker.m_uiX] =
            (uiAlpha << 24) | PIC_SPRITE_MARKER;
        uiAlpha = (uiAlpha + 85) & 0xFF;
    }
    return fnTga32(_uiWidth, _uiHeight, vecPixels);
}

} // namespace

TEST_F(SpriteMapTest, MarkersGiveQuadsInTheOrderTheirStartsAreMet)
{
    struct SQuadExpected
    {
        std::uint32_t m_uiLeft, m_uiTop, m_uiRight, m_uiBottom; // pixels, right and bottom exclusive
    };
    struct SCase
    {
        const char* m_szCase;
        std::uint16_t m_uiWidth;
        std::uint16_t m_uiHeight;
        std::vector<SMarker> m_vecMarkers;
        std::vector<SQuadExpected> m_vecQuads;
    };
    const SCase aoCases[] = {
        {"one quad", 64, 32, {{10, 5}, {41, 20}}, {{10, 5, 42, 21}}},
        {"side by side", 160, 16, {{0, 2}, {100, 2}, {49, 9}, {149, 9}}, {{0, 2, 50, 10}, {100, 2, 150, 10}}},
        // The right quad ends first, on an earlier row: its end lies right of its own start.
        {"right ends first", 160, 16, {{0, 1}, {100, 1}, {149, 5}, {49, 9}}, {{0, 1, 50, 10}, {100, 1, 150, 6}}},
        {"stacked", 16, 32, {{2, 0}, {9, 3}, {2, 10}, {9, 15}}, {{2, 0, 10, 4}, {2, 10, 10, 16}}},
        // An unmatched start ends the count, whatever follows it.
        // The second quad never ends (the end marker belongs to the third, started at its left).
        {"unmatched start", 64, 32, {{1, 1}, {5, 3}, {20, 10}, {40, 10}, {45, 14}}, {{1, 1, 6, 4}}},
        {"no marker", 32, 32, {}, {}},
    };
    for (const SCase& roCase : aoCases)
    {
        fnWritePicFile("map.tga", fnMarkedPicture(roCase.m_uiWidth, roCase.m_uiHeight, roCase.m_vecMarkers));
        const Pic_CSpriteMap oMap("map.tga");
        ASSERT_EQ(oMap.m_fn_iGetNbQuads(), static_cast<int>(roCase.m_vecQuads.size())) << roCase.m_szCase;
        const float fWidth = roCase.m_uiWidth;
        const float fHeight = roCase.m_uiHeight;
        for (std::size_t i = 0; i < roCase.m_vecQuads.size(); ++i)
        {
            const Pic_SQuad* poQuad = oMap.m_fn_poGetQuad(static_cast<int>(i));
            ASSERT_NE(poQuad, nullptr);
            const SQuadExpected& roExpected = roCase.m_vecQuads[i];
            EXPECT_FLOAT_EQ(poQuad->m_fLeft, roExpected.m_uiLeft / fWidth) << roCase.m_szCase << " quad " << i;
            EXPECT_FLOAT_EQ(poQuad->m_fTop, roExpected.m_uiTop / fHeight) << roCase.m_szCase << " quad " << i;
            EXPECT_FLOAT_EQ(poQuad->m_fRight, roExpected.m_uiRight / fWidth) << roCase.m_szCase << " quad " << i;
            EXPECT_FLOAT_EQ(poQuad->m_fBottom, roExpected.m_uiBottom / fHeight) << roCase.m_szCase << " quad " << i;
        }
        EXPECT_EQ(oMap.m_fn_poGetQuad(oMap.m_fn_iGetNbQuads()), nullptr);
        EXPECT_EQ(oMap.m_fn_poGetQuad(-1), nullptr);
    }
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
}

TEST_F(SpriteMapTest, AtMost256QuadsAreCountedWhateverTheMarkers)
{
    // 600 starts in one row and 600 ends in the next: more markers in a row than quad records.
    std::vector<SMarker> vecMarkers;
    for (std::uint32_t uiRow : {0u, 1u})
        for (std::uint32_t x = 0; x < 600; ++x)
            vecMarkers.push_back({x, uiRow});
    fnWritePicFile("many.tga", fnMarkedPicture(1024, 4, vecMarkers));
    const Pic_CSpriteMap oMap("many.tga");
    EXPECT_EQ(oMap.m_fn_iGetNbQuads(), PIC_SPRITE_MAX_QUADS);
    EXPECT_FLOAT_EQ(oMap.m_fn_poGetQuad(255)->m_fLeft, 255.0f / 1024.0f);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("TGATOOLS : Too much Quad (max 256) ! (iIndex < 256)")) << m_oReports.m_fn_strAll();
}

TEST_F(SpriteMapTest, AMissingPictureIsMappedFromThePlaceholder)
{
    fnWritePicFile("null.tga", fnMarkedPicture(8, 8, {{1, 1}, {2, 2}}));
    const Pic_CSpriteMap oMap("absent.tga");
    EXPECT_EQ(oMap.m_fn_iGetNbQuads(), 1);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("TGA file missing:absent.tga.")) << m_oReports.m_fn_strAll();

    m_oReports.m_fn_vClear();
    const Pic_CSpriteMap oNone(nullptr);
    EXPECT_EQ(oNone.m_fn_iGetNbQuads(), 0);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("TGATOOLS : Bad texture name ! (_sTga !=NULL)")) << m_oReports.m_fn_strAll();
}

TEST_F(TextureToolTest, PackingTurnsPicturesIntoPackedFilesAndDeletingTakesThemBack)
{
    const TPicBytes vecA = fnTga32(2, 1, {0xFF010203u, 0x80040506u});
    fnWritePicFile("tex/a.tga", vecA);
    fnWritePicFile("tex/sub/b.tga", fnTgaFilled(4, 4, 0xFF00FF00u));
    fnWritePicFile("tex/notes.txt", {'n'});
    Pic_fnTextureTool(&m_oReader, "tex", Pic_eTextureTool_Pack);
    EXPECT_FALSE(std::filesystem::exists("tex/a.tga"));
    EXPECT_FALSE(std::filesystem::exists("tex/sub/b.tga"));
    EXPECT_TRUE(std::filesystem::exists("tex/a.ctz"));
    EXPECT_TRUE(std::filesystem::exists("tex/sub/b.ctz"));
    EXPECT_TRUE(std::filesystem::exists("tex/notes.txt"));
    // The packed file holds the picture's bytes exactly, and the reader finds it by either name.
    EXPECT_EQ(fnReadPicFile("tex/a.ctz"), fnPackedBytes(vecA));
    Pic_CLoadOptions oOptions;
    EXPECT_EQ(m_fn_vecLoad("tex/a.tga", &oOptions), (std::vector<std::uint32_t>{0xFF010203u, 0x80040506u}));

    Pic_fnTextureTool(&m_oReader, "tex", Pic_eTextureTool_DeletePacked);
    EXPECT_FALSE(std::filesystem::exists("tex/a.ctz"));
    EXPECT_FALSE(std::filesystem::exists("tex/sub/b.ctz"));
    EXPECT_TRUE(std::filesystem::exists("tex/notes.txt"));
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();

    // A picture that cannot be read is reported, left, and the walk goes on.
    m_oReports.m_fn_vClear();
    EXPECT_FALSE(Pic_fnPackTga(&m_oReader, "tex/absent.tga", true));
    EXPECT_TRUE(m_oReports.m_fn_bSaw("File tex/absent.tga not found cong!")) << m_oReports.m_fn_strAll();
    Pic_fnTextureTool(&m_oReader, nullptr, Pic_eTextureTool_Pack);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("Pas de path (_szPath)")) << m_oReports.m_fn_strAll();
}

TEST_F(TextureToolTest, MipFilesAreHalvedWithoutEdgeCopyAndDeletedAgain)
{
    // 8 × 4, each column pair of one value: the halvings average pairs and rows.
    std::vector<std::uint32_t> vecPixels;
    for (std::uint32_t uiRow = 0; uiRow < 4; ++uiRow)
        for (std::uint32_t x = 0; x < 8; ++x)
            vecPixels.push_back(0xFF000000u | (uiRow * 0x20 + (x / 2) * 0x08));
    fnWritePicFile("tex/wall.tga", fnTga32(8, 4, vecPixels));
    Pic_fnTextureTool(&m_oReader, "tex", Pic_eTextureTool_MakeMipFiles);
    // Mip-level files get none of their own when the tool runs again.
    Pic_fnTextureTool(&m_oReader, "tex", Pic_eTextureTool_MakeMipFiles);
    EXPECT_FALSE(std::filesystem::exists("tex/wall_mip_1_mip_1.tga"));

    Pic_CLoadOptions oLevel1;
    const std::vector<std::uint32_t> vecLevel1 = m_fn_vecLoad("tex/wall_mip_1.tga", &oLevel1);
    EXPECT_EQ(oLevel1.m_uiWidth, 4u);
    EXPECT_EQ(oLevel1.m_uiHeight, 2u);
    EXPECT_EQ(oLevel1.m_uiBPP, 32u);
    std::vector<std::uint32_t> vecExpected;
    for (std::uint32_t uiRow = 0; uiRow < 2; ++uiRow)
        for (std::uint32_t x = 0; x < 4; ++x)
            vecExpected.push_back(Pic_fnHalfSum(Pic_fnHalfSum(vecPixels[2 * uiRow * 8 + 2 * x], vecPixels[2 * uiRow * 8 + 2 * x + 1]),
                                                Pic_fnHalfSum(vecPixels[(2 * uiRow + 1) * 8 + 2 * x],
                                                              vecPixels[(2 * uiRow + 1) * 8 + 2 * x + 1])));
    EXPECT_EQ(vecLevel1, vecExpected);
    Pic_CLoadOptions oLevel2;
    EXPECT_EQ(m_fn_vecLoad("tex/wall_mip_2.tga", &oLevel2).size(), 2u);
    EXPECT_EQ(oLevel2.m_uiHeight, 1u);

    // The reader takes them for the levels they are.
    int iLevel = 2;
    std::vector<std::uint32_t> vecBuffer(64 * 64);
    Pic_CLoadOptions oOptions;
    EXPECT_EQ(m_oReader.m_fn_eLoad("tex/wall.tga", 0, vecBuffer.data(), 64, 64, 0, 0, &oOptions, &iLevel, nullptr),
              Pic_eResult_OK);
    EXPECT_EQ(iLevel, 0);
    EXPECT_EQ(oOptions.m_uiWidth, 2u);

    Pic_fnTextureTool(&m_oReader, "tex", Pic_eTextureTool_DeleteMipFiles);
    EXPECT_FALSE(std::filesystem::exists("tex/wall_mip_1.tga"));
    EXPECT_FALSE(std::filesystem::exists("tex/wall_mip_2.tga"));
    EXPECT_TRUE(std::filesystem::exists("tex/wall.tga"));
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();

    // A picture too large for the maker is reported and gets no level.
    fnWritePicFile("tex/big.tga", fnTgaFilled(1024, 1, 0));
    EXPECT_FALSE(Pic_fnMakeMipLevel(&m_oReader, "tex/big.tga", 1));
    EXPECT_FALSE(std::filesystem::exists("tex/big_mip_1.tga"));
    EXPECT_TRUE(m_oReports.m_fn_bSaw("Width of the texture is too big for loading.")) << m_oReports.m_fn_strAll();
}
