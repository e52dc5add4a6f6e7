// The pixel operations: expansions and reductions of each format, halvings and the load
// processing, edge copy, recolouring, blended copies and the small helpers.
#include "picture/PixelOps.h"
#include "picture/Picture.h"

#include "PictureTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Runs the pixel operations on small buffers in memory and compares the result with values worked
// out by hand. Most operations rewrite their buffer in place and leave a shorter result packed at
// its start, so the checks look at the front of the buffer and ignore the stale rest. Single
// operations are pinned alone, then combined through Pic_fnProcessLoad, which hands its results
// back in the options object. The fixture turns assertions into log text collected in m_oReports;
// that list grows through a test, so it is cleared before each refused call is judged.
class PixelOpsTest : public PictureFixture
{
};

// The 16-bit values a reduction wrote at the buffer's start.
std::vector<std::uint16_t> fnValues16(const std::vector<std::uint32_t>& _vecBuffer, std::size_t _uiCount)
{
    // Two values share one 32-bit element, so three values fill only the first six bytes of a
    // three-pixel buffer. The caller keeps _uiCount within twice the number of elements, since
    // nothing here checks it.
    std::vector<std::uint16_t> vecValues;
    const auto* pBytes = reinterpret_cast<const std::uint8_t*>(_vecBuffer.data());
    for (std::size_t i = 0; i < _uiCount; ++i)
        vecValues.push_back(Plat_fnReadU16(pBytes + 2 * i));
    return vecValues;
}

} // namespace

TEST_F(PixelOpsTest, EachFilePixelExpandsAsItsFormatSays)
{
    struct SCase
    {
        Pic_EPixelSource m_eSource;
        TPicBytes m_vecPixel;
        std::uint32_t m_uiExpected;
    };
    // Only entries 5 and 255 are filled, the latter being the last of the table; a wrong index
    // would read 0 and fail the comparison.
    std::uint32_t auiPalette[256] = {};
    auiPalette[5] = 0xFF1E140Au;
    auiPalette[255] = 0xFF010203u;
    // Bytes are given in file order, low byte first. {10, 20, 30} is blue, green, red and so gives
    // 0xFF1E140A. {0xE0, 0x07} is the value 0x07E0, six green bits all set: 63 << 2 = 252 = 0xFC.
    // A full five-bit channel gives 31 << 3 = 248 = 0xF8, not 255. Alpha comes out as 0xFF because
    // none of these formats delivers one.
    const SCase aoCases[] = {
        {Pic_ePixelSource_BGR24, {10, 20, 30}, 0xFF1E140Au},
        {Pic_ePixelSource_BGR24, {255, 255, 255}, 0xFFFFFFFFu},
        {Pic_ePixelSource_X1R5G5B5, {0xFF, 0x7F}, 0xFFF8F8F8u},
        // Bit 15 is ignored, the low bits of each channel stay 0.
        {Pic_ePixelSource_X1R5G5B5, {0x00, 0x80}, 0xFF000000u},
        {Pic_ePixelSource_X1R5G5B5, {0x1F, 0x00}, 0xFF0000F8u},
        {Pic_ePixelSource_X1R5G5B5, {0x00, 0x7C}, 0xFFF80000u},
        {Pic_ePixelSource_R5G6B5, {0xFF, 0xFF}, 0xFFF8FCF8u},
        {Pic_ePixelSource_R5G6B5, {0xE0, 0x07}, 0xFF00FC00u},
        {Pic_ePixelSource_R5G6B5, {0x00, 0xF8}, 0xFFF80000u},
        {Pic_ePixelSource_Index8, {5}, 0xFF1E140Au},
        {Pic_ePixelSource_Index8, {255}, 0xFF010203u},
    };
    for (const SCase& roCase : aoCases)
    {
        // The length of the case's byte list doubles as the expected pixel size, so a case must
        // list exactly one pixel's bytes.
        EXPECT_EQ(Pic_fnSourceBytesPerPixel(roCase.m_eSource), roCase.m_vecPixel.size());
        EXPECT_EQ(Pic_fnExpandPixel(roCase.m_eSource, roCase.m_vecPixel.data(), auiPalette), roCase.m_uiExpected)
            << "source " << roCase.m_eSource;
    }
}

// The order of work is what matters here. Pixel i is read at i × size but written at i × 4, so a
// pass from the front would destroy its own input: for BGR24 the first result covers bytes 0 to 3,
// and byte 3 is already the blue of the second pixel. Working from the last pixel back avoids
// that.
TEST_F(PixelOpsTest, ARunExpandsInPlaceWithoutOverwritingPixelsNotYetRead)
{
    // Five pixels of each format packed at the start of a buffer of five 32-bit pixels: every
    // result must be the pixel's own, whatever the overlap.
    for (const Pic_EPixelSource eSource :
         {Pic_ePixelSource_BGR24, Pic_ePixelSource_X1R5G5B5, Pic_ePixelSource_R5G6B5, Pic_ePixelSource_Index8})
    {
        // Entry i is the grey with all three channels at i, so each index gives a different colour
        // and a mixed-up index shows.
        std::uint32_t auiPalette[256];
        for (int i = 0; i < 256; ++i)
            auiPalette[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010101);
        const unsigned int uiBytes = Pic_fnSourceBytesPerPixel(eSource);
        TPicBytes vecFile;
        std::vector<std::uint32_t> vecExpected;
        for (int i = 0; i < 5; ++i)
        {
            TPicBytes vecPixel;
            // The bytes run from 3 to 17 × 4 + 5 × 2 + 3 = 81 with no repeats and no wrap, so a
            // pixel built from a neighbour's bytes cannot match by chance.
            for (unsigned int b = 0; b < uiBytes; ++b)
                vecPixel.push_back(static_cast<std::uint8_t>(17 * i + 5 * b + 3));
            vecFile.insert(vecFile.end(), vecPixel.begin(), vecPixel.end());
            // The reference is the single-pixel expansion, read from a separate small buffer where
            // no overlap can occur; the previous test pins its values.
            vecExpected.push_back(Pic_fnExpandPixel(eSource, vecPixel.data(), auiPalette));
        }
        // The filler marks what the packed bytes do not cover: five Index8 pixels fill 5 of the 20
        // bytes, and a result left unwritten would still show the filler.
        std::vector<std::uint32_t> vecBuffer(5, 0xDEADBEEFu);
        std::memcpy(vecBuffer.data(), vecFile.data(), vecFile.size());
        Pic_fnExpandTo32(vecBuffer.data(), 5, eSource, auiPalette);
        EXPECT_EQ(vecBuffer, vecExpected) << "source " << eSource;
    }
}

TEST_F(PixelOpsTest, ReductionsTakeTheTopBitsOfEachChannel)
{
    struct SCase
    {
        std::uint32_t m_uiReduction;
        std::uint32_t m_uiPixel;
        std::uint16_t m_uiExpected;
    };
    // For 0x80FF8040, reduction 4 keeps four bits per channel: 8, F, 8, 4. Reduction 8 keeps one
    // alpha bit and five per colour: 0x8000 + (31 << 10) + (16 << 5) + 8 = 0xFE08. Reduction 16
    // drops alpha and gives green six bits: (31 << 11) + (32 << 5) + 8 = 0xFC08. Bits below the
    // kept ones are cut, not rounded, so 0xFF070307 becomes 0 under 16.
    const SCase aoCases[] = {
        {4, 0x80FF8040u, 0x8F84}, {8, 0x80FF8040u, 0xFE08}, {16, 0x80FF8040u, 0xFC08},
        {4, 0x7FFFFFFFu, 0x7FFF}, {8, 0x7FFFFFFFu, 0x7FFF}, {16, 0x00FFFFFFu, 0xFFFF},
        {8, 0xFF000000u, 0x8000}, {16, 0xFF070307u, 0x0000},
    };
    for (const SCase& roCase : aoCases)
    {
        // Three pixels: the values are written first pixel first over pixels already read.
        std::vector<std::uint32_t> vecBuffer = {roCase.m_uiPixel, 0, roCase.m_uiPixel};
        EXPECT_TRUE(Pic_fnReduceColors(vecBuffer.data(), 3, roCase.m_uiReduction));
        const std::vector<std::uint16_t> vecValues = fnValues16(vecBuffer, 3);
        EXPECT_EQ(vecValues[0], roCase.m_uiExpected) << roCase.m_uiReduction << " " << std::hex << roCase.m_uiPixel;
        // The middle pixel is 0 and must stay 0 between its neighbours; a value written at the
        // wrong 16-bit position would land here.
        EXPECT_EQ(vecValues[1], 0);
        EXPECT_EQ(vecValues[2], roCase.m_uiExpected);
    }
    // Values other than 4, 8 and 16, here 0, 1, 2 and 32, return false and leave the pixel as it
    // was, so the return value tells whether the buffer now holds 16-bit values.
    for (const std::uint32_t uiKeep : {0u, 1u, 2u, 32u})
    {
        std::vector<std::uint32_t> vecBuffer = {0x80FF8040u};
        EXPECT_FALSE(Pic_fnReduceColors(vecBuffer.data(), 1, uiKeep));
        EXPECT_EQ(vecBuffer[0], 0x80FF8040u);
    }
}

TEST_F(PixelOpsTest, R5G6B5BecomesX1R5G5B5AndPacksTo24Bits)
{
    struct SCase
    {
        std::uint16_t m_uiIn;
        std::uint16_t m_uiOut;
    };
    // Green loses its lowest bit and red moves down by one: 0x07E0 becomes 0x03E0, while 0x0020,
    // which is only that lowest green bit, becomes 0.
    for (const SCase& roCase : {SCase{0xFFFF, 0x7FFF}, SCase{0xF800, 0x7C00}, SCase{0x07E0, 0x03E0}, SCase{0x0020, 0x0000},
                                SCase{0x001F, 0x001F}})
        EXPECT_EQ(Pic_fnR5G6B5ToX1R5G5B5(roCase.m_uiIn), roCase.m_uiOut) << std::hex << roCase.m_uiIn;

    // The three alphas differ from every colour byte, so one left in the nine packed bytes would
    // show.
    std::vector<std::uint32_t> vecBuffer = {0xAA030201u, 0xBB060504u, 0xCC090807u};
    Pic_fnPack32To24(vecBuffer.data(), 3);
    const auto* pBytes = reinterpret_cast<const std::uint8_t*>(vecBuffer.data());
    EXPECT_EQ(TPicBytes(pBytes, pBytes + 9), (TPicBytes{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(PixelOpsTest, HalvingsAverageWithTheMaskSoWhiteGives252)
{
    std::vector<std::uint32_t> vecWhite(4, 0xFFFFFFFFu);
    // The width passed to the second call is the halved one: after the first call the 2 × 2
    // picture is 1 × 2, with its rows closed up. White ends at 252 because the mask cuts low bits
    // before the sum, which keeps a channel from carrying into the next.
    Pic_fnHalveHorizontal(vecWhite.data(), 2, 2);
    Pic_fnHalveVertical(vecWhite.data(), 1, 2);
    EXPECT_EQ(vecWhite[0], 0xFCFCFCFCu);

    // 4 × 2, rows as stored: the horizontal halving averages pairs, the vertical one rows.
    std::vector<std::uint32_t> vecPixels = {0x10, 0x30, 0x50, 0x70, 0x90, 0xB0, 0xD0, 0xF0};
    // These values are multiples of 16, so the mask costs nothing and the averages are exact:
    // (0x10 + 0x30) / 2 = 0x20.
    Pic_fnHalveHorizontal(vecPixels.data(), 4, 2);
    EXPECT_EQ(std::vector<std::uint32_t>(vecPixels.begin(), vecPixels.begin() + 4),
              (std::vector<std::uint32_t>{0x20, 0x60, 0xA0, 0xE0}));
    // The rows are now {0x20, 0x60} and {0xA0, 0xE0}, which average to 0x60 and 0xA0.
    Pic_fnHalveVertical(vecPixels.data(), 2, 2);
    EXPECT_EQ(std::vector<std::uint32_t>(vecPixels.begin(), vecPixels.begin() + 2), (std::vector<std::uint32_t>{0x60, 0xA0}));

    // Decimation keeps every second pixel, then every second row.
    std::vector<std::uint32_t> vecGrid = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The four rows close up to {1, 3}, {5, 7}, {9, 11}, {13, 15}, so the vertical call must be
    // given width 2; it then keeps rows 0 and 2.
    Pic_fnDecimateHorizontal(vecGrid.data(), 4, 4);
    EXPECT_EQ(std::vector<std::uint32_t>(vecGrid.begin(), vecGrid.begin() + 8),
              (std::vector<std::uint32_t>{1, 3, 5, 7, 9, 11, 13, 15}));
    Pic_fnDecimateVertical(vecGrid.data(), 2, 4);
    EXPECT_EQ(std::vector<std::uint32_t>(vecGrid.begin(), vecGrid.begin() + 4), (std::vector<std::uint32_t>{1, 3, 9, 11}));

    // A side of 1 cannot be halved: the pixel stays as it was and the two calls leave two reports.
    m_oReports.m_fn_vClear();
    std::uint32_t uiOne = 7;
    Pic_fnHalveHorizontal(&uiOne, 1, 1);
    Pic_fnDecimateVertical(&uiOne, 1, 1);
    EXPECT_EQ(uiOne, 7u);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 2u) << m_oReports.m_fn_strAll();
}

TEST_F(PixelOpsTest, EdgeCopyWidensTheOuterRowsAndColumnsInwards)
{
    // A 4 × 4 picture of distinct values, rows as stored.
    std::vector<std::uint32_t> vecPixels(16);
    for (std::uint32_t i = 0; i < 16; ++i)
        vecPixels[i] = i;
    Pic_fnCopyEdges(vecPixels.data(), 4, 4);
    // Row 1 takes row 0, row 2 takes row 3; rows 3 to 1 take their outer columns inwards.
    const std::vector<std::uint32_t> vecExpected = {0, 1, 2, 3, 0, 0, 3, 3, 12, 12, 15, 15, 12, 12, 15, 15};
    // The rows are copied before the columns, so row 1 is first 0, 1, 2, 3 and then 0, 0, 3, 3.
    // Row 0 is outside the column step and keeps its inner values 1 and 2, while row 3 loses 13
    // and 14.
    EXPECT_EQ(vecPixels, vecExpected);

    struct SCase
    {
        std::uint32_t m_uiWidth;
        std::uint32_t m_uiHeight;
        const char* m_szReport; // null: no report
    };
    // A side of 2 is allowed and changes nothing, since it has no inner rows or columns to fill. A
    // side of 1 is refused with a report that names the failed condition.
    for (const SCase& roCase : {SCase{2, 8, nullptr}, SCase{8, 2, nullptr}, SCase{1, 8, "(_uiWidth>1)"},
                                SCase{8, 1, "(_uiHeight>1)"}})
    {
        m_oReports.m_fn_vClear();
        std::vector<std::uint32_t> vecSmall(16);
        for (std::uint32_t i = 0; i < 16; ++i)
            vecSmall[i] = i;
        const std::vector<std::uint32_t> vecBefore = vecSmall;
        Pic_fnCopyEdges(vecSmall.data(), roCase.m_uiWidth, roCase.m_uiHeight);
        EXPECT_EQ(vecSmall, vecBefore);
        if (roCase.m_szReport == nullptr)
            EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u);
        else
            EXPECT_TRUE(m_oReports.m_fn_bSaw(std::string("Bad parameter ") + roCase.m_szReport)) << m_oReports.m_fn_strAll();
    }
}

TEST_F(PixelOpsTest, LoadProcessingHalvesWhileBothSidesExceedFour)
{
    struct SCase
    {
        std::uint32_t m_uiWidth;
        std::uint32_t m_uiHeight;
        std::uint32_t m_uiHalvings;
        std::uint32_t m_uiWidthOut;
        std::uint32_t m_uiHeightOut;
        std::uint32_t m_uiWidthLog2;
        std::uint32_t m_uiHeightLog2;
    };
    // m_uiHalvings is an upper limit. 64 × 8 with 5 stops after one step at 32 × 4, because the
    // height is no longer above 4, and 0xFFFFFFFF simply means as far as possible. Odd results and
    // logarithms round down: 10 × 6 becomes 5 × 3, with logarithms 2 and 1.
    const SCase aoCases[] = {
        {16, 16, 3, 4, 4, 2, 2},   {16, 16, 1, 8, 8, 3, 3},     {64, 8, 5, 32, 4, 5, 2},     {4, 64, 2, 4, 64, 2, 6},
        {16, 16, 0, 16, 16, 4, 4}, {10, 6, 1, 5, 3, 2, 1},      {1, 1, 0, 1, 1, 0, 0},       {3, 7, 9, 3, 7, 1, 2},
        {32, 32, 0xFFFFFFFFu, 4, 4, 2, 2},
    };
    for (const SCase& roCase : aoCases)
    {
        std::vector<std::uint32_t> vecPixels(roCase.m_uiWidth * roCase.m_uiHeight, 0xFF808080u);
        Pic_CLoadOptions oOptions;
        oOptions.m_uiMipHalvings = roCase.m_uiHalvings;
        Pic_fnProcessLoad(vecPixels.data(), roCase.m_uiWidth, roCase.m_uiHeight, 24, &oOptions, true, true);
        EXPECT_EQ(oOptions.m_uiWidth, roCase.m_uiWidthOut) << roCase.m_uiWidth << "x" << roCase.m_uiHeight;
        EXPECT_EQ(oOptions.m_uiHeight, roCase.m_uiHeightOut);
        EXPECT_EQ(oOptions.m_uiWidthLog2, roCase.m_uiWidthLog2);
        EXPECT_EQ(oOptions.m_uiHeightLog2, roCase.m_uiHeightLog2);
        // The original size stays that of the input even after halving, so a caller can still tell
        // what was loaded.
        EXPECT_EQ(oOptions.m_uiOriginalWidth, roCase.m_uiWidth);
        EXPECT_EQ(oOptions.m_uiOriginalHeight, roCase.m_uiHeight);
        EXPECT_EQ(oOptions.m_uiBPP, 24u);
    }

    // The edge copy keeps a one-pixel frame alive through the halving; without it the frame
    // blends with the inside.
    for (const std::uint32_t bSkip : {0u, 1u})
    {
        std::vector<std::uint32_t> vecPixels(8 * 8, 0xFF000000u);
        for (std::uint32_t i = 0; i < 8; ++i)
            vecPixels[i] = 0xFFFFFFFFu; // the first row as stored
        Pic_CLoadOptions oOptions;
        oOptions.m_uiMipHalvings = 1;
        oOptions.m_bSkipEdgeCopy = bSkip;
        Pic_fnProcessLoad(vecPixels.data(), 8, 8, 32, &oOptions, false, true);
        // The depth passed in was 32, yet 0 is read back: the sixth argument is false here,
        // whereas the cases above pass true and get their 24.
        EXPECT_EQ(oOptions.m_uiBPP, 0u);
        // With the edge copy the second stored row is white too, so the block averages to 252 =
        // 0xFC. Without it white meets black and the colour is 252 / 2 = 126 = 0x7E; alpha stays
        // 0xFC because both rows are opaque.
        EXPECT_EQ(vecPixels[1], bSkip ? 0xFC7E7E7Eu : 0xFCFCFCFCu) << "skip " << bSkip;
    }
}

TEST_F(PixelOpsTest, HslGivesTheSectorsColourAndBlackOutsideTheCircle)
{
    struct SCase
    {
        float m_fHue;
        float m_fSaturation;
        float m_fLightness;
        std::uint32_t m_uiExpected;
    };
    // NaN compares false with every number, so a range test can let it through depending on how it
    // is written; the two last cases require black for it.
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    // The hue range is half open: 0 is red, but 360 and 720 are not wrapped round to it and give
    // black, as does a negative hue. A lightness above 1 saturates to white, and one of 0 or less
    // gives black. The result is opaque in each case.
    const SCase aoCases[] = {
        {0.0f, 1.0f, 0.5f, 0xFFFF0000u},   {120.0f, 1.0f, 0.5f, 0xFF00FF00u}, {240.0f, 1.0f, 0.5f, 0xFF0000FFu},
        {60.0f, 1.0f, 0.5f, 0xFFFFFF00u},  {300.0f, 1.0f, 0.5f, 0xFFFF00FFu}, {180.0f, 0.0f, 0.5f, 0xFF808080u},
        {30.0f, 1.0f, 2.0f, 0xFFFFFFFFu},  {360.0f, 1.0f, 0.5f, 0xFF000000u}, {720.0f, 1.0f, 0.5f, 0xFF000000u},
        {-30.0f, 1.0f, 0.5f, 0xFF000000u}, {90.0f, 1.0f, 0.0f, 0xFF000000u},  {90.0f, 1.0f, -0.5f, 0xFF000000u},
        {fNaN, 1.0f, 0.5f, 0xFF000000u},   {0.0f, fNaN, 0.7f, 0xFF000000u},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(Pic_fnHSLToColor(roCase.m_fHue, roCase.m_fSaturation, roCase.m_fLightness), roCase.m_uiExpected)
            << roCase.m_fHue << " " << roCase.m_fSaturation << " " << roCase.m_fLightness;
}

TEST_F(PixelOpsTest, RecolouringTakesTheLightnessFromBlueAndKeepsAlpha)
{
    std::vector<std::uint32_t> vecPixels = {0xFF808080u, 0x40000080u, 0x12345680u};
    // The three pixels share only the blue 0x80, so equal colours prove that red and green are
    // ignored. 128 / 255 lies just above one half, so the pure red gets a trace of the other
    // channels: 2 × 128 / 255 − 1 = 1 / 255, hence 0xFF0101.
    Pic_fnRecolor(vecPixels.data(), 3, 0.0f, 1.0f, 0.5f);
    EXPECT_EQ(vecPixels, (std::vector<std::uint32_t>{0xFFFF0101u, 0x40FF0101u, 0x12FF0101u}));

    // Through the load options: a hue of 360 leaves opaque black colours under each alpha, and
    // -1 leaves the pixels alone.
    std::vector<std::uint32_t> vecGrey(4, 0x80808080u);
    Pic_CLoadOptions oOptions;
    oOptions.m_fHue = 360.0f;
    oOptions.m_fSaturation = 1.0f;
    oOptions.m_fLightness = 0.5f;
    Pic_fnProcessLoad(vecGrey.data(), 2, 2, 32, &oOptions, true, true);
    EXPECT_EQ(vecGrey, std::vector<std::uint32_t>(4, 0x80000000u));
    std::vector<std::uint32_t> vecKept(4, 0x80808080u);
    // Options left at their defaults ask for no recolouring, no reduction and, at 2 × 2, no
    // halving, so the buffer must come back unchanged.
    Pic_CLoadOptions oNone;
    Pic_fnProcessLoad(vecKept.data(), 2, 2, 32, &oNone, true, true);
    EXPECT_EQ(vecKept, std::vector<std::uint32_t>(4, 0x80808080u));

    // Recoloured before a reduction, so the 16-bit values carry the new colour.
    std::vector<std::uint32_t> vecReduced(1, 0xFF808080u);
    Pic_CLoadOptions oBoth;
    oBoth.m_fHue = 0.0f;
    oBoth.m_fSaturation = 1.0f;
    oBoth.m_fLightness = 0.5f;
    oBoth.m_uiColorReduction = 16;
    Pic_fnProcessLoad(vecReduced.data(), 1, 1, 32, &oBoth, true, true);
    // The expected value is 0xF800. Without the recolouring the grey would reduce to 0x8410, and
    // recolouring after the reduction would treat packed 16-bit values as a 32-bit pixel.
    EXPECT_EQ(fnValues16(vecReduced, 1)[0], Pic_fnToR5G6B5(0xFFFF0101u));
}

TEST_F(PixelOpsTest, BlendCopyMixesByTheSourceAlpha)
{
    struct SCase
    {
        std::uint32_t m_uiSource;
        std::uint32_t m_uiDest;
        std::uint32_t m_uiTint;
        std::uint32_t m_uiExpected;
    };
    const SCase aoCases[] = {
        // Alpha 0 leaves the destination, whatever its colour.
        {0x00FFFFFFu, 0x80102030u, 0xFFFFFFFFu, 0x80102030u},
        // Opaque: d × 0 / 256 + s × 255 / 256, floored.
        {0xFFFFFFFFu, 0x00000000u, 0xFFFFFFFFu, 0xFFFEFEFEu},
        {0xFF808080u, 0x40FFFFFFu, 0xFFFFFFFFu, 0xFF7F7F7Fu},
        // Half: 255 × 127 / 256 + 255 × 128 / 256 = 126 + 127.
        {0x80FFFFFFu, 0xC0FFFFFFu, 0xFFFFFFFFu, 0xC0FDFDFDu},
        // The tint masks the source's channels.
        {0xFFFFFFFFu, 0x00000000u, 0xFFFF0000u, 0xFFFE0000u},
    };
    for (const SCase& roCase : aoCases)
    {
        std::uint32_t uiDest = roCase.m_uiDest;
        Pic_fnBlendCopy(&roCase.m_uiSource, &uiDest, 1, 1, roCase.m_uiTint);
        // Alpha is not mixed like the colours: in these cases the result has the larger of the
        // two, so 0x80 over 0xC0 keeps 0xC0 and an opaque source over 0x40 gives 0xFF.
        EXPECT_EQ(uiDest, roCase.m_uiExpected) << std::hex << roCase.m_uiSource << " over " << roCase.m_uiDest;
    }
    // The destination steps: every third pixel is written.
    const std::uint32_t auiSource[2] = {0xFF0000FFu, 0xFF00FF00u};
    std::vector<std::uint32_t> vecDest(6, 0);
    // Two pixels with a step of 3 write elements 0 and 3, and the zeros between them must survive.
    // The tint is left to its default, which masks nothing: 255 × 255 / 256 = 254 = 0xFE.
    Pic_fnBlendCopy(auiSource, vecDest.data(), 2, 3);
    EXPECT_EQ(vecDest, (std::vector<std::uint32_t>{0xFF0000FEu, 0, 0, 0xFF00FE00u, 0, 0}));
}

TEST_F(PixelOpsTest, BlitsPlaceRowsAndTheTransposedFormColumns)
{
    // A 3 × 2 source of opaque values into a 4 × 4 destination.
    const std::vector<std::uint32_t> vecSource = {0xFF000028u, 0xFF000050u, 0xFF000078u,
                                                  0xFF0000A0u, 0xFF0000C8u, 0xFF0000F0u};
    // Opaque copies floor each channel: the low byte v becomes v × 255 / 256.
    auto fnCopied = [](std::uint32_t _uiValue) { return 0xFF000000u | ((_uiValue & 0xFF) * 255 >> 8); };
    std::vector<std::uint32_t> vecDest(16, 0);
    // The block fits exactly, 1 + 3 = 4 and 2 + 2 = 4, so the limits are inclusive. The last
    // source pixel 0xF0 lands in the last element, (2 + 1) × 4 + 1 + 2 = 15, as 240 × 255 / 256 =
    // 239.
    Pic_fnBlit(vecSource.data(), 3, 2, vecDest.data(), 4, 4, 1, 2);
    for (std::uint32_t uiRow = 0; uiRow < 2; ++uiRow)
        for (std::uint32_t x = 0; x < 3; ++x)
            EXPECT_EQ(vecDest[(2 + uiRow) * 4 + 1 + x], fnCopied(vecSource[uiRow * 3 + x]));
    EXPECT_EQ(vecDest[0], 0u);

    std::vector<std::uint32_t> vecColumns(16, 0);
    // A source row becomes a destination column, so the block takes 2 columns and 3 rows; at
    // position 2, 1 it again fits exactly. Source pixel (x, row) goes to element (1 + x) × 4 + 2 +
    // row.
    Pic_fnBlitTransposed(vecSource.data(), 3, 2, vecColumns.data(), 4, 4, 2, 1);
    for (std::uint32_t uiRow = 0; uiRow < 2; ++uiRow)
        for (std::uint32_t x = 0; x < 3; ++x)
            EXPECT_EQ(vecColumns[(1 + x) * 4 + 2 + uiRow], fnCopied(vecSource[uiRow * 3 + x]));

    struct SCase
    {
        bool m_bTransposed;
        std::uint32_t m_uiX;
        std::uint32_t m_uiY;
        const char* m_szCondition;
    };
    // Width and height trade places in the transposed conditions. For X = 0xFFFFFFFF a 32-bit sum
    // with 3 would wrap to 2 and pass as fitting, so the refusal must not rest on a wrapped sum.
    const SCase aoRefused[] = {
        {false, 2, 0, "_uiX+_uiSrcWidth<=_uiDestWidth"},  {false, 0, 3, "_uiY+_uiSrcHeight<=_uiDestHeight"},
        {true, 3, 0, "_uiX+_uiSrcHeight<=_uiDestWidth"}, {true, 0, 2, "_uiY+_uiSrcWidth<=_uiDestHeight"},
        {false, 0xFFFFFFFFu, 0, "_uiX+_uiSrcWidth<=_uiDestWidth"},
    };
    for (const SCase& roCase : aoRefused)
    {
        m_oReports.m_fn_vClear();
        std::vector<std::uint32_t> vecUntouched(16, 0);
        if (roCase.m_bTransposed)
            Pic_fnBlitTransposed(vecSource.data(), 3, 2, vecUntouched.data(), 4, 4, roCase.m_uiX, roCase.m_uiY);
        else
            Pic_fnBlit(vecSource.data(), 3, 2, vecUntouched.data(), 4, 4, roCase.m_uiX, roCase.m_uiY);
        // A block that does not fit is refused as a whole; no part of it is clipped and copied.
        EXPECT_EQ(vecUntouched, std::vector<std::uint32_t>(16, 0));
        EXPECT_TRUE(m_oReports.m_fn_bSaw(std::string("Cannot copy : Dest TGA is too small (") + roCase.m_szCondition + ")"))
            << m_oReports.m_fn_strAll();
    }
}

TEST_F(PixelOpsTest, CopyAlphaPixelReadAndPowersOfTwo)
{
    std::vector<std::uint32_t> vecDest = {0x11223344u, 0xFF556677u};
    const std::vector<std::uint32_t> vecSource = {0xAA000000u, 0x00FFFFFFu};
    // Only the top byte moves across: 0x11223344 takes 0xAA and keeps 0x223344, whatever colour
    // the source holds.
    Pic_fnCopyAlpha(vecSource.data(), vecDest.data(), 2);
    EXPECT_EQ(vecDest, (std::vector<std::uint32_t>{0xAA223344u, 0x00556677u}));

    // Rows counted from the top of a bottom-up 2 × 3 picture.
    const std::vector<std::uint32_t> vecPicture = {1, 2, 3, 4, 5, 6};
    // Row 0 from the top is the last stored row, (3 − 1 − 0) × 2 + 0 = element 4, which holds 5.
    EXPECT_EQ(Pic_fnGetPixel(vecPicture.data(), 2, 3, 0, 0), 5u);
    EXPECT_EQ(Pic_fnGetPixel(vecPicture.data(), 2, 3, 1, 2), 2u);
    struct SBad
    {
        const std::uint32_t* m_pBuffer;
        int m_iX;
        int m_iY;
        const char* m_szCondition;
    };
    // Coordinates equal to the width or height are already outside. The picture holds 1 to 6, so
    // the 0 returned on refusal cannot be mistaken for a pixel that was read.
    for (const SBad& roBad : {SBad{nullptr, 0, 0, "_p_ui32ColorBuf"}, SBad{vecPicture.data(), 2, 0, "_iX>=0&&_iX<_iWidth"},
                              SBad{vecPicture.data(), -1, 0, "_iX>=0&&_iX<_iWidth"},
                              SBad{vecPicture.data(), 0, 3, "_iY>=0&&_iY<_iHeight"}})
    {
        m_oReports.m_fn_vClear();
        EXPECT_EQ(Pic_fnGetPixel(roBad.m_pBuffer, 2, 3, roBad.m_iX, roBad.m_iY), 0u);
        EXPECT_TRUE(m_oReports.m_fn_bSaw(std::string("Bad parameter. (") + roBad.m_szCondition + ")"))
            << m_oReports.m_fn_strAll();
    }

    struct SPower
    {
        std::uint32_t m_uiValue;
        std::uint32_t m_uiExpected;
    };
    // 0 counts as a power of two, which a caller that needs a real size has to rule out itself.
    // The largest value accepted is 1u << 30; 1u << 31 gives 0.
    for (const SPower& roCase : {SPower{0, 1}, SPower{1, 1}, SPower{2, 1}, SPower{3, 0}, SPower{1024, 1}, SPower{1000, 0},
                                 SPower{1u << 30, 1}, SPower{(1u << 30) + 1, 0}, SPower{1u << 31, 0}, SPower{0xFFFFFFFFu, 0}})
        EXPECT_EQ(fn_uiIsPowerOfTwo(roCase.m_uiValue), roCase.m_uiExpected) << roCase.m_uiValue;
}
