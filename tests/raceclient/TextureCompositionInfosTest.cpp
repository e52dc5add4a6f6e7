// The outfit texture's composition table and its block copy: the parts where the riders' textures
// expect them, the copy's refusals with their messages, blending by the source's alpha, and a
// block reaching past the texture's edge cut there.
#include "core/basic/Assert.h"
#include "raceclient/riders/TextureCompositionInfos.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A picture of 0xAARRGGBB pixels, all of one colour.
Render_CPixelData fnPicture(int _iWidth, int _iHeight, std::uint32_t _uiColour,
                            const Render_SPixelFormat& _roFormat = Render_SPixelFormat::m_fn_oRGBA32())
{
    Render_CPixelData oPicture(static_cast<std::uint32_t>(_iWidth), static_cast<std::uint32_t>(_iHeight), _roFormat);
    if (_roFormat.m_uiBits == 32)
        for (int i = 0; i < _iWidth * _iHeight; ++i)
            std::memcpy(oPicture.m_fn_pui8GetPixels() + 4 * i, &_uiColour, 4);
    return oPicture;
}

std::uint32_t fnPixel(const Render_CPixelData& _roPicture, int _iX, int _iY)
{
    std::uint32_t uiPixel = 0;
    std::memcpy(&uiPixel, _roPicture.m_fn_pui8GetPixels() + 4 * (_iY * static_cast<int>(_roPicture.m_fn_uiGetWidth()) + _iX), 4);
    return uiPixel;
}

class TextureCompositionTest : public ::testing::Test
{
protected:
    TextureCompositionTest() { Basic_fnSetAssertMode(Assert_eMode_Off); }
    ~TextureCompositionTest() override { Basic_fnSetAssertMode(Assert_eMode_Log); }
};

} // namespace

TEST_F(TextureCompositionTest, ThePartsAreWhereTheOutfitTextureHasThem)
{
    const TextureCompositionInfos oTable;
    const auto& roParts = oTable.m_aoParts;
    // The jersey, its leader overlay, the race-number patches and the pipings.
    EXPECT_EQ(roParts[0].m_strSuffix, "_maillot.tga");
    EXPECT_EQ(roParts[0].m_oDestination.m_iY + roParts[0].m_oDestination.m_iHeight, 512);
    EXPECT_EQ(roParts[1].m_iKind, TextureCompositionInfos::s_iKindLeaderJersey);
    EXPECT_EQ(roParts[1].m_iJerseyMask, 2046);
    EXPECT_EQ(roParts[1].m_iBlend, 1);
    for (int i : {2, 3})
        EXPECT_EQ(roParts[static_cast<std::size_t>(i)].m_iJerseyMask, 126) << i;
    for (int i : {4, 5})
        EXPECT_EQ(roParts[static_cast<std::size_t>(i)].m_iKind, TextureCompositionInfos::s_iKindRaceNumber) << i;
    for (int i = 18; i < 22; ++i)
    {
        EXPECT_EQ(roParts[static_cast<std::size_t>(i)].m_strFolder, "./TQ_Textures/cycliste/country/") << i;
        EXPECT_EQ(roParts[static_cast<std::size_t>(i)].m_iSecondCode, i % 2 == 0 ? 2372 : 2373) << i;
    }
    // The leg warmers: one file at two heights.
    EXPECT_EQ(roParts[13].m_strSuffix, roParts[14].m_strSuffix);
    EXPECT_EQ(roParts[13].m_oSource.m_iHeight, 226);
    EXPECT_EQ(roParts[14].m_oSource.m_iHeight, 115);
    // Every part lies in the texture but the sleeves, which reach one column past it.
    for (int i = 0; i < TextureCompositionInfos::s_iNumParts; ++i)
    {
        const TextureCompositionInfos_SRect& roRect = roParts[static_cast<std::size_t>(i)].m_oDestination;
        EXPECT_LE(roRect.m_iY + roRect.m_iHeight, 512) << i;
        EXPECT_LE(roRect.m_iX + roRect.m_iWidth, i == 12 ? 513 : 512) << i;
    }
    EXPECT_EQ(oTable.m_astrJerseyNames[1], "maillot_time");
    EXPECT_EQ(oTable.m_astrJerseyNames[8], "maillot_world_itt");
    EXPECT_EQ(oTable.m_astrJerseyNames[12], "");
}

TEST_F(TextureCompositionTest, ACopyThatCannotBeMadeIsRefusedWithItsReason)
{
    const Render_CPixelData oTwo = fnPicture(2, 2, 0xFF102030);
    const Render_CPixelData oEight = fnPicture(8, 8, 0xFF102030);
    const Render_CPixelData oRgb = fnPicture(8, 8, 0, Render_SPixelFormat::m_fn_oRGB24());
    const Render_CPixelData oBlocks = fnPicture(8, 8, 0, Render_SPixelFormat::m_fn_oDXT1());
    Render_CPixelData oBlockTarget = fnPicture(8, 8, 0, Render_SPixelFormat::m_fn_oDXT1());
    Render_CPixelData oFour = fnPicture(4, 4, 0xFF000000);
    Render_CPixelData oTarget = fnPicture(8, 8, 0xFF000000);
    struct SCase
    {
        const Render_CPixelData* m_poSource;
        Render_CPixelData* m_poDestination;
        int m_iWidth;
        int m_iHeight;
        const char* m_szMessage;
    };
    const SCase aoCases[] = {
        {&oTwo, &oTarget, 4, 4, "sub texture width (4) greater than sub image width (2)"},
        {&oEight, &oFour, 6, 2, "sub texture width (6) greater than image width (4)"},
        {&oEight, &oFour, 2, 6, "sub texture height (6) greater than sub image height (4)"},
        {&oTwo, &oTarget, 2, 3, "sub texture height (3) greater than sub image height (2)"},
        {&oRgb, &oTarget, 1, 1, "sub image and image have different pixel formats"},
        {&oBlocks, &oBlockTarget, 4, 4, "wrong pixel stride"},
    };
    for (const SCase& roCase : aoCases)
    {
        std::string strMessage;
        EXPECT_EQ(TextureCompositionInfos::fn_vCopySubImage(*roCase.m_poSource, *roCase.m_poDestination, 0, 0, roCase.m_iWidth,
                                                            roCase.m_iHeight, false, 0, 0, &strMessage),
                  -1)
            << roCase.m_szMessage;
        EXPECT_EQ(strMessage, roCase.m_szMessage);
    }
    // Refused copies leave the destination as it was; no message is needed.
    EXPECT_EQ(fnPixel(oTarget, 0, 0), 0xFF000000u);
    EXPECT_EQ(TextureCompositionInfos::fn_vCopySubImage(oTwo, oTarget, 0, 0, 4, 4, false, 0, 0, nullptr), -1);
}

TEST_F(TextureCompositionTest, ABlockIsCopiedOrLaidOverByItsAlpha)
{
    struct SCase
    {
        std::uint32_t m_uiSource;
        bool m_bBlend;
        std::uint32_t m_uiExpected;
    };
    const SCase aoCases[] = {
        {0x80FF0000, false, 0x80FF0000}, // copied as it is, alpha included
        {0x00FF0000, true, 0x400000FF},  // transparent: the destination stays
        {0xFF00FF00, true, 0xFF00FF00},  // opaque: replaced, alpha included
        // Half: each channel (a x source + (255 - a) x destination) / 256, the destination's alpha.
        {0x80FF0000, true, 0x407F007E},
    };
    for (const SCase& roCase : aoCases)
    {
        const Render_CPixelData oSource = fnPicture(4, 4, roCase.m_uiSource);
        Render_CPixelData oTarget = fnPicture(8, 8, 0x400000FF);
        ASSERT_EQ(TextureCompositionInfos::fn_vCopySubImage(oSource, oTarget, 3, 2, 2, 3, roCase.m_bBlend, 1, 1, nullptr), 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const bool bInside = x >= 3 && x < 5 && y >= 2 && y < 5;
                EXPECT_EQ(fnPixel(oTarget, x, y), bInside ? roCase.m_uiExpected : 0x400000FFu)
                    << std::hex << roCase.m_uiSource << " at " << std::dec << x << "," << y;
            }
    }
}

TEST_F(TextureCompositionTest, ABlockReachingPastTheTextureIsCutAtItsEdge)
{
    // The sleeves' part, 141 wide at column 372 of the 512-wide outfit.
    const TextureCompositionInfos oTable;
    const TextureCompositionInfos_SRect& roSleeves = oTable.m_aoParts[12].m_oDestination;
    const Render_CPixelData oSleeves = fnPicture(roSleeves.m_iWidth, roSleeves.m_iHeight, 0xFFAA5500);
    Render_CPixelData oOutfit = fnPicture(512, 512, 0xFF000000);
    ASSERT_EQ(TextureCompositionInfos::fn_vCopySubImage(oSleeves, oOutfit, roSleeves.m_iX, roSleeves.m_iY, roSleeves.m_iWidth,
                                                        roSleeves.m_iHeight, false, 0, 0, nullptr),
              0);
    EXPECT_EQ(fnPixel(oOutfit, 511, 0), 0xFFAA5500u);
    EXPECT_EQ(fnPixel(oOutfit, 511, roSleeves.m_iHeight - 1), 0xFFAA5500u);
    // The next row starts as it was: nothing spilled over the edge.
    EXPECT_EQ(fnPixel(oOutfit, 0, 1), 0xFF000000u);
    EXPECT_EQ(fnPixel(oOutfit, 371, 0), 0xFF000000u);
}
