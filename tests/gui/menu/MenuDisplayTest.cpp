// A menu drawn for real on SDL's offscreen driver: a text sprite in DejaVu Sans 16 (made by the
// font generator) in a container at (100, 50), beside a 32 × 32 single material. The text's lit
// pixels lie inside its measured box and the picture reads texel for pixel. The frame is kept
// as a picture in the build folder.
#include "gui/device/GameDevice.h"
#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuKit.h"
#include "gui/menu/MenuSprite2D.h"

#include "FontGenerator.h"
#include "gui/device/DisplayWindow.h"
#include "gui/menu/MenuTestSupport.h"
#include "picture/PictureTestSupport.h"
#include "support/LogCapture.h"


#include <gtest/gtest.h>


namespace {

// The design screen: menu units are pixels, so a single material reads 1:1.
constexpr int FRAME_WIDTH = 1024;
constexpr int FRAME_HEIGHT = 768;
constexpr int PICTURE_SIDE = 32;
// The text starts at x = 100 and must end before 300, because pixels in the picture's square are
// left out when the text is counted.
constexpr int PICTURE_X = 300;
constexpr int PICTURE_Y = 50;

// A pixel is lit when red, green or blue is above 16; alpha is ignored. The cleared background
// 0xFF000000 is therefore dark, and faint rounding noise does not count.
bool fnLit(std::uint32_t _uiPixel)
{
    return ((_uiPixel >> 16) & 0xFF) > 0x10 || ((_uiPixel >> 8) & 0xFF) > 0x10 || (_uiPixel & 0xFF) > 0x10;
}

} // namespace

// Builds a font and a picture on disk, draws both through one engine, then compares the frame read
// back with the text's measured size and with the picture's texels.
TEST(MenuDisplayTest, ATextAndAPictureDrawWhereTheyAreMeasured)
{
    LogCapture oLog;
    // The font, as the build makes the game's.
    Vznff_SFontRequest oRequest;
    oRequest.m_strFace = std::string(VZNFF_DEJAVU_DIR) + "/DejaVuSans.ttf";
    oRequest.m_iPixelSize = 16;
    oRequest.m_vecCodes = Vznff_fnWindows1252Codes();
    Vznff_SFont oFont;
    std::string strError;
    ASSERT_TRUE(Vznff_fnMakeFont(oRequest, &oFont, &strError)) << strError;
    // The file's name without its extension becomes the name of the map in the font kit, which is
    // how it is found below.
    fnWritePicFile("fonts/DejaVuSans16_A.NFF", oFont.m_vecBytes);
    std::vector<std::uint32_t> vecPicture(PICTURE_SIDE * PICTURE_SIDE);
    // Red grows by 8 a column and green by 8 a row, so index 33 (column 1, row 1) is 0xFF080880. A
    // mirrored or turned picture would therefore not match.
    for (int i = 0; i < PICTURE_SIDE * PICTURE_SIDE; ++i)
        vecPicture[static_cast<std::size_t>(i)] =
            0xFF000000u | (static_cast<std::uint32_t>(i % 32) * 8u << 16) | (static_cast<std::uint32_t>(i / 32) * 8u << 8) | 0x80u;
    fnWritePicFile("pic.tga", fnTga32(PICTURE_SIDE, PICTURE_SIDE, vecPicture));

    DisplayWindow oWindow("MenuDisplayTest", FRAME_WIDTH, FRAME_HEIGHT);
    Plat_CGlGpuDevice* poGpu = oWindow.m_fn_poGetGpu();
    ASSERT_NE(poGpu, nullptr);

    // Kept outside the block below, because the sprite that measures the text is gone when the
    // frame is checked.
    float fTextWidth = 0.0f;
    float fTextHeight = 0.0f;
    {
        // The engine is declared after the device and so is destroyed before it. The window, which
        // gives the GPU device, outlives both, so the frame can still be read afterwards.
        Gui_CGameDevice oDevice;
        oDevice.m_fn_vSetRenderer(poGpu);
        Menu_CEngine oEngine;
        Menu_CViewport oViewport;
        oViewport.m_iWidth = FRAME_WIDTH;
        oViewport.m_iHeight = FRAME_HEIGHT;
        oEngine.m_fn_vInit(&oDevice, &oViewport, 128, 65535, 32, 1.0f, 3000.0f, 1);
        Menu_CKit* poKit = oEngine.m_fn_poLoadFontKit("fonts", DLC_Tex_Load_InTexture, 0);
        ASSERT_NE(poKit, nullptr);
        Menu_CSpriteMap* poFontMap = poKit->m_fn_poFindSpriteMap("DejaVuSans16_A");
        ASSERT_NE(poFontMap, nullptr);
        Menu_CSingleMaterial* poSingle =
            oEngine.m_fn_poCreateSingle("pic.tga", PICTURE_SIDE, PICTURE_SIDE, 0.0f, 0.0f, 1.0f, 1.0f, DLC_Tex_Load_InTexture);

        FakeContainer oTextBox;
        oTextBox.m_fX = 100.0f;
        oTextBox.m_fY = 50.0f;
        auto* poText = static_cast<Menu_CSprite2D*>(oEngine.m_fn_poNewSprite2D());
        poText->m_fn_vSetContainer(&oTextBox);
        poText->m_fn_vSetMap(poFontMap);
        poText->m_fn_vSetText("Vazuvav");
        // Measured by the sprite that draws the same text, so the check compares the engine's
        // measuring with its drawing and not with fixed numbers.
        fTextWidth = poText->m_fn_fPrecalcMaxTextWidth("Vazuvav");
        fTextHeight = poText->m_fn_fPrecalcTextHeight("Vazuvav");
        FakeContainer oPictureBox;
        oPictureBox.m_fX = static_cast<float>(PICTURE_X);
        oPictureBox.m_fY = static_cast<float>(PICTURE_Y);
        auto* poPicture = static_cast<Menu_CSprite2D*>(oEngine.m_fn_poNewSprite2D());
        poPicture->m_fn_vSetContainer(&oPictureBox);
        poPicture->m_fn_vSetMap(poSingle->m_fn_poGetSpriteMap());
        poPicture->m_fn_vSetArea(0);

        // Three linked commands: the text's chain, the picture's chain, then the saving of the
        // screen, which must come last to hold both. The null pointer ends the list.
        MultiAPI_CCommand aoFrame[3];
        aoFrame[0].m_fn_vSet(MultiAPI_ECommand_Execute, poText->m_fn_poGetDrawChain(), &aoFrame[1]);
        aoFrame[1].m_fn_vSet(MultiAPI_ECommand_Execute, poPicture->m_fn_poGetDrawChain(), &aoFrame[2]);
        aoFrame[2].m_fn_vSet(MultiAPI_ECommand_SaveScreen, nullptr, nullptr);
        // Clearing to black means that whatever is lit afterwards was drawn by the two sprites.
        poGpu->m_fn_vClear(true, 0xFF000000, true, 1.0f);
        oDevice.m_fn_vBegin2D();
        // The engine's header list sets the viewport and the matrices, so it runs before the
        // sprites.
        oDevice.m_fn_vExecute(&oEngine.m_fn_poGetHeaderList()[0]);
        oDevice.m_fn_vExecute(aoFrame);
        oDevice.m_fn_vEnd2D();

        // The sprites go first, while the maps they were given, from the single material and the
        // kit, still exist.
        oEngine.m_fn_vReleaseSprite(poText);
        oEngine.m_fn_vReleaseSprite(poPicture);
        oEngine.m_fn_vReleaseSingle(poSingle);
        oEngine.m_fn_vDeleteKit(poKit);
    }
    // A text without width would give an empty box and make the pixel counts below meaningless, so
    // the test stops here.
    ASSERT_GT(fTextWidth, 40.0f);
    EXPECT_GT(fTextHeight, 15.0f);

    // The fill colour counts as lit, so a pixel the reading back failed to write would show up as
    // an error outside the box.
    std::vector<std::uint32_t> vecFrame(FRAME_WIDTH * FRAME_HEIGHT, 0xDEADBEEF);
    ASSERT_TRUE(poGpu->m_fn_bReadBack(vecFrame.data()));
    // Turns a position counted from the top into the frame's bottom row first order: y = 50 is row
    // 768 - 1 - 50 = 717.
    auto fnScreen = [&](int _iX, int _iY) {
        return vecFrame[static_cast<std::size_t>((FRAME_HEIGHT - 1 - _iY) * FRAME_WIDTH + _iX)];
    };
    // The text: lit pixels only inside its box, and enough of them.
    int iLitInside = 0;
    int iLitOutside = 0;
    for (int y = 0; y < FRAME_HEIGHT; ++y)
        for (int x = 0; x < FRAME_WIDTH; ++x)
        {
            const bool bPicture = x >= PICTURE_X && x < PICTURE_X + PICTURE_SIDE && y >= PICTURE_Y && y < PICTURE_Y + PICTURE_SIDE;
            if (bPicture || !fnLit(fnScreen(x, y)))
                continue;
            // The measured size is cut to whole pixels and the far edges are excluded: a width of
            // 57.6 would allow x from 100 to 156.
            const bool bInBox = x >= 100 && x < 100 + static_cast<int>(fTextWidth) && y >= 50 && y < 50 + static_cast<int>(fTextHeight);
            (bInBox ? iLitInside : iLitOutside) += 1;
        }
    EXPECT_GT(iLitInside, 60);
    EXPECT_EQ(iLitOutside, 0);
    // The picture, texel for pixel, its top row at the top.
    int iWrong = 0;
    // The picture is also stored bottom row first, so the top row on the screen is compared with
    // its row 31.
    for (int y = 0; y < PICTURE_SIDE; ++y)
        for (int x = 0; x < PICTURE_SIDE; ++x)
            if (!fnNearColor(fnScreen(PICTURE_X + x, PICTURE_Y + y), vecPicture[static_cast<std::size_t>((PICTURE_SIDE - 1 - y) * PICTURE_SIDE + x)]))
                ++iWrong;
    EXPECT_EQ(iWrong, 0);
    EXPECT_FALSE(oLog.m_fn_bContains("not found"));

    fnKeepScreenshot(VZV_SCREENSHOT_DIR, "MenuDisplayTest.tga");
}
