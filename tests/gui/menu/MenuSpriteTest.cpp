// The menu sprites over a recording device: text and row layouts, placement in a container,
// clipping, colours, measures, the untransformed sprite's matrices, graphs, viewports, the
// material step and the pool.
#include "gui/menu/MenuKit.h"
#include "gui/menu/MenuSprite2D.h"
#include "gui/menu/MenuSpriteKinds.h"
#include "gui/menu/MenuSpriteMap.h"

#include "gui/menu/MenuTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A 2D sprite that keeps what its layout was asked.
class LayoutSprite : public Menu_CSprite2D
{
public:
    using Menu_CSprite2D::Menu_CSprite2D;
    // The size is noted first and then passed on to the base class, so that the sprite still lays
    // itself out and draws as an ordinary one.
    void m_fn_vLayout(float _fWidth, float _fHeight) override
    {
        m_fWidth = _fWidth;
        m_fHeight = _fHeight;
        Menu_CSprite2D::m_fn_vLayout(_fWidth, _fHeight);
    }
    // Negative start values cannot match an expected size, so a layout that was not asked for
    // fails the test instead of passing by chance.
    float m_fWidth = -1.0f;
    float m_fHeight = -1.0f;
};

// Each test gets a fresh engine, font, single picture and container. The sprites are locals of the
// test bodies, so they are destroyed before the engine and the container they point to.
class MenuSpriteTest : public ::testing::Test
{
protected:
    MenuSpriteTest()
    {
        // Space 4, then a to e, and w 100 pixels wide; 16 pixels tall.
        fnWriteMenuFont("fonts/Menu.nff", u" abcdew", {4, 10, 6, 7, 8, 9, 100});
        m_poKit = m_oTest.m_oEngine.m_fn_poLoadFontKit("fonts", DLC_Tex_Load_InTexture, 0);
        // The file is Menu.nff and the lookup disregards case, so "menu" finds it.
        m_poFont = m_poKit->m_fn_poFindSpriteMap("menu");
        m_poSingle = m_oTest.m_oEngine.m_fn_poCreateSingle("pic.tga", 32, 32, 0.0f, 0.0f, 1.0f, 1.0f, DLC_Tex_Load_InTexture);
    }
    // Runs the sprite's draw chain; the quads built are in the engine's list.
    const MultiAPI_CVertex2D* m_fn_pDraw(Menu_CSprite* _poSprite)
    {
        // The record then holds this draw alone, and the code lists and counts read afterwards
        // refer to the latest call.
        m_oTest.m_oDevice.m_vecRuns.clear();
        m_oTest.m_oDevice.m_fn_vExecute(_poSprite->m_fn_poGetDrawChain());
        // The pointer leads into the engine's vector, which a later draw may refill or move, so
        // tests fetch it again after drawing. A quad takes four vertices: quad n starts at 4n,
        // with top left, top right, bottom left and bottom right in that order.
        return reinterpret_cast<const MultiAPI_CVertex2D*>(m_oTest.m_oEngine.m_fn_poGet2DBuffer()->m_vecVertices.data());
    }
    bool m_fn_bDrew() const { return m_oTest.m_fn_uiCount(MultiAPI_ECommand_DrawPrimitiveList) > 0; }

    // Declared ahead of the engine, the capture is constructed before it and destroyed after it,
    // so it is in place for the engine's whole life.
    LogCapture m_oLog;
    MenuTestEngine m_oTest;
    Menu_CKit* m_poKit = nullptr;
    Menu_CSpriteMap* m_poFont = nullptr;
    Menu_CSingleMaterial* m_poSingle = nullptr;
    FakeContainer m_oContainer;
};

} // namespace

TEST_F(MenuSpriteTest, TextLinesBreakAtNewlinesWithoutAnEmptyLastLine)
{
    ASSERT_NE(m_poFont, nullptr);
    // Take "ab\nb" with spacing 4: a line takes 16 + 4 = 20, so the second starts at 20 and the
    // two make a height of 40, while the width is the last line's b, 6. In "a\n\nb" the empty
    // middle line counts: 3 × 16 = 48, with b at 32. A newline at the very end adds no line, so
    // "ab\n" stays 16 high.
    struct SCase
    {
        const char* m_szText;
        float m_fLineSpacing;
        float m_fWidth, m_fHeight;
        int m_iLastQuadY; // top of the last quad
    };
    // Widths: a 10, b 6; the width is the last line's; lines 16 high plus the spacing.
    const SCase aoCases[] = {
        {"ab", 0.0f, 16.0f, 16.0f, 0},
        {"ab\n", 0.0f, 16.0f, 16.0f, 0},
        {"a\n\nb", 0.0f, 6.0f, 48.0f, 32},
        {"ab\nb", 4.0f, 6.0f, 40.0f, 20},
        {"\n", 0.0f, 2.0f, 16.0f, 0},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szText);
        // A new sprite for each row keeps the earlier text out. The container is shared between
        // rows, so its spacing has to be set each time.
        LayoutSprite oSprite(&m_oTest.m_oEngine);
        m_oContainer.m_fLineSpacing = roCase.m_fLineSpacing;
        oSprite.m_fn_vSetContainer(&m_oContainer);
        oSprite.m_fn_vSetMap(m_poFont);
        oSprite.m_fn_vSetText(roCase.m_szText);
        const MultiAPI_CVertex2D* pVertices = m_fn_pDraw(&oSprite);
        EXPECT_FLOAT_EQ(oSprite.m_fWidth, roCase.m_fWidth);
        EXPECT_FLOAT_EQ(oSprite.m_fHeight, roCase.m_fHeight);
        // A newline has a quad of its own, so the last quad belongs to the last character of the
        // text, whatever that is.
        const int iLast = oSprite.m_fn_iGetNumQuads() - 1;
        // A newline's quad is collapsed; the others start at their line's top.
        if (roCase.m_szText[std::string(roCase.m_szText).size() - 1] != '\n')
        {
            EXPECT_FLOAT_EQ(pVertices[4 * iLast].y, static_cast<float>(roCase.m_iLastQuadY) - 0.5f);
        }
        EXPECT_TRUE(m_fn_bDrew());
    }
}

TEST_F(MenuSpriteTest, ASpriteWithoutMapStopsAfterItsMaterialStep)
{
    Menu_CSprite2D oSprite(&m_oTest.m_oEngine);
    m_fn_pDraw(&oSprite);
    // Without a map the chain ends after a single step recorded as 0. Setting a map and a text
    // links in the steps that draw, the last of them, 85, being the primitive list.
    EXPECT_EQ(m_oTest.m_oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{0}));
    oSprite.m_fn_vSetMap(m_poFont);
    oSprite.m_fn_vSetText("a");
    m_fn_pDraw(&oSprite);
    EXPECT_EQ(m_oTest.m_oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{66, 51, 56, 85}));
    // Taking the map away shortens the chain again, although the sprite was given a text before.
    oSprite.m_fn_vSetMap(nullptr);
    m_fn_pDraw(&oSprite);
    EXPECT_EQ(m_oTest.m_oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{0}));
}

TEST_F(MenuSpriteTest, AlignmentsPlaceAndScaleInTheContainer)
{
    // "w" is 100 wide and 16 high, in a container 300 × 100 at (10, 20).
    struct SCase
    {
        // Alignment 1 centres: x = 10 + (300 - 100) / 2 = 110 and y = 20 + (100 - 16) / 2 = 62.
        // Alignment 2 goes to the far edge: x = 10 + 300 - 100 = 210 and y = 20 + 100 - 16 = 104.
        // Alignment 3 stretches the width to the container's 300, and 5 squeezes the 100 pixels
        // into a container of 50.
        int m_iAlignX, m_iAlignY;
        float m_fContainerWidth;
        float m_fLeft, m_fTop, m_fRight, m_fBottom; // the quad's corners
    };
    const SCase aoCases[] = {
        {0, 0, 300.0f, 10.0f, 20.0f, 110.0f, 36.0f},
        {1, 1, 300.0f, 110.0f, 62.0f, 210.0f, 78.0f},
        {2, 2, 300.0f, 210.0f, 104.0f, 310.0f, 120.0f},
        {3, 0, 300.0f, 10.0f, 20.0f, 310.0f, 36.0f},
        {5, 0, 50.0f, 10.0f, 20.0f, 60.0f, 36.0f},
        {4, 4, 300.0f, 10.0f, 20.0f, 310.0f, 320.0f / 3.0f * 0.0f + 20.0f + 100.0f},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(testing::Message() << roCase.m_iAlignX << "/" << roCase.m_iAlignY);
        m_oContainer.m_fX = 10.0f;
        m_oContainer.m_fY = 20.0f;
        m_oContainer.m_fWidth = roCase.m_fContainerWidth;
        m_oContainer.m_fHeight = 100.0f;
        m_oContainer.m_iAlignX = roCase.m_iAlignX;
        m_oContainer.m_iAlignY = roCase.m_iAlignY;
        Menu_CSprite2D oSprite(&m_oTest.m_oEngine);
        oSprite.m_fn_vSetContainer(&m_oContainer);
        oSprite.m_fn_vSetMap(m_poFont);
        oSprite.m_fn_vSetText("w");
        const MultiAPI_CVertex2D* pQuad = m_fn_pDraw(&oSprite);
        if (roCase.m_iAlignX == 4)
        {
            // Fit keeping the aspect: both scales the smaller (300 / 100 and 100 / 16).
            EXPECT_FLOAT_EQ(oSprite.m_fn_fGetScaleX(), 3.0f);
            EXPECT_FLOAT_EQ(oSprite.m_fn_fGetScaleY(), 3.0f);
            // The row with alignment 4 is judged by its scales, so the corners in its table entry
            // are not compared.
            continue;
        }
        // The table holds positions in whole pixels. The vertices lie half a pixel to the left of
        // and above them, hence the 0.5 taken off at each corner.
        EXPECT_FLOAT_EQ(pQuad[0].x, roCase.m_fLeft - 0.5f);
        EXPECT_FLOAT_EQ(pQuad[0].y, roCase.m_fTop - 0.5f);
        EXPECT_FLOAT_EQ(pQuad[3].x, roCase.m_fRight - 0.5f);
        EXPECT_FLOAT_EQ(pQuad[3].y, roCase.m_fBottom - 0.5f);
    }
}

TEST_F(MenuSpriteTest, ClippingCutsQuadsAndTheirTextureCoordinates)
{
    // Rows of the 32 × 32 single picture from x = 100, clipped to x 110 to 200, y 0 to 100.
    m_oContainer.m_fX = 100.0f;
    m_oContainer.m_bClips = true;
    m_oContainer.m_oClip = {110.0f, 0.0f, 200.0f, 100.0f};
    Menu_CSprite2D oSprite(&m_oTest.m_oEngine);
    oSprite.m_fn_vSetContainer(&m_oContainer);
    oSprite.m_fn_vSetMap(m_poSingle->m_fn_poGetSpriteMap());
    oSprite.m_fn_vSetArea(0);
    const MultiAPI_CVertex2D* pQuad = m_fn_pDraw(&oSprite);
    ASSERT_TRUE(m_fn_bDrew());
    EXPECT_FLOAT_EQ(pQuad[0].x, 109.5f);
    // The picture spans x 100 to 132 and the cut at 110 removes 10 of its 32 pixels, so u starts
    // at 10/32 on both left corners. The right edge lies inside the rectangle and keeps u = 1.
    EXPECT_FLOAT_EQ(pQuad[0].u, 10.0f / 32.0f);
    EXPECT_FLOAT_EQ(pQuad[2].u, 10.0f / 32.0f);
    EXPECT_FLOAT_EQ(pQuad[1].u, 1.0f);

    // Wholly left of the rectangle: nothing drawn.
    m_oContainer.m_fX = 50.0f;
    // Moving the container is enough, since the draw reads its position afresh. The picture now
    // spans 50 to 82 and ends before the rectangle's left edge at 110.
    m_fn_pDraw(&oSprite);
    EXPECT_FALSE(m_fn_bDrew());

    // A row of three: the first lies left of the rectangle, the third crosses its right edge.
    m_oContainer.m_fX = 100.0f;
    m_oContainer.m_oClip = {140.0f, 10.0f, 180.0f, 20.0f};
    // Three times the same area, 32 pixels wide, gives quads at 100 to 132, 132 to 164 and 164 to
    // 196. Against the rectangle's 140 to 180 the first drops out, the second loses 8 pixels on
    // its left and the third is cut after 16.
    const std::int32_t aiAreas[3] = {0, 0, 0};
    oSprite.m_fn_vSetIndices(aiAreas, 3);
    pQuad = m_fn_pDraw(&oSprite);
    ASSERT_TRUE(m_fn_bDrew());
    // The primitive list is the last step of the chain, so the latest run carries it. The check
    // above that something was drawn has to come first.
    const auto* poList = static_cast<const MultiAPI_CPrimitiveList*>(m_oTest.m_oDevice.m_vecRuns.back().m_pData);
    // A quad uses six indices, so starting at 6 skips the first quad, whose vertices still take up
    // places 0 to 3 in the buffer. The remaining two quads make 4 triangles.
    EXPECT_EQ(poList->m_iFirstIndex, 6);
    EXPECT_EQ(poList->m_iPrimitiveCount, 4);
    EXPECT_FLOAT_EQ(pQuad[4].x, 139.5f);
    EXPECT_FLOAT_EQ(pQuad[4].u, 8.0f / 32.0f);
    EXPECT_FLOAT_EQ(pQuad[11].x, 179.5f);
    EXPECT_FLOAT_EQ(pQuad[11].u, 16.0f / 32.0f);
    // Top and bottom cut to the rectangle, v following.
    EXPECT_FLOAT_EQ(pQuad[4].y, 9.5f);
    EXPECT_FLOAT_EQ(pQuad[4].v, 10.0f / 32.0f);
    EXPECT_FLOAT_EQ(pQuad[7].y, 19.5f);
    EXPECT_FLOAT_EQ(pQuad[7].v, 20.0f / 32.0f);
}

TEST_F(MenuSpriteTest, ColoursAndDepthComeFromTheContainerAndTheSprite)
{
    Menu_CSprite2D oSprite(&m_oTest.m_oEngine);
    oSprite.m_fn_vSetContainer(&m_oContainer);
    oSprite.m_fn_vSetMap(m_poFont);
    oSprite.m_fn_vSetText("a");
    const MultiAPI_CVertex2D* pQuad = m_fn_pDraw(&oSprite);
    EXPECT_EQ(pQuad[0].m_uiColor, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(pQuad[0].z, 0.01f);
    // The two colours are multiplied byte by byte: 80 with FF keeps 80, while FF with 00, 00 with
    // FF and 00 with FF all give 00. The result expected below is 0x80000000.
    m_oContainer.m_uiSpriteColor = 0x80FF0000u;
    m_oContainer.m_uiComponentColor = 0xFF00FFFFu;
    oSprite.m_fn_vSetDepthMode(1, 2);
    oSprite.m_fn_vSetDepthValue(0.25f);
    // A depth of 1.5 is refused with a report and the 0.25 set before it stays, as the vertex
    // shows after the next draw.
    oSprite.m_fn_vSetDepthValue(1.5f);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Sprite2D : Bad ZBuffer value 1.500000"));
    pQuad = m_fn_pDraw(&oSprite);
    EXPECT_EQ(pQuad[3].m_uiColor, 0x80000000u);
    EXPECT_FLOAT_EQ(pQuad[3].z, 0.25f);
}

TEST_F(MenuSpriteTest, MeasuresOfGlyphsAndOfTexts)
{
    Menu_CSprite2D oSprite(&m_oTest.m_oEngine);
    // Without a map there are no glyphs to measure, so the width is 0 and the call is reported.
    EXPECT_EQ(oSprite.m_fn_fPrecalcTextWidth("ab"), 0.0f);
    EXPECT_TRUE(m_oLog.m_fn_bContains("MenuEngine : Bad parameters"));
    oSprite.m_fn_vSetMap(m_poFont);
    // a 10, b 6, c 7, d 8, e 9.
    EXPECT_FLOAT_EQ(oSprite.m_fn_fPrecalcTextWidth("ab\ncde"), 24.0f);
    EXPECT_TRUE(oSprite.m_fn_bIsTextMode());
    // The plain width above is that of the last line, c + d + e = 24. This one takes the widest
    // line, and the next text tells the two apart: abcd gives 31 although the last line is just 9
    // wide.
    EXPECT_FLOAT_EQ(oSprite.m_fn_fPrecalcMaxTextWidth("ab\ncde\nb"), 24.0f);
    EXPECT_FLOAT_EQ(oSprite.m_fn_fPrecalcMaxTextWidth("abcd\ne"), 31.0f);
    EXPECT_FLOAT_EQ(oSprite.m_fn_fPrecalcTextHeight("ab\ncde"), 32.0f);
    EXPECT_FLOAT_EQ(oSprite.m_fn_fPrecalcTextHeight(""), 0.0f);
    oSprite.m_fn_vSetText("abcd\ne\n");
    EXPECT_FLOAT_EQ(oSprite.m_fn_fGetAllGlyphsWidth(), 31.0f);
    // A start below 0 is moved to the first glyph, so this measures a and b, 10 + 6.
    EXPECT_FLOAT_EQ(oSprite.m_fn_fGetGlyphsWidth(-3, 2), 16.0f);
    // A range past the end stops with the text. From index 3 it covers d, a newline and e, and the
    // wider of the two lines, e with 9, is the result.
    EXPECT_FLOAT_EQ(oSprite.m_fn_fGetGlyphsWidth(3, 100), 9.0f);
    // The closing newline counts as a third line here, 3 × 16 = 48, whereas the layout gives a
    // final newline no height. The two heights are not interchangeable.
    EXPECT_FLOAT_EQ(oSprite.m_fn_fGetTextHeight(), 48.0f);
    // Malformed UTF-8 becomes replacement characters, which this font has no glyph for.
    oSprite.m_fn_vSetText("a\xC3(b");
    // C3 opens a two-byte sequence that the bracket does not continue. It becomes one replacement
    // character and the bracket is kept: a, replacement, bracket, b. The bracket also ends the hex
    // escape in the literal, which the letter b would have lengthened.
    EXPECT_EQ(oSprite.m_fn_iGetCount(), 4);
    EXPECT_EQ(oSprite.m_fn_piGetIndices()[1], -1);
    // Characters without a glyph have index -1 and add no width, leaving 10 + 6.
    EXPECT_FLOAT_EQ(oSprite.m_fn_fGetAllGlyphsWidth(), 16.0f);
}

TEST_F(MenuSpriteTest, TextsAndAreasAreKeptInBounds)
{
    Menu_CSprite2D oSprite(&m_oTest.m_oEngine);
    oSprite.m_fn_vSetMap(m_poFont);
    // More characters than a sprite has quads for. The limit of 16383 quads takes 65532 vertices,
    // just under 65536.
    const std::string strLong(20000, 'a');
    oSprite.m_fn_vSetText(strLong.c_str());
    EXPECT_EQ(oSprite.m_fn_iGetCount(), MENU_SPRITE_MAX_QUADS);
    EXPECT_TRUE(m_oLog.m_fn_bContains("cut to 16383"));
    m_fn_pDraw(&oSprite);
    ASSERT_TRUE(m_fn_bDrew());
    EXPECT_EQ(static_cast<const MultiAPI_CPrimitiveList*>(m_oTest.m_oDevice.m_vecRuns.back().m_pData)->m_iPrimitiveCount,
              2 * MENU_SPRITE_MAX_QUADS);
    // Area numbers from scripts stay within a map's 256.
    oSprite.m_fn_vSetArea(300);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Sprite2D : Bad area index 300"));
    // The refused number leaves the sprite at area 0, and the index list of the long text is gone.
    EXPECT_EQ(oSprite.m_fn_iGetFirstIndex(), 0);
    EXPECT_EQ(oSprite.m_fn_piGetIndices(), nullptr);
}

TEST_F(MenuSpriteTest, MapsAreAcquiredOnceAndTheMaterialIsTheSpritesCopy)
{
    Menu_CSprite2D oSprite(&m_oTest.m_oEngine);
    oSprite.m_fn_vSetMap(m_poFont);
    // Setting the map that is already set must not acquire it again, or the single release on a
    // later change would leave the count at 1.
    oSprite.m_fn_vSetMap(m_poFont);
    EXPECT_EQ(m_poFont->m_fn_iGetAcquireCount(), 1);
    EXPECT_TRUE(m_poFont->m_fn_bIsUsed());
    oSprite.m_fn_vSetShadingMode(17, 16, 0);
    // The change lands in the sprite's own material. The font's stays at Alpha, so other sprites
    // that show the same map are not affected.
    oSprite.m_fn_vSetBlendingMode(MultiAPI_EBlend_Add);
    EXPECT_EQ(oSprite.m_fn_poGetMaterial()->m_iBlend, MultiAPI_EBlend_Add);
    EXPECT_EQ(m_poFont->m_fn_poGetMaterial()->m_iBlend, MultiAPI_EBlend_Alpha);
    // A single material's map is shown without acquisition.
    oSprite.m_fn_vSetMap(m_poSingle->m_fn_poGetSpriteMap());
    EXPECT_EQ(m_poFont->m_fn_iGetAcquireCount(), 0);
    // The sprite remembers whether it acquired its map, which tells a kit's map, to be released on
    // a change, from a single material's, whose count is left alone.
    EXPECT_FALSE(oSprite.m_fn_bHasAcquiredMap());
    EXPECT_EQ(m_poSingle->m_fn_poGetSpriteMap()->m_fn_iGetAcquireCount(), 0);
}

TEST_F(MenuSpriteTest, AnUntransformedSpriteTurnsAboutItsHotSpot)
{
    m_oContainer.m_fX = 100.0f;
    m_oContainer.m_fY = 50.0f;
    m_oContainer.m_fHotX = 5.0f;
    m_oContainer.m_fHotY = 7.0f;
    m_oContainer.m_fWidth = 300.0f;
    // Centred horizontally. The untransformed quad measures 99.5 and not 100, so the offset
    // expected below is (300 - 99.5) / 2 = 100.25. Vertically nothing is shifted.
    m_oContainer.m_iAlignX = 1;
    Menu_CSprite2DUT oSprite(&m_oTest.m_oEngine);
    oSprite.m_fn_vSetContainer(&m_oContainer);
    oSprite.m_fn_vSetMap(m_poFont);
    oSprite.m_fn_vSetText("w");
    m_fn_pDraw(&oSprite);
    // Unrotated at scale 1 the top-left corner lands at (px + offset x, py + offset y), y
    // counting upwards from the viewport's bottom.
    EXPECT_FLOAT_EQ(oSprite.m_fn_fGetOffsetX(), (300.0f - 99.5f) / 2.0f);
    EXPECT_FLOAT_EQ(oSprite.m_fn_fGetOffsetY(), 0.0f);
    // A reference to the sprite's own matrix, so after the second draw it shows the turned matrix
    // without being fetched again.
    const Basic_CMatrix& roWorld = oSprite.m_fn_roGetWorld();
    EXPECT_FLOAT_EQ(roWorld.m[3][0], 100.0f + oSprite.m_fn_fGetOffsetX());
    EXPECT_FLOAT_EQ(roWorld.m[3][1], 768.0f - 50.0f);
    EXPECT_FLOAT_EQ(roWorld.m[0][0], 1.0f);
    const auto* pVertices = reinterpret_cast<const MultiAPI_CVertex2DUT*>(m_oTest.m_oEngine.m_fn_poGet2DUTBuffer()->m_vecVertices.data());
    EXPECT_FLOAT_EQ(pVertices[3].x, 100.0f);
    // The vertices keep the text's own size around a local origin with y upwards, so the bottom
    // edge of a 16 pixel line lies at -16.
    EXPECT_FLOAT_EQ(pVertices[3].y, -16.0f);
    // Turned a quarter about z, the point at the hot spot stays where it was.
    oSprite.m_fn_vRotate(0.0f, 0.0f, 1.5707964f);
    m_fn_pDraw(&oSprite);
    // The hot spot in the quad's own coordinates, once the offset is taken out: x = 5 - 100.25 =
    // -95.25 and y = 0 - 7 = -7.
    const float fQx = 5.0f - oSprite.m_fn_fGetOffsetX();
    const float fQy = oSprite.m_fn_fGetOffsetY() - 7.0f;
    // Points are row vectors with the translation in row 3. The result must be the container's
    // position plus the hot spot: x = 100 + 5 = 105 and y = 768 - 57 = 711, counted from the
    // bottom.
    EXPECT_NEAR(fQx * roWorld.m[0][0] + fQy * roWorld.m[1][0] + roWorld.m[3][0], 105.0f, 1e-3f);
    EXPECT_NEAR(fQx * roWorld.m[0][1] + fQy * roWorld.m[1][1] + roWorld.m[3][1], 768.0f - 57.0f, 1e-3f);
    // The cosine of a quarter turn is 0, where the unrotated matrix had 1. This proves that the
    // rotation took effect and that the hot spot did not just stay put because nothing turned.
    EXPECT_NEAR(roWorld.m[0][0], 0.0f, 1e-6f);

    // Without container: the identity and a line in the log.
    oSprite.m_fn_vSetContainer(nullptr);
    m_fn_pDraw(&oSprite);
    EXPECT_EQ(oSprite.m_fn_roGetWorld(), Basic_CMatrix());
    EXPECT_TRUE(m_oLog.m_fn_bContains("dommage, il n'y a pas de container"));
}

TEST_F(MenuSpriteTest, GraphsDrawARibbonFromTwoPoints)
{
    Menu_CSpriteGraph oGraph(&m_oTest.m_oEngine);
    m_oContainer.m_fWidth = 100.0f;
    m_oContainer.m_fHeight = 50.0f;
    oGraph.m_fn_vSetContainer(&m_oContainer);
    oGraph.m_fn_vAddPoint(0.5f, 0.5f);
    // A single point gives no segment, so the update leaves the final step empty.
    oGraph.m_fn_vUpdate(0.0f);
    EXPECT_EQ(oGraph.m_fn_poGetFinalStep()->code, MultiAPI_ECommand_None);
    oGraph.m_fn_vAddPoint(1.0f, 1.0f);
    oGraph.m_fn_vAddPoint(2.0f, -1.0f);
    oGraph.m_fn_vAddPoint(3.0f, 0.0f);
    // Four points are stored by now and there is room for six, so the capacity is not the number
    // of points.
    EXPECT_EQ(oGraph.m_fn_iGetCapacity(), 6);
    EXPECT_FLOAT_EQ(oGraph.m_afBounds[3], 1.0f);
    // The range maps x from 0 to 4 onto the width of 100, and y from -1 to 1 onto the height of 50
    // with the larger y on top. The first point (0.5, 0.5) lands at x = 0.5 / 4 × 100 = 12.5 and y
    // = (1 - 0.5) / 2 × 50 = 12.5.
    oGraph.m_fn_vSetRange(0.0f, -1.0f, 4.0f, 1.0f);
    oGraph.m_fn_vUpdate(0.0f);
    ASSERT_EQ(oGraph.m_fn_poGetFinalStep()->code, MultiAPI_ECommand_DrawPrimitiveList);
    // Four points at two vertices each would make 8, so the ribbon has one pair more. 8 primitives
    // from 10 vertices is the count of a triangle strip, n - 2.
    EXPECT_EQ(oGraph.m_fn_roGetList().m_iVertexCount, 10);
    EXPECT_EQ(oGraph.m_fn_roGetList().m_iPrimitiveCount, 8);
    // The first point's two vertices lie either side of it, half the width (4) apart.
    const MultiAPI_CVertex2D* pVertices = oGraph.m_fn_poGetVertices();
    EXPECT_NEAR((pVertices[0].x + pVertices[1].x) / 2.0f, 12.5f, 1e-4f);
    EXPECT_NEAR((pVertices[0].y + pVertices[1].y) / 2.0f, 12.5f, 1e-4f);
    EXPECT_NEAR(std::hypot(pVertices[0].x - pVertices[1].x, pVertices[0].y - pVertices[1].y), 4.0f, 1e-4f);
    EXPECT_FLOAT_EQ(pVertices[9].u, 1.0f);
    // Clearing the points takes the draw step out at once, without waiting for an update.
    oGraph.m_fn_vClearData();
    EXPECT_EQ(oGraph.m_fn_poGetFinalStep()->code, MultiAPI_ECommand_None);
}

TEST_F(MenuSpriteTest, ViewportsFillTheirContainer)
{
    Menu_CSpriteViewport oViewport(&m_oTest.m_oEngine);
    m_oContainer.m_fX = 10.4f;
    m_oContainer.m_fY = 20.6f;
    m_oContainer.m_fWidth = 400.0f;
    m_oContainer.m_fHeight = 300.0f;
    oViewport.m_fn_vSetContainer(&m_oContainer);
    oViewport.m_fn_vUpdate(0.0f);
    // Positions are rounded to the nearest pixel, not cut off: 10.4 becomes 10 and 20.6 becomes
    // 21.
    EXPECT_EQ(oViewport.m_fn_roGetViewport().x, 10);
    EXPECT_EQ(oViewport.m_fn_roGetViewport().y, 21);
    EXPECT_EQ(oViewport.m_fn_roGetViewport().m_iWidth, 400);
    m_oContainer.m_iAlignX = 4;
    oViewport.m_fn_vUpdate(0.0f);
    // Both sides shrink by the same 0.75, from 400 to 300 and from 300 to 225, so the proportions
    // are kept.
    EXPECT_EQ(oViewport.m_fn_roGetViewport().m_iWidth, 300);
    EXPECT_EQ(oViewport.m_fn_roGetViewport().m_iHeight, 225);
    // Its chain, then a callback and the scene's list in it.
    struct SCall : MultiAPI_CCallback
    {
        void m_fn_vCallback() override { ++m_iCalls; }
        int m_iCalls = 0;
    } oCall;
    // The scene is one Clear command, recorded as 50. Its place in the middle of the codes below
    // shows that the viewport's own steps enclose it.
    MultiAPI_CCommand oScene;
    oScene.m_fn_vSet(MultiAPI_ECommand_Clear, nullptr, nullptr);
    oViewport.m_fn_vSetSceneList(&oScene);
    oViewport.m_fn_vSetCallback(&oCall);
    m_fn_pDraw(&oViewport);
    EXPECT_EQ(m_oTest.m_oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{47, 32, 26, 50, 47, 25, 27, 36, 37}));
    EXPECT_EQ(oCall.m_iCalls, 1);
    // A null scene list is refused with a report.
    oViewport.m_fn_vSetSceneList(nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("MenuEngine : Bad parameter !"));

    // A 3D sprite without mesh has its chain and draws nothing.
    Menu_CSprite3D oSprite3D(&m_oTest.m_oEngine);
    oSprite3D.m_fn_vSetDepthScale(2.5f);
    EXPECT_EQ(oSprite3D.m_fn_fGetDepthScale(), 2.5f);
    m_fn_pDraw(&oSprite3D);
    EXPECT_EQ(m_oTest.m_oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{35, 26, 25, 27}));
}

TEST_F(MenuSpriteTest, TheEngineMakesTheFiveKindsAndPoolsThe2DOnes)
{
    Menu_CEngine& roEngine = m_oTest.m_oEngine;
    // The engine hands out its sprites as the base class, so the casts prove which kind was really
    // made.
    auto* poA = dynamic_cast<Menu_CSprite2D*>(roEngine.m_fn_poNewSprite2D());
    Menu_CSprite* poB = roEngine.m_fn_poNewSprite2D();
    ASSERT_NE(poA, nullptr);
    EXPECT_NE(dynamic_cast<Menu_CSprite2DUT*>(roEngine.m_fn_poNewSprite2DUT()), nullptr);
    EXPECT_NE(dynamic_cast<Menu_CSpriteGraph*>(roEngine.m_fn_poNewSpriteGraph()), nullptr);
    // Kept in a variable because it is released further down to free a second, higher id.
    Menu_CSprite* po3D = roEngine.m_fn_poNewSprite3D();
    EXPECT_NE(dynamic_cast<Menu_CSprite3D*>(po3D), nullptr);
    EXPECT_NE(dynamic_cast<Menu_CSpriteViewport*>(roEngine.m_fn_poNewSpriteViewport()), nullptr);
    EXPECT_EQ(poA->m_fn_poGetVertexFormat()->m_iRequestedFormat, roEngine.m_fn_iGet2DFormat());

    poA->m_fn_vSetMap(m_poFont);
    poA->m_fn_vSetText("ab");
    m_oTest.m_oDevice.m_vecRuns.clear();
    roEngine.m_fn_vReleaseSprite(poA);
    // Reset: the vertex format goes, the map is released, the sprite is as new.
    EXPECT_EQ(m_oTest.m_oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{73}));
    EXPECT_EQ(m_poFont->m_fn_iGetAcquireCount(), 0);
    // Reading the sprite after its release works because a 2D sprite goes back to the engine's
    // pool and is not destroyed.
    EXPECT_EQ(poA->m_fn_poGetMap(), nullptr);
    EXPECT_EQ(poA->m_fn_iGetCount(), 0);
    EXPECT_FALSE(poA->m_fn_bIsTextMode());
    // It comes back as the next 2D sprite, under the lowest free id.
    roEngine.m_fn_vReleaseSprite(po3D);
    // The first sprite's id 0 was freed before that of the 3D sprite, made later. Getting 0 back
    // shows that the lowest free id is taken and not the one freed last.
    Menu_CSprite* poAgain = roEngine.m_fn_poNewSprite2D();
    EXPECT_EQ(poAgain, poA);
    EXPECT_EQ(poAgain->m_fn_iGetId(), 0);
    // The pool has been emptied by the call before, so this must be a further sprite and not poB,
    // which is still in use.
    EXPECT_NE(roEngine.m_fn_poNewSprite2D(), poB);

    // This sprite has had neither map nor text, so the dump reports sprite mode with 0 sprites.
    poB->m_fn_vDump();
    roEngine.m_fn_poNewSprite3D()->m_fn_vDump();
    EXPECT_TRUE(m_oLog.m_fn_bContains("sprite 2D (sprite mode,  0 sprites)\n"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("sprite 3D\n"));
}
