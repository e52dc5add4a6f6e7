// Our block encoder against the decoder every DDS read goes through: blocks that must come back
// exactly, the three-colour form of DXT1 for transparent pixels, and the alpha forms.
#include "picture/DxtCodec.h"

#include "platform/Endian.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using TBlock = std::array<std::uint32_t, 16>;

TBlock fnRoundTrip(Pic_EDxt _eDxt, const TBlock& _aoPixels, std::vector<std::uint8_t>* _pvecBytes = nullptr)
{
    std::vector<std::uint8_t> vecBytes(Pic_fnDxtBlockSize(_eDxt), 0xCD);
    Pic_fnEncodeDxtBlock(_eDxt, _aoPixels.data(), vecBytes.data());
    TBlock aoOut{};
    Pic_fnDecodeDxtBlock(_eDxt, vecBytes.data(), aoOut.data());
    if (_pvecBytes != nullptr)
        *_pvecBytes = vecBytes;
    return aoOut;
}

// A checker of two colours (both exact in 5:6:5).
TBlock fnTwoColours(std::uint32_t _uiA, std::uint32_t _uiB)
{
    TBlock aoPixels{};
    for (int i = 0; i < 16; ++i)
        aoPixels[static_cast<std::size_t>(i)] = ((i + i / 4) % 2 == 0) ? _uiA : _uiB;
    return aoPixels;
}

} // namespace

TEST(DxtCodecTest, TwoColourBlocksComeBackExactlyInEveryForm)
{
    const std::array<std::pair<std::uint32_t, std::uint32_t>, 4> aoPairs = {{
        {0xFFFF0000, 0xFF0000FF},
        {0xFF00FF00, 0xFF000000},
        {0xFFFFFFFF, 0xFF840000}, // 0x84 = 16 in five bits
        {0xFF102030, 0xFF102030}, // one colour only: not exact in 5:6:5, compared below with a tolerance
    }};
    for (Pic_EDxt eDxt : {Pic_EDxt::DXT1, Pic_EDxt::DXT3, Pic_EDxt::DXT5})
        for (std::size_t p = 0; p + 1 < aoPairs.size(); ++p)
        {
            const TBlock aoPixels = fnTwoColours(aoPairs[p].first, aoPairs[p].second);
            EXPECT_EQ(fnRoundTrip(eDxt, aoPixels), aoPixels) << "form " << static_cast<int>(eDxt) << ", pair " << p;
        }
    // A flat colour comes back as its nearest 5:6:5 colour everywhere, the same in every pixel.
    const TBlock aoFlat = fnRoundTrip(Pic_EDxt::DXT1, fnTwoColours(0xFF102030, 0xFF102030));
    for (std::uint32_t uiPixel : aoFlat)
    {
        EXPECT_EQ(uiPixel, aoFlat[0]);
        EXPECT_NEAR(static_cast<int>((uiPixel >> 16) & 0xFF), 0x10, 4);
        EXPECT_NEAR(static_cast<int>(uiPixel & 0xFF), 0x30, 4);
    }
}

TEST(DxtCodecTest, ATransparentPixelTakesTheThreeColourForm)
{
    TBlock aoPixels = fnTwoColours(0xFFFF0000, 0xFF0000FF);
    aoPixels[5] = 0x00123456;
    std::vector<std::uint8_t> vecBytes;
    const TBlock aoOut = fnRoundTrip(Pic_EDxt::DXT1, aoPixels, &vecBytes);
    // The three-colour form: the first colour is not above the second.
    EXPECT_LE(Plat_fnReadU16(&vecBytes[0]), Plat_fnReadU16(&vecBytes[2]));
    EXPECT_EQ(aoOut[5], 0x00000000u);
    for (std::size_t i = 0; i < 16; ++i)
        if (i != 5)
        {
            EXPECT_EQ(aoOut[i], aoPixels[i]) << "pixel " << i;
        }

    // Without one, the four-colour form (first colour above the second).
    fnRoundTrip(Pic_EDxt::DXT1, fnTwoColours(0xFFFF0000, 0xFF0000FF), &vecBytes);
    EXPECT_GT(Plat_fnReadU16(&vecBytes[0]), Plat_fnReadU16(&vecBytes[2]));
}

TEST(DxtCodecTest, AlphaFormsKeepTheirSteps)
{
    // DXT3 keeps four bits: 0x80 comes back as 0x88, the ends exactly.
    TBlock aoPixels = fnTwoColours(0x80FF0000, 0x00FF0000);
    aoPixels[0] = 0xFFFF0000;
    TBlock aoOut = fnRoundTrip(Pic_EDxt::DXT3, aoPixels);
    EXPECT_EQ(aoOut[2] >> 24, 0x88u);
    EXPECT_EQ(aoOut[1] >> 24, 0x00u);
    EXPECT_EQ(aoOut[0] >> 24, 0xFFu);

    // DXT5 interpolates between the block's extremes: the ends exactly, a ramp within half a
    // seventh of their distance.
    for (std::size_t i = 0; i < 16; ++i)
        aoPixels[i] = (static_cast<std::uint32_t>(i * 17) << 24) | 0x0000FF00u;
    aoOut = fnRoundTrip(Pic_EDxt::DXT5, aoPixels);
    EXPECT_EQ(aoOut[0] >> 24, 0u);
    EXPECT_EQ(aoOut[15] >> 24, 255u);
    for (std::size_t i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(static_cast<int>(aoOut[i] >> 24), static_cast<int>(i * 17), 19) << "pixel " << i;
        EXPECT_EQ(aoOut[i] & 0xFFFFFFu, 0x00FF00u);
    }
}

TEST(DxtCodecTest, PartialBlocksRepeatTheEdgeAndLevelsKeepTheirPixels)
{
    // 6 x 5 pixels: two by two blocks, their outer pixels copies of the edge.
    const std::uint32_t uiWidth = 6, uiHeight = 5;
    std::vector<std::uint32_t> vecPixels(uiWidth * uiHeight);
    for (std::uint32_t y = 0; y < uiHeight; ++y)
        for (std::uint32_t x = 0; x < uiWidth; ++x)
            vecPixels[y * uiWidth + x] = x < 3 ? 0xFFFF0000u : 0xFF00FF00u;
    ASSERT_EQ(Pic_fnDxtLevelSize(Pic_EDxt::DXT1, uiWidth, uiHeight), 32u);
    ASSERT_EQ(Pic_fnDxtLevelSize(Pic_EDxt::DXT5, 1, 1), 16u);
    std::vector<std::uint8_t> vecBlocks(32);
    Pic_fnEncodeDxt(Pic_EDxt::DXT1, vecPixels.data(), uiWidth, uiHeight, vecBlocks.data());
    std::vector<std::uint32_t> vecOut(vecPixels.size(), 0);
    Pic_fnDecodeDxt(Pic_EDxt::DXT1, vecBlocks.data(), uiWidth, uiHeight, vecOut.data());
    EXPECT_EQ(vecOut, vecPixels);
    // The right blocks hold green only: their copies of the edge add no other colour.
    EXPECT_EQ(Plat_fnReadU16(&vecBlocks[8]), Plat_fnReadU16(&vecBlocks[10]));
}
