// Damaged picture and font files: every cut of each fixture, and copies with random damage
// (fixed seeds). A reader must report and fall back (the placeholder picture, a failed font),
// never read beyond the data nor write beyond the caller's buffer: buffers are sized exactly, so
// the sanitizers see any step past them.
#include "picture/BmpPicture.h"
#include "picture/NffFont.h"
#include "picture/SpriteMap.h"
#include "picture/TgaPicture.h"

#include "NffTestSupport.h"
#include "PictureTestSupport.h"
#include "support/FileMutator.h"

#include <cstring>
#include <memory>
#include <random>

namespace {

// Words a damage may write: sizes at their limits and the chunk files' framing tags.
constexpr std::uint32_t g_auiFuzzWords[] = {0u,          1u,          0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u,
                                            0x00000400u, 0x0000FFFFu, 0x00100000u, 0x4D42u,     0xAAAAAAAAu,
                                            0xBBBBBBBBu, 0xCCCCCCCCu, 0x00000020u, 0x00000018u};
// Counted for each fixture, so a test over the seven pictures makes 2800 loads.
constexpr int g_iDamagedCopies = 400;

// A good file together with the way to load it. Width and height also set the size of the buffer
// the load gets, so they must be those of the picture in the file.
struct SPictureFixture
{
    const char* m_szCase;
    const char* m_szFileName; // the name written; loads ask for it by its ".tga" or ".bmp" name
    const char* m_szLoadName;
    // Selects the BMP reader; otherwise the TGA reader is used.
    bool m_bBmp;
    std::uint32_t m_uiWidth;
    std::uint32_t m_uiHeight;
    TPicBytes m_vecFile;
};

std::vector<SPictureFixture> fnPictureFixtures()
{
    STgaLayout oPaletted;
    oPaletted.m_uiWidth = 2;
    oPaletted.m_uiHeight = 2;
    oPaletted.m_uiDepth = 8;
    oPaletted.m_vecId = {'p', 'a', 'l'};
    // 256 colours of 3 bytes each; the values wrap at 256.
    for (int i = 0; i < 768; ++i)
        oPaletted.m_vecPalette.push_back(static_cast<std::uint8_t>(i));
    // One palette index for each pixel, with the first and last entries among them.
    oPaletted.m_vecPixels = {0, 5, 200, 255};
    STgaLayout oTrue;
    oTrue.m_uiWidth = 3;
    oTrue.m_uiHeight = 2;
    oTrue.m_uiDepth = 24;
    for (int i = 0; i < 18; ++i)
        oTrue.m_vecPixels.push_back(static_cast<std::uint8_t>(i * 13));
    STgaLayout oHigh = oTrue;
    oHigh.m_uiDepth = 16;
    // The 16-bit picture has the same sides but two bytes a pixel: 3 × 2 × 2 = 12.
    oHigh.m_vecPixels.resize(12);
    std::vector<std::uint32_t> vecPixels;
    // Each pixel gets its own value in every channel. The largest, 16 times the base, is
    // 0x10203040 and does not overflow.
    for (std::uint32_t i = 0; i < 16; ++i)
        vecPixels.push_back(0x01020304u * (i + 1));
    TPicBytes vecBmp16;
    for (int i = 0; i < 8; ++i)
        vecBmp16.push_back(static_cast<std::uint8_t>(31 * i));
    TPicBytes vecBmp24;
    for (int i = 0; i < 18; ++i)
        vecBmp24.push_back(static_cast<std::uint8_t>(7 * i));
    // The packed picture is written as pic.ctz and asked for as pic.tga, so its load has to find
    // the packed file by itself. The last BMP has an info header of 108 bytes, where a reader that
    // assumes a fixed length would look for the pixels in the wrong place.
    return {
        {"32-bit TGA", "pic.tga", "pic.tga", false, 4, 4, fnTga32(4, 4, vecPixels)},
        {"paletted TGA", "pic.tga", "pic.tga", false, 2, 2, fnTgaBytes(oPaletted)},
        {"24-bit TGA", "pic.tga", "pic.tga", false, 3, 2, fnTgaBytes(oTrue)},
        {"16-bit TGA", "pic.tga", "pic.tga", false, 3, 2, fnTgaBytes(oHigh)},
        {"packed TGA", "pic.ctz", "pic.tga", false, 4, 4, fnPackedBytes(fnTga32(4, 4, vecPixels))},
        {"24-bit BMP", "pic.bmp", "pic.bmp", true, 3, 2, fnBmpBytes(3, 2, 24, vecBmp24)},
        {"16-bit BMP, long info header", "pic.bmp", "pic.bmp", true, 2, 2, fnBmpBytes(2, 2, 16, vecBmp16, 108)},
    };
}

class PictureFuzzTest : public PictureFixture
{
protected:
    void SetUp() override
    {
        PictureFixture::SetUp();
        // The placeholders: one pixel each, so that they fit every fixture's buffer.
        fnWritePicFile("null.tga", fnTgaFilled(1, 1, 0xFFFF00FFu));
        fnWritePicFile("null.BMP", fnBmpBytes(1, 1, 24, {0xFF, 0x00, 0xFF}));
        // Hooked in last, after the files are in place, so the counter sees what the tests load.
        // The previous hook is kept for TearDown.
        m_poPrevious = Log_fnSetHook(&m_oCounter);
    }
    void TearDown() override
    {
        // The hook points to a member of this fixture, so it must be taken out before the fixture
        // is destroyed. The base is torn down last, in the reverse order of SetUp.
        Log_fnSetHook(m_poPrevious);
        PictureFixture::TearDown();
    }

    // Loads the fixture's file written with the bytes, into a buffer of exactly the fixture's
    // size; the reports counted meanwhile.
    Pic_EResult m_fn_eLoad(const SPictureFixture& _roFixture, const TPicBytes& _vecBytes, Pic_CLoadOptions* _poOptions,
                           int* _piReports)
    {
        fnWritePicFile(_roFixture.m_szFileName, _vecBytes);
        // Not one pixel larger than the picture, so that a write past the end leaves the
        // allocation and a sanitizer reports it.
        auto pBuffer = std::make_unique<std::uint32_t[]>(static_cast<std::size_t>(_roFixture.m_uiWidth) * _roFixture.m_uiHeight);
        Pic_CTGA oTga;
        Pic_CBMP oBmp;
        // Both readers exist, but only the one chosen here is used, through their common base.
        Pic_CPicture& roReader = _roFixture.m_bBmp ? static_cast<Pic_CPicture&>(oBmp) : static_cast<Pic_CPicture&>(oTga);
        // The counter is never reset; the difference from this value gives the reports of this
        // load and the queries after it.
        const int iBefore = m_oCounter.m_iReports;
        const Pic_EResult eResult = roReader.m_fn_eLoad(_roFixture.m_szLoadName, 0, pBuffer.get(), _roFixture.m_uiWidth,
                                                        _roFixture.m_uiHeight, 0, 0, _poOptions, nullptr, nullptr);
        // The queries read the same file on their own paths (a plain file: they never unpack).
        if (std::strcmp(_roFixture.m_szFileName, _roFixture.m_szLoadName) == 0)
        {
            // The results of the three queries are not looked at: they are called so that damaged
            // bytes pass through their code too, and what they report is counted with the load.
            Pic_CLoadOptions oInfo;
            roReader.m_fn_eGetInfo(_roFixture.m_szFileName, 0, &oInfo);
            roReader.m_fn_eGetFormat(_roFixture.m_szFileName, 0);
            roReader.m_fn_bHasBinaryAlpha(_roFixture.m_szFileName, 0);
        }
        *_piReports = m_oCounter.m_iReports - iBefore;
        // The next load starts without this file. A pic.tga left behind could otherwise answer for
        // the packed fixture, which asks for that name but writes only pic.ctz.
        std::filesystem::remove(_roFixture.m_szFileName);
        return eResult;
    }

    CReportCounter m_oCounter;

private:
    Log_CHook* m_poPrevious = nullptr;
};

} // namespace

TEST_F(PictureFuzzTest, EveryCutPictureIsReportedAndReplacedByThePlaceholder)
{
    for (const SPictureFixture& roFixture : fnPictureFixtures())
    {
        Pic_CLoadOptions oWhole;
        int iReports = 0;
        // The whole file must load first, without reports. Otherwise the cuts below would prove
        // nothing, since the fixture itself could be at fault.
        ASSERT_EQ(m_fn_eLoad(roFixture, roFixture.m_vecFile, &oWhole, &iReports), Pic_eResult_OK) << roFixture.m_szCase;
        ASSERT_EQ(iReports, 0) << roFixture.m_szCase;
        ASSERT_EQ(oWhole.m_uiWidth, roFixture.m_uiWidth);
        // Every length from 0 up to one byte short of the file.
        for (std::size_t uiLength = 0; uiLength < roFixture.m_vecFile.size(); ++uiLength)
        {
            const TPicBytes vecCut(roFixture.m_vecFile.begin(), roFixture.m_vecFile.begin() + static_cast<std::ptrdiff_t>(uiLength));
            Pic_CLoadOptions oOptions;
            EXPECT_EQ(m_fn_eLoad(roFixture, vecCut, &oOptions, &iReports), Pic_eResult_Placeholder)
                << roFixture.m_szCase << " cut at " << uiLength;
            EXPECT_GT(iReports, 0) << roFixture.m_szCase << " cut at " << uiLength;
            // The width is that of the one-pixel placeholder and not the one in the cut header, so
            // the options describe what is really in the buffer.
            EXPECT_EQ(oOptions.m_uiWidth, 1u) << roFixture.m_szCase << " cut at " << uiLength;
        }
    }
}

TEST_F(PictureFuzzTest, DamagedPicturesLoadWithinTheirLimitsOrAreReported)
{
    for (const SPictureFixture& roFixture : fnPictureFixtures())
    {
        // Each fixture starts again from the same seed, so its damage does not depend on the
        // fixtures before it, and a copy named in a failure can be made again.
        std::mt19937 oRandom(87);
        for (int iCopy = 0; iCopy < g_iDamagedCopies; ++iCopy)
        {
            // The damage is always applied to the good file, so it does not add up from copy to
            // copy.
            const TPicBytes vecDamaged = fnMutateFile(roFixture.m_vecFile, oRandom, g_auiFuzzWords);
            Pic_CLoadOptions oOptions;
            int iReports = 0;
            const Pic_EResult eResult = m_fn_eLoad(roFixture, vecDamaged, &oOptions, &iReports);
            // A damaged copy may still load, for example when only pixel values were hit. Its
            // sides must then stay within the fixture's, since the buffer has no room for more.
            if (eResult == Pic_eResult_OK)
            {
                EXPECT_LE(oOptions.m_uiWidth, roFixture.m_uiWidth) << roFixture.m_szCase << " copy " << iCopy;
                EXPECT_LE(oOptions.m_uiHeight, roFixture.m_uiHeight) << roFixture.m_szCase << " copy " << iCopy;
            }
            else
                EXPECT_GT(iReports, 0) << roFixture.m_szCase << " copy " << iCopy;
        }
    }
}

TEST_F(PictureFuzzTest, SpriteMapsOfDamagedPicturesStayWithinTheirQuads)
{
    std::vector<std::uint32_t> vecPixels(16 * 16, 0xFF000000u);
    // Marks six pixels on the diagonal, at 0, 3, 6, 9, 12 and 15, in a colour different from the
    // opaque black around them.
    for (std::uint32_t i = 0; i < 16; i += 3)
        vecPixels[i * 16 + i] = 0xFFFF00FFu;
    const TPicBytes vecMap = fnTga32(16, 16, vecPixels);
    std::mt19937 oRandom(871);
    // A quarter of the usual number, 100 copies.
    for (int iCopy = 0; iCopy < g_iDamagedCopies / 4; ++iCopy)
    {
        fnWritePicFile("map.tga", fnMutateFile(vecMap, oRandom, g_auiFuzzWords));
        const Pic_CSpriteMap oMap("map.tga");
        // The constructor gives no result, so the quads are what can be checked. This one is an
        // assertion, so the loop below does not run with a count beyond the limit.
        ASSERT_LE(oMap.m_fn_iGetNbQuads(), PIC_SPRITE_MAX_QUADS);
        for (int i = 0; i < oMap.m_fn_iGetNbQuads(); ++i)
        {
            const Pic_SQuad* poQuad = oMap.m_fn_poGetQuad(i);
            // Quad edges are fractions of the picture, so anything outside 0 to 1 would point
            // beyond it.
            EXPECT_GE(poQuad->m_fLeft, 0.0f);
            EXPECT_LE(poQuad->m_fBottom, 1.0f);
        }
    }
}

TEST_F(PictureFuzzTest, CutAndDamagedFontsFailWithAnErrorOrLoadWhole)
{
    SNffLayout oLayout;
    oLayout.m_vecCodes = {u' ', u'A', u'B', u'\u20AC'};
    // Four glyphs side by side, each a quarter of the texture wide and of full height.
    oLayout.m_vecGlyphs = {{0, 0, 0.25f, 1}, {0.25f, 0, 0.5f, 1}, {0.5f, 0, 0.75f, 1}, {0.75f, 0, 1, 1}};
    SNffLayout oVersion0 = oLayout;
    oVersion0.m_uiVersion = 0;
    // Both versions go through the same cuts and damage. The file of version 0 is 128 bytes
    // longer, so it is also cut inside its extra block.
    for (const TPicBytes& vecFont : {fnNffBytes(oLayout), fnNffBytes(oVersion0)})
    {
        auto fnLoad = [&](const TPicBytes& _vecBytes, Pic_CNffFont* _poFont) {
            // An exact copy on the heap, so that the sanitizer sees a read past its end.
            auto pCopy = std::make_unique<std::uint8_t[]>(_vecBytes.size() + (_vecBytes.empty() ? 1 : 0));
            std::copy(_vecBytes.begin(), _vecBytes.end(), pCopy.get());
            return _poFont->m_fn_bLoadFromMemory(pCopy.get(), _vecBytes.size(), "fuzz.nff");
        };
        for (std::size_t uiLength = 0; uiLength < vecFont.size(); ++uiLength)
        {
            // A new font for each cut, so that the error code and the glyph count can come from
            // this load only.
            Pic_CNffFont oFont;
            EXPECT_FALSE(fnLoad(TPicBytes(vecFont.begin(), vecFont.begin() + static_cast<std::ptrdiff_t>(uiLength)), &oFont))
                << "cut at " << uiLength;
            EXPECT_NE(oFont.m_fn_uiGetLastError(), PIC_NFF_ERROR_NONE);
            EXPECT_EQ(oFont.m_fn_iGetGlyphCount(), 0);
        }
        // Restarted for each version, so both go through the same sequence of random numbers.
        std::mt19937 oRandom(8787);
        for (int iCopy = 0; iCopy < g_iDamagedCopies; ++iCopy)
        {
            Pic_CNffFont oFont;
            // A copy that is refused only has to name its error. The checks after this are for
            // those that load in spite of the damage.
            if (!fnLoad(fnMutateFile(vecFont, oRandom, g_auiFuzzWords), &oFont))
            {
                EXPECT_NE(oFont.m_fn_uiGetLastError(), PIC_NFF_ERROR_NONE) << "copy " << iCopy;
                continue;
            }
            // A font that loads is whole: its pixels fill its texture, its measures run.
            EXPECT_EQ(oFont.m_fn_roGetPixels().size(),
                      static_cast<std::size_t>(oFont.m_fn_uiGetTextureWidth()) * oFont.m_fn_uiGetTextureHeight() * 4);
            float fWidth = 0;
            float fHeight = 0;
            // The text has known letters, a line break, a code beyond Latin letters, a space and a
            // question mark that the undamaged font lacks. The sizes are not compared, as damage
            // may have changed the rectangles; the call only has to run.
            oFont.m_fn_vGetTextSize(u"AB\n\u20AC ?", &fWidth, &fHeight);
            // Damage may have changed the codes, so they are taken from the font itself. Each code
            // it lists must lead to a glyph.
            for (int i = 0; i < oFont.m_fn_iGetGlyphCount(); ++i)
                EXPECT_NE(oFont.m_fn_poGetGlyph(oFont.m_fn_cGetGlyphCode(i)), nullptr);
        }
    }
}
