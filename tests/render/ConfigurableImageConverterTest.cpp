// The converter that compresses: the formats it chooses, compression through grids of whole
// blocks, the reuse of a destination, the chain of a single level, and what it refuses.
#include "render/ConfigurableImageConverter.h"

#include "picture/DxtCodec.h"

#include "RenderTestSupport.h"

#include <cstring>

TEST(ConfigurableImageConverterTest, IsAlwaysMadeWithTheIntermediateFormat)
{
    const std::unique_ptr<ConfigurableImageConverter> poConverter = ConfigurableImageConverter::m_fn_poCreate();
    ASSERT_NE(poConverter, nullptr);
    const Render_SPixelFormat& roFormat = poConverter->m_fn_roGetIntermediateFormat();
    EXPECT_EQ(roFormat.m_uiBits, 32u);
    const std::uint32_t auiMasks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    EXPECT_TRUE(std::equal(auiMasks, auiMasks + 4, roFormat.m_auiMasks));
}

TEST(ConfigurableImageConverterTest, ACompressedLayoutChoosesDxt1OrDxt3AndNeverDxt5)
{
    const std::unique_ptr<ConfigurableImageConverter> poConverter = ConfigurableImageConverter::m_fn_poCreate();
    struct SCase
    {
        const char* m_szName;
        Render_EPixelLayout m_eLayout;
        Render_EAlphaPref m_eAlpha;
        Render_SPixelFormat m_oSource;
        Render_EFormat m_eChosen;
    };
    const SCase aoCases[] = {
        {"opaque 24-bit", Render_EPixelLayout::Compressed, Render_EAlphaPref::Smooth, Render_SPixelFormat::m_fn_oRGB24(), Render_EFormat::DXT1},
        {"alpha, smooth", Render_EPixelLayout::Compressed, Render_EAlphaPref::Smooth, Render_SPixelFormat::m_fn_oRGBA32(), Render_EFormat::DXT3},
        {"alpha, default", Render_EPixelLayout::Compressed, Render_EAlphaPref::Default, Render_SPixelFormat::m_fn_oRGBA32(), Render_EFormat::DXT3},
        {"alpha, binary", Render_EPixelLayout::Compressed, Render_EAlphaPref::Binary, Render_SPixelFormat::m_fn_oRGBA32(), Render_EFormat::DXT1},
        {"alpha, none", Render_EPixelLayout::Compressed, Render_EAlphaPref::None, Render_SPixelFormat::m_fn_oRGBA32(), Render_EFormat::DXT1},
        {"palette with alpha", Render_EPixelLayout::Compressed, Render_EAlphaPref::Smooth, Render_SPixelFormat::m_fn_oPAL8(true), Render_EFormat::DXT3},
        {"opaque palette", Render_EPixelLayout::Compressed, Render_EAlphaPref::Smooth, Render_SPixelFormat::m_fn_oPAL8(false), Render_EFormat::DXT1},
        {"DXT5 source", Render_EPixelLayout::Compressed, Render_EAlphaPref::Smooth, Render_SPixelFormat::m_fn_oDXT5(), Render_EFormat::DXT1},
        {"true colour, alpha", Render_EPixelLayout::TrueColor32, Render_EAlphaPref::Smooth, Render_SPixelFormat::m_fn_oRGBA32(), Render_EFormat::RGBA32},
        {"default, opaque", Render_EPixelLayout::Default, Render_EAlphaPref::Default, Render_SPixelFormat::m_fn_oRGB24(), Render_EFormat::RGB24},
        {"default, blocks kept", Render_EPixelLayout::Default, Render_EAlphaPref::Default, Render_SPixelFormat::m_fn_oDXT5(), Render_EFormat::DXT5},
    };
    for (const SCase& roCase : aoCases)
    {
        Render_SFormatPrefs oPrefs;
        oPrefs.m_ePixelLayout = roCase.m_eLayout;
        oPrefs.m_eAlpha = roCase.m_eAlpha;
        EXPECT_EQ(poConverter->m_fn_oFindClosestPixelFormat(oPrefs, roCase.m_oSource).m_eFormat, roCase.m_eChosen) << roCase.m_szName;
    }
    EXPECT_TRUE(poConverter->m_fn_bCanConvertPixelData(Render_SPixelFormat::m_fn_oRGB24(), Render_SPixelFormat::m_fn_oDXT5()));
    EXPECT_TRUE(poConverter->m_fn_bCanConvertPixelData(Render_SPixelFormat::m_fn_oPAL8(true), Render_SPixelFormat::m_fn_oDXT1()));
    EXPECT_FALSE(poConverter->m_fn_bCanConvertPixelData(Render_SPixelFormat::m_fn_oRGB24(), Render_SPixelFormat::m_fn_oPAL8(false)));
}

TEST(ConfigurableImageConverterTest, LevelsAreCompressedThroughGridsOfWholeBlocksPaddedWithZeros)
{
    const std::unique_ptr<ConfigurableImageConverter> poConverter = ConfigurableImageConverter::m_fn_poCreate();
    // A 30 x 30 level of opaque colours: its blocks are those of a 32 x 32 grid whose last two
    // rows and columns are zero (transparent black), not copies of its edge.
    std::vector<std::uint32_t> vecPixels(30 * 30);
    for (std::size_t i = 0; i < vecPixels.size(); ++i)
        vecPixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    const Render_PPixelData poSource = fnArgbData(30, 30, vecPixels);
    std::vector<std::uint32_t> vecGrid(32 * 32, 0);
    for (std::size_t y = 0; y < 30; ++y)
        std::copy_n(vecPixels.begin() + static_cast<std::ptrdiff_t>(y * 30), 30, vecGrid.begin() + static_cast<std::ptrdiff_t>(y * 32));
    for (Pic_EDxt eDxt : {Pic_EDxt::DXT1, Pic_EDxt::DXT3, Pic_EDxt::DXT5})
    {
        const Render_SPixelFormat oFormat = eDxt == Pic_EDxt::DXT1   ? Render_SPixelFormat::m_fn_oDXT1()
                                            : eDxt == Pic_EDxt::DXT3 ? Render_SPixelFormat::m_fn_oDXT3()
                                                                     : Render_SPixelFormat::m_fn_oDXT5();
        const Render_PPixelData poCompressed = poConverter->m_fn_poConvertPixelData(*poSource, oFormat, nullptr, false);
        ASSERT_NE(poCompressed, nullptr);
        ASSERT_EQ(poCompressed->m_fn_uiGetSizeInBytes(0), Pic_fnDxtLevelSize(eDxt, 32, 32));
        std::vector<std::uint8_t> vecExpected(Pic_fnDxtLevelSize(eDxt, 32, 32));
        Pic_fnEncodeDxt(eDxt, vecGrid.data(), 32, 32, vecExpected.data());
        EXPECT_EQ(std::memcmp(poCompressed->m_fn_pui8GetPixels(0), vecExpected.data(), vecExpected.size()), 0) << static_cast<int>(eDxt);
    }
    // DXT1 marks the padding transparent: the last block of the first row takes the
    // three-colour form and decodes alpha 0 beyond the level's edge.
    const Render_PPixelData poDxt1 = poConverter->m_fn_poConvertPixelData(*poSource, Render_SPixelFormat::m_fn_oDXT1(), nullptr, false);
    std::uint32_t auiBlock[16];
    Pic_fnDecodeDxtBlock(Pic_EDxt::DXT1, poDxt1->m_fn_pui8GetPixels(0) + 7 * 8, auiBlock);
    EXPECT_EQ(auiBlock[3] >> 24, 0u);
}

TEST(ConfigurableImageConverterTest, ConvertsWithMipsReusesAFittingDestinationAndRefusesWhatDoesNotFit)
{
    const std::unique_ptr<ConfigurableImageConverter> poConverter = ConfigurableImageConverter::m_fn_poCreate();
    // A 24-bit source of three levels into DXT5: every level compressed from its 32-bit form.
    auto poSource = std::make_shared<Render_CPixelData>(16, 8, Render_SPixelFormat::m_fn_oRGB24(), 3);
    for (std::uint32_t uiLevel = 0; uiLevel < 3; ++uiLevel)
        std::fill_n(poSource->m_fn_pui8GetPixels(uiLevel), poSource->m_fn_uiGetSizeInBytes(uiLevel), static_cast<std::uint8_t>(0x40 * uiLevel));
    Render_PPixelData poDxt5 = poConverter->m_fn_poConvertPixelData(*poSource, Render_SPixelFormat::m_fn_oDXT5(), nullptr, true);
    ASSERT_NE(poDxt5, nullptr);
    ASSERT_EQ(poDxt5->m_fn_uiGetNumLevels(), 3u);
    for (std::uint32_t uiLevel = 0; uiLevel < 3; ++uiLevel)
    {
        // Greys come back as their nearest 5:6:5 colour.
        const std::uint32_t uiPixel = Render_fnLevelToArgb(*poDxt5, uiLevel)[0];
        EXPECT_EQ(uiPixel >> 24, 0xFFu);
        for (int iShift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>((uiPixel >> iShift) & 0xFF), 0x40 * static_cast<int>(uiLevel), 4) << "level " << uiLevel;
    }
    // A destination of the same sides, levels and format is written into.
    auto poGiven = std::make_shared<Render_CPixelData>(16, 8, Render_SPixelFormat::m_fn_oDXT5(), 3);
    EXPECT_EQ(poConverter->m_fn_poConvertPixelData(*poSource, Render_SPixelFormat::m_fn_oDXT5(), poGiven, true), poGiven);
    EXPECT_EQ(std::memcmp(poGiven->m_fn_pui8GetPixels(0), poDxt5->m_fn_pui8GetPixels(0), poGiven->m_fn_uiGetTotalSizeInBytes()), 0);
    auto poOther = std::make_shared<Render_CPixelData>(16, 8, Render_SPixelFormat::m_fn_oDXT3(), 3);
    EXPECT_NE(poConverter->m_fn_poConvertPixelData(*poSource, Render_SPixelFormat::m_fn_oDXT5(), poOther, true), poOther);

    // Level by level: a level the source lacks, or sides that differ, are refused.
    auto poSmall = std::make_shared<Render_CPixelData>(16, 8, Render_SPixelFormat::m_fn_oRGBA32(), 2);
    auto poTarget = std::make_shared<Render_CPixelData>(16, 8, Render_SPixelFormat::m_fn_oDXT1(), 4);
    EXPECT_TRUE(poConverter->m_fn_bConvertPixelDataFormat(*poTarget, *poSmall, 1));
    EXPECT_FALSE(poConverter->m_fn_bConvertPixelDataFormat(*poTarget, *poSmall, 2));
    EXPECT_FALSE(poConverter->m_fn_bConvertPixelDataFormat(*poTarget, *poSmall, -1));
    auto poWide = std::make_shared<Render_CPixelData>(32, 8, Render_SPixelFormat::m_fn_oRGBA32(), 2);
    EXPECT_FALSE(poConverter->m_fn_bConvertPixelDataFormat(*poTarget, *poWide, 0));
    // Uncompressed destinations are the plain converter's.
    auto poRgb = std::make_shared<Render_CPixelData>(16, 8, Render_SPixelFormat::m_fn_oRGB24(), 2);
    EXPECT_TRUE(poConverter->m_fn_bConvertPixelDataFormat(*poRgb, *poSmall, -1));
}

TEST(ConfigurableImageConverterTest, APatternWithItsBoxFilteredChainKeepsItsQualityInDxt1)
{
    const std::unique_ptr<ConfigurableImageConverter> poConverter = ConfigurableImageConverter::m_fn_poCreate();
    const Render_PPixelData poPattern = fnArgbData(512, 512, fnPattern(512));
    const Render_PPixelData poChain = Render_fnBuildMipChain(*poPattern);
    ASSERT_EQ(poChain->m_fn_uiGetNumLevels(), 10u);
    // The box filter: level 1's first texel is the mean of the top left 2 x 2 (rounded).
    const std::vector<std::uint32_t> vecTop = Render_fnLevelToArgb(*poChain, 0);
    std::uint32_t uiSum = 2;
    for (std::size_t i : {0u, 1u, 512u, 513u})
        uiSum += (vecTop[i] >> 16) & 0xFF;
    EXPECT_EQ((Render_fnLevelToArgb(*poChain, 1)[0] >> 16) & 0xFF, uiSum / 4);

    const Render_PPixelData poDxt1 = poConverter->m_fn_poConvertPixelData(*poChain, Render_SPixelFormat::m_fn_oDXT1(), nullptr, true);
    ASSERT_NE(poDxt1, nullptr);
    ASSERT_EQ(poDxt1->m_fn_uiGetNumLevels(), 10u);
    // The chain as a whole (its pixels are mostly the top level's): the small levels hold the
    // whole pattern in a few blocks, which two colours a block cannot follow.
    std::vector<std::uint32_t> vecChain;
    std::vector<std::uint32_t> vecCompressed;
    for (std::uint32_t uiLevel = 0; uiLevel < 10; ++uiLevel)
    {
        const std::vector<std::uint32_t> vecLevel = Render_fnLevelToArgb(*poChain, uiLevel);
        const std::vector<std::uint32_t> vecBlocks = Render_fnLevelToArgb(*poDxt1, uiLevel);
        vecChain.insert(vecChain.end(), vecLevel.begin(), vecLevel.end());
        vecCompressed.insert(vecCompressed.end(), vecBlocks.begin(), vecBlocks.end());
        if (uiLevel < 4)
        {
            EXPECT_GE(fnPsnr(vecLevel, vecBlocks), 30.0) << "level " << uiLevel;
        }
    }
    EXPECT_GE(fnPsnr(vecChain, vecCompressed), 30.0);
    // A single level asked with mips gets its chain on the way to the intermediate format, and
    // the destination keeps the source's count of levels.
    const Render_PPixelData poSingle = poConverter->m_fn_poConvertPixelData(*poPattern, Render_SPixelFormat::m_fn_oDXT1(), nullptr, true);
    ASSERT_NE(poSingle, nullptr);
    EXPECT_EQ(poSingle->m_fn_uiGetNumLevels(), 1u);
    // The plain converter keeps the chain it builds.
    const Render_PPixelData poPlain = poConverter->m_fn_poConvertPixelData(*poPattern, Render_SPixelFormat::m_fn_oRGB24(), nullptr, true);
    ASSERT_NE(poPlain, nullptr);
    EXPECT_EQ(poPlain->m_fn_uiGetNumLevels(), 10u);
}
