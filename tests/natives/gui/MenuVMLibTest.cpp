// The menu scripts' natives over an engine and a recording device: their table, the engine and
// handle checks, the screen factors, areas, glyphs, singles, sprites and their pool, the code
// pages, the 3D sprite's placement, material kits' textures, and a script that builds a text.
#include "natives/gui/MenuVMLib.h"

#include "core/basic/Assert.h"
#include "gui/draw3d/AnimBuffer.h"
#include "gui/draw3d/MaterialKit.h"
#include "gui/menu/MenuKit.h"
#include "gui/menu/MenuMaterialKit.h"
#include "gui/menu/MenuSprite2D.h"
#include "gui/menu/MenuSpriteKinds.h"
#include "gui/menu/MenuSpriteMap.h"

#include "gui/menu/MenuTestSupport.h"
#include "script/compiler/ScriptHarness.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Tests pass angles in radians, so PI / 2.0f is a quarter turn. In float its cosine is a tiny
// non-zero number, which is why the rotated points further down are compared with a tolerance
// instead of exactly.
constexpr float PI = 3.14159265358979f;
// The common start of the natives' refusal message, without the failed check in brackets that
// follows it. Use it where a refusal matters but the name of the check does not.
constexpr const char* BAD_PARAMETERS = "ASSERT ! MenuEngine : Bad parameters";

Net_CArgument fnText(const char* _szText)
{
    Net_CArgument oValue;
    oValue.Set_szValue(_szText);
    return oValue;
}

Net_CArgument fnHandle(std::int32_t _iHandle)
{
    Net_CArgument oValue;
    Net_fnSetHandleValue(&oValue, _iHandle);
    return oValue;
}

// Calls a native of the table by name through the dispatch; the result as it is left.
Net_CArgument fnCall(Menu_CVMLib* _poLibrary, const char* _szName, std::vector<Net_CArgument> _aoArgs = {})
{
    // An unknown name fails the test without ending it. The call is then skipped and the caller
    // gets a default argument, so a misspelt name shows up as a failed expectation and not as a
    // null dereference.
    const VM_SNative* poNative = VM_fnFindNative(Menu_fnGetNatives(), _szName);
    EXPECT_NE(poNative, nullptr) << _szName;
    Net_CArgument oResult;
    if (poNative != nullptr)
        VM_fnCallNative(*poNative, _poLibrary, nullptr, static_cast<unsigned>(_aoArgs.size()), _aoArgs.data(), &oResult);
    // A native that writes no result leaves this argument as it was constructed, and its type then
    // reads eNoType. Tests rely on this to tell "wrote nothing" from "wrote zero".
    return oResult;
}

// Fixture that joins the library to an 800 x 600 engine over a recording device, with one font on
// disk. Tests drive the natives by name and pass handles as plain integers; the helpers below turn
// these into arguments on the way in and into integers or objects on the way out.
class MenuVMLibTest : public ::testing::Test
{
protected:
    // The font has to be on disk before a test asks for the kit, so it is written here and loaded
    // later by m_fn_iFontKit. Its six glyphs become the six areas of the map in the order written,
    // the space being area 0.
    MenuVMLibTest()
    {
        // Space 4 pixels, then a, b, c, a newline and d; 16 pixels tall.
        fnWriteMenuFont("fonts/Menu.nff", u" abc\nd", {4, 10, 6, 7, 1, 9});
        // No script parser is needed as long as natives are called straight from the table. The
        // script test registers the library again with a real parser.
        m_oLibrary.m_fn_vRegister(nullptr);
        m_oLibrary.m_fn_vSetEngine(&m_oTest.m_oEngine);
    }

    Menu_CEngine& m_fn_roEngine() { return m_oTest.m_oEngine; }
    // The handle a native hands out, as an integer.
    static std::int32_t s_fn_iHandle(const Net_CArgument& _roValue)
    {
        // Even a null handle must come back with the handle type, so a native that wrote nothing,
        // or a plain integer, is caught here before its value is used.
        EXPECT_TRUE(_roValue.GetType() == dynamict) << "type " << _roValue.GetType();
        return Net_fnGetHandleValue(_roValue);
    }
    std::int32_t m_fn_iCallHandle(const char* _szName, std::vector<Net_CArgument> _aoArgs)
    {
        return s_fn_iHandle(fnCall(&m_oLibrary, _szName, std::move(_aoArgs)));
    }
    // The font kit, loaded once.
    std::int32_t m_fn_iFontKit()
    {
        // Zero doubles as "not loaded yet". The number is not reset when a test deletes the kit,
        // so after DeleteKit this helper, and m_fn_iFontMap and m_fn_iTextSprite which build on
        // it, hand out or use a retired handle. Make the sprites and maps you need before
        // deleting.
        if (m_iFontKit == 0)
            m_iFontKit = m_fn_iCallHandle("LoadFontKit", {fnText("fonts"), Net_fnInt(0), Net_fnInt(1)});
        return m_iFontKit;
    }
    // The file is Menu.nff but its map is looked up as "menu"; the fonts "big" and "wide" of later
    // tests follow the same pattern.
    std::int32_t m_fn_iFontMap() { return m_fn_iCallHandle("FindMaterial", {fnHandle(m_fn_iFontKit()), fnText("menu")}); }
    // A text sprite of the font, showing _szText.
    std::int32_t m_fn_iTextSprite(const char* _szText)
    {
        // Takes a new sprite from the engine on each call and does not give it back, which matters
        // to tests that count sprites.
        const std::int32_t iSprite = m_fn_iCallHandle("NewSprite2D", {fnHandle(m_fn_iFontMap())});
        fnCall(&m_oLibrary, "SetText", {fnHandle(iSprite), fnText(_szText)});
        return iSprite;
    }
    template <typename TSprite>
    TSprite* m_fn_poSprite(std::int32_t _iHandle)
    {
        // The handle table gives back an untyped pointer, so it must first be cast to
        // Menu_CSprite, the type under which sprites are entered, and only then down to TSprite.
        // The dynamic_cast yields null for a sprite of another class and passes a null through, so
        // callers can assert on the result.
        return dynamic_cast<TSprite*>(static_cast<Menu_CSprite*>(m_fn_roEngine().m_fn_roGetHandles().m_fn_pFind(Menu_eHandle_Sprite, _iHandle)));
    }
    // A 3D sprite of the engine and its handle (the mesh kits hold no meshes yet).
    std::int32_t m_fn_i3DSprite(Menu_CSprite3D** _ppoSprite)
    {
        // The sprite comes from the engine directly and not through NewSprite3D, which wants a
        // mesh. The caller gives it back with m_fn_vReleaseSprite.
        Menu_CSprite* poSprite = m_fn_roEngine().m_fn_poNewSprite3D();
        *_ppoSprite = dynamic_cast<Menu_CSprite3D*>(poSprite);
        // The handle is asked for through the base pointer, matching the cast in m_fn_poSprite.
        return m_fn_roEngine().m_fn_roGetHandles().m_fn_iGet(Menu_eHandle_Sprite, poSprite);
    }

    // Declared first, so it is already capturing while the engine is built and still there while
    // the engine is torn down.
    LogCapture m_oLog;
    MenuTestEngine m_oTest{800, 600};
    // Declared after the engine it points to, so it is destroyed before it.
    Menu_CVMLib m_oLibrary;
    std::int32_t m_iFontKit = 0;
};

} // namespace

TEST(MenuVMLibTableTest, OneHundredAndFifteenNativesEachOnceCreateSingleTakingMore)
{
    const auto aoNatives = Menu_fnGetNatives();
    // Must stop the test on failure, because fixed positions of the table are read below.
    ASSERT_EQ(aoNatives.size(), 115u);
    std::set<std::string> oNames;
    // The set's insert reports false for a name it already holds, so a native listed twice fails
    // with its name.
    for (const VM_SNative& roNative : aoNatives)
        EXPECT_TRUE(oNames.insert(roNative.m_szName).second) << roNative.m_szName;
    EXPECT_STREQ(aoNatives.front().m_szName, "GetViewportWidth");
    // Positions are pinned at the ends and at 28 and 56. A native added, removed or moved ahead of
    // one of these shifts it and fails here even if the total still fits.
    EXPECT_STREQ(aoNatives[28].m_szName, "CreateSingle");
    EXPECT_TRUE(aoNatives[28].m_bVariadic);
    // For a variadic native this counts the fixed parameters: picture, width and height. The
    // window and the load mode arrive as extra arguments.
    EXPECT_EQ(aoNatives[28].m_ucNumParams, 3);
    EXPECT_STREQ(aoNatives[56].m_szName, "NewSprite2D");
    EXPECT_STREQ(aoNatives.back().m_szName, "RelativePreRotate");
}

TEST(MenuVMLibEngineTest, WithoutEngineOrDeviceTheNativesReportAndWriteNothing)
{
    LogCapture oLog;
    Menu_CVMLib oLibrary;
    oLibrary.m_fn_vRegister(nullptr);
    Menu_CEngine oUninitialised; // no device
    struct SCase
    {
        const char* m_szName;
        std::vector<Net_CArgument> m_aoArgs;
        // False for natives that are not tried on an engine without a device. These run once, with
        // no engine at all; the others run twice, with no engine and with one that was never
        // initialised. That makes 3 + 3 * 2 = 9 calls.
        bool m_bNeedsDevice;
    };
    const SCase aoCases[] = {
        {"GetMenuEngineSpeedFactor", {}, false},
        {"SetMenuEngineScreenFactor", {Net_fnFloat(2.0f), Net_fnFloat(3.0f)}, false},
        {"LoadFontKit", {fnText("fonts"), Net_fnInt(0), Net_fnInt(1)}, false},
        {"CreateSingle", {fnText("x.tga"), Net_fnFloat(8.0f), Net_fnFloat(8.0f)}, true},
        {"NewSprite2D", {fnHandle(0)}, true},
        {"GetDefaultBlendingMode", {}, true},
    };
    for (const SCase& roCase : aoCases)
    {
        // The cast gives both list entries the same pointer type, without which the range of the
        // loop could not be deduced.
        for (Menu_CEngine* poEngine : {static_cast<Menu_CEngine*>(nullptr), &oUninitialised})
        {
            oLibrary.m_fn_vSetEngine(poEngine);
            if (poEngine != nullptr && !roCase.m_bNeedsDevice)
                continue;
            // The log keeps growing over the loop, so the count is taken before the call and
            // compared afterwards. This proves exactly one report per call, which a plain search
            // of the log could not.
            const std::size_t uiBefore = oLog.m_fn_uiCount("MenuEngine : Bad parameters (0)");
            const Net_CArgument oResult = fnCall(&oLibrary, roCase.m_szName, roCase.m_aoArgs);
            EXPECT_EQ(oResult.GetType(), eNoType) << roCase.m_szName;
            EXPECT_EQ(oLog.m_fn_uiCount("MenuEngine : Bad parameters (0)"), uiBefore + 1) << roCase.m_szName;
        }
    }
    EXPECT_EQ(oUninitialised.m_fn_iGetNumKits(), 0);
}

TEST_F(MenuVMLibTest, HandlesOfNothingOfAnotherKindOrOfObjectsGoneAreRefusedWithTheZeroResult)
{
    const std::int32_t iKit = m_fn_iFontKit();
    const std::int32_t iSprite = m_fn_iTextSprite("ab");
    ASSERT_NE(iSprite, 0);
    // "ab" is 10 + 6 = 16 pixels wide. The horizontal factor is 800 / 1024 = 0.78125, so scripts
    // read 16 / 0.78125 = 20.48 design units.
    EXPECT_FLOAT_EQ(fnCall(&m_oLibrary, "GetSpriteWidth", {fnHandle(iSprite)}).m_f32Value, 16.0f / 0.78125f);

    // A 2D sprite given back goes to the pool: its handle is retired, the next sprite of the
    // pool gets a new one.
    m_fn_roEngine().m_fn_vReleaseSprite(m_fn_poSprite<Menu_CSprite>(iSprite));
    const std::int32_t iReused = m_fn_iCallHandle("NewSprite2D", {fnHandle(m_fn_iFontMap())});
    // The object may be the same one out of the pool, so a script still holding the old number
    // must not reach it. That is why the handles are compared and not the pointers.
    EXPECT_NE(iReused, iSprite);

    // Four ways to be wrong: no object, a live object of another kind, a sprite given back, and a
    // number not handed out. All must end in the same refusal.
    for (const std::int32_t iHandle : {0, iKit, iSprite, 12345})
    {
        const std::size_t uiBefore = m_oLog.m_fn_uiCount("MenuEngine : Bad parameters (poSprite)");
        const Net_CArgument oWidth = fnCall(&m_oLibrary, "GetSpriteWidth", {fnHandle(iHandle)});
        // With a working engine a refused handle still yields a result of the native's own type,
        // here a float zero. This differs from a missing engine, where nothing is written.
        EXPECT_EQ(oWidth.GetType(), f32t);
        EXPECT_EQ(oWidth.m_f32Value, 0.0f);
        EXPECT_EQ(m_oLog.m_fn_uiCount("MenuEngine : Bad parameters (poSprite)"), uiBefore + 1) << iHandle;
    }
    // A null text is named too, and the sprite keeps its text.
    fnCall(&m_oLibrary, "SetText", {fnHandle(iReused), Net_CArgument()});
    // The empty argument passed above carries no text. The sprite's handle is good, so the report
    // has to name the text and not the sprite.
    EXPECT_TRUE(m_oLog.m_fn_bContains("MenuEngine : Bad parameters (szTxt)"));

    // The maps of a deleted kit go with it.
    const std::int32_t iMap = m_fn_iCallHandle("FindMaterial", {fnHandle(iKit), fnText("menu")});
    // One area for each glyph of the font: the space, a, b, c, the newline and d.
    EXPECT_EQ(fnCall(&m_oLibrary, "GetNumArea", {fnHandle(iMap)}).m_i32Value, 6);
    // Given back first, so that no sprite shows the map when the kit goes. The next test covers
    // the case where some still do.
    m_fn_roEngine().m_fn_vReleaseSprite(m_fn_poSprite<Menu_CSprite>(iReused));
    fnCall(&m_oLibrary, "DeleteKit", {fnHandle(iKit)});
    // The map's handle was not deleted by name; it has to be retired as part of the kit. The kit's
    // own handle is refused too, two lines further down.
    EXPECT_EQ(fnCall(&m_oLibrary, "GetNumArea", {fnHandle(iMap)}).m_i32Value, 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("MenuEngine : Bad parameters (poMap)"));
    EXPECT_EQ(fnCall(&m_oLibrary, "FindMaterial", {fnHandle(iKit), fnText("menu")}).m_i32Value, 0);
    // Checks the handle table itself, since a leftover entry would point at a map that went with
    // its kit.
    EXPECT_EQ(m_fn_roEngine().m_fn_roGetHandles().m_fn_iGetCount(Menu_eHandle_SpriteMap), 0);
}

TEST_F(MenuVMLibTest, SpritesAndTheCursorShowingAKitOrSingleThatGoesLetItGo)
{
    const std::int32_t iSprite = m_fn_iTextSprite("abc");
    const std::int32_t iSingle = m_fn_iCallHandle("CreateSingle", {fnText("pic.tga"), Net_fnFloat(16.0f), Net_fnFloat(16.0f)});
    // A single cannot be shown directly: its map is fetched first and the sprite is made from
    // that, so releasing the single takes away the map this sprite shows.
    const std::int32_t iPicture = m_fn_iCallHandle("NewSprite2D", {fnHandle(m_fn_iCallHandle("GetMaterialFromSingle", {fnHandle(iSingle)}))});
    fnCall(&m_oLibrary, "SetMouseMaterial", {fnHandle(m_fn_iFontMap())});

    fnCall(&m_oLibrary, "DeleteKit", {fnHandle(m_fn_iFontKit())});
    fnCall(&m_oLibrary, "ReleaseSingle", {fnHandle(iSingle)});
    // The sprites themselves stay alive and their handles stay good; what they show becomes null,
    // which scripts read as handle 0.
    EXPECT_EQ(fnCall(&m_oLibrary, "GetMaterial", {fnHandle(iSprite)}).m_i32Value, 0);
    EXPECT_EQ(fnCall(&m_oLibrary, "GetMaterial", {fnHandle(iPicture)}).m_i32Value, 0);
    EXPECT_EQ(m_fn_roEngine().m_fn_poGetCursor()->m_poMap, nullptr);
    // Three holders lose their map here, the two sprites and the cursor, but the log must carry
    // this line exactly twice.
    EXPECT_EQ(m_oLog.m_fn_uiCount("still shows map"), 2u);
    // They still draw, showing nothing.
    m_oTest.m_oDevice.m_fn_vExecute(m_fn_poSprite<Menu_CSprite>(iSprite)->m_fn_poGetDrawChain());
    EXPECT_EQ(m_oTest.m_fn_uiCount(MultiAPI_ECommand_DrawPrimitiveList), 0u);
}

TEST_F(MenuVMLibTest, ScreenFactorsAreSetAsGivenAndMinusOneGivesTheViewportsBack)
{
    // A glyph 64 pixels wide and 48 tall: fonts are measured in pixels whatever the factors.
    fnWriteMenuFont("big/Big.nff", u"W", {64}, 48);
    const std::int32_t iKit = m_fn_iCallHandle("LoadFontKit", {fnText("big"), Net_fnInt(0), Net_fnInt(1)});
    const std::int32_t iMap = m_fn_iCallHandle("FindMaterial", {fnHandle(iKit), fnText("big")});
    EXPECT_EQ(fnCall(&m_oLibrary, "SetMenuEngineScreenFactor", {Net_fnFloat(2.0f), Net_fnFloat(3.0f)}).GetType(), eNoType);
    // Pixels divided by the factors just set: 64 / 2 = 32 wide and 48 / 3 = 16 tall. The Pix
    // variant below skips the division and stays at 64.
    EXPECT_FLOAT_EQ(fnCall(&m_oLibrary, "GetAreaWidth", {fnHandle(iMap), Net_fnInt(0)}).m_f32Value, 32.0f);
    EXPECT_FLOAT_EQ(fnCall(&m_oLibrary, "GetAreaHeight", {fnHandle(iMap), Net_fnInt(0)}).m_f32Value, 16.0f);
    EXPECT_FLOAT_EQ(fnCall(&m_oLibrary, "GetAreaWidthPix", {fnHandle(iMap), Net_fnInt(0)}).m_f32Value, 64.0f);

    // A first factor of -1 asks for the viewport's own factors on both axes, so the 5 passed for y
    // is dropped. Both come to 0.78125, from 800 / 1024 and 600 / 768.
    fnCall(&m_oLibrary, "SetMenuEngineScreenFactor", {Net_fnFloat(-1.0f), Net_fnFloat(5.0f)});
    EXPECT_FLOAT_EQ(m_fn_roEngine().m_fn_fGetScreenFactorX(), 800.0f / 1024.0f);
    EXPECT_FLOAT_EQ(m_fn_roEngine().m_fn_fGetScreenFactorY(), 600.0f / 768.0f);
    // Only -1 in the first place is special. A zero there, or a negative second factor, is stored
    // unchanged.
    fnCall(&m_oLibrary, "SetMenuEngineScreenFactor", {Net_fnFloat(0.0f), Net_fnFloat(-2.0f)});
    EXPECT_EQ(m_fn_roEngine().m_fn_fGetScreenFactorX(), 0.0f);
    EXPECT_EQ(m_fn_roEngine().m_fn_fGetScreenFactorY(), -2.0f);
}

TEST_F(MenuVMLibTest, AreasAreReadAsBytesAndThoseTheMapLacksAreReportedAsZero)
{
    // A font of 50 glyphs, glyph i being i + 1 pixels wide.
    std::u16string strCodes;
    std::vector<int> vecWidths;
    // Widths all differ and equal the glyph's position plus one, so the width that comes back
    // tells which area was read.
    for (int i = 0; i < 50; ++i)
    {
        strCodes.push_back(static_cast<char16_t>(u'A' + i));
        vecWidths.push_back(i + 1);
    }
    fnWriteMenuFont("wide/Wide.nff", strCodes, vecWidths);
    const std::int32_t iKit = m_fn_iCallHandle("LoadFontKit", {fnText("wide"), Net_fnInt(0), Net_fnInt(1)});
    const std::int32_t iWide = m_fn_iCallHandle("FindMaterial", {fnHandle(iKit), fnText("wide")});
    // The index is cut to its low eight bits: 300 - 256 = 44. This font has an area 44, and glyph
    // 44 is 45 pixels wide, so the call succeeds and nothing is refused.
    EXPECT_FLOAT_EQ(fnCall(&m_oLibrary, "GetAreaWidthPix", {fnHandle(iWide), Net_fnInt(300)}).m_f32Value, 45.0f);

    // A single has one area: 300 reads area 44, which it lacks.
    const std::int32_t iSingle = m_fn_iCallHandle("CreateSingle", {fnText("pic.tga"), Net_fnFloat(64.0f), Net_fnFloat(48.0f)});
    const std::int32_t iMap = m_fn_iCallHandle("GetMaterialFromSingle", {fnHandle(iSingle)});
    const Net_CArgument oWidth = fnCall(&m_oLibrary, "GetAreaWidthPix", {fnHandle(iMap), Net_fnInt(300)});
    // The range check comes after the cut to a byte, and its refusal still writes a float zero.
    EXPECT_EQ(oWidth.GetType(), f32t);
    EXPECT_EQ(oWidth.m_f32Value, 0.0f);
    EXPECT_TRUE(m_oLog.m_fn_bContains("MenuEngine : Bad parameters (uiArea<poMap->m_ui32NbSpriteArea)"));
}

TEST_F(MenuVMLibTest, GlyphIndicesAreReadInsideTheTextAndCopiedWithinIt)
{
    const std::int32_t iSource = m_fn_iTextSprite("abcabcabca");
    const Menu_CSprite2DAbstract* poSource = m_fn_poSprite<Menu_CSprite2DAbstract>(iSource);
    // Raw index arrays are read at 1, 8 and 9 below, so the test must stop here if the text did
    // not give ten glyphs.
    ASSERT_EQ(fnCall(&m_oLibrary, "GetNumSpriteIndices", {fnHandle(iSource)}).m_i32Value, 10);
    struct SCase
    {
        std::int32_t m_iPosition;
        std::int32_t m_iExpected;
    };
    // Positions -1 and 10 lie just outside the valid 0 to 9 and both read 0. The middle of the
    // text is compared with the sprite's own array.
    for (const SCase& roCase : {SCase{-1, 0}, SCase{10, 0}, SCase{1, poSource->m_fn_piGetIndexArray()[1]}})
        EXPECT_EQ(fnCall(&m_oLibrary, "GetSpriteGlyphIndexAt", {fnHandle(iSource), Net_fnInt(roCase.m_iPosition)}).m_i32Value,
                  roCase.m_iExpected)
            << roCase.m_iPosition;
    // The space is the first glyph, so its index is 0, the same number a position outside the text
    // gives. A caller cannot tell the two apart from the result.
    EXPECT_EQ(fnCall(&m_oLibrary, "GetSpriteSpaceGlyphIndex", {fnHandle(iSource)}).m_i32Value, 0);
    EXPECT_EQ(fnCall(&m_oLibrary, "GetSpriteEndOfLineGlyphIndex", {fnHandle(iSource)}).m_i32Value,
              poSource->m_fn_poGetMap()->m_fn_iGetNewlineArea());

    // From 8, five asked, two there: "c" and "a". A first index past the text copies nothing;
    // the source may be its own destination.
    const std::int32_t iDestination = m_fn_iTextSprite("d");
    const Menu_CSprite2DAbstract* poDestination = m_fn_poSprite<Menu_CSprite2DAbstract>(iDestination);
    // Ten glyphs less the first 8 leaves two, so the five asked for are cut to two. They replace
    // the "d" that was there and are not added to it.
    const Net_CArgument oResult = fnCall(&m_oLibrary, "CopySpriteIndices", {fnHandle(iSource), Net_fnInt(8), Net_fnInt(5), fnHandle(iDestination)});
    EXPECT_EQ(oResult.GetType(), eNoType);
    ASSERT_EQ(poDestination->m_fn_iGetCount(), 2);
    EXPECT_EQ(poDestination->m_fn_piGetIndexArray()[0], poSource->m_fn_piGetIndexArray()[8]);
    EXPECT_EQ(poDestination->m_fn_piGetIndexArray()[1], poSource->m_fn_piGetIndexArray()[9]);
    fnCall(&m_oLibrary, "CopySpriteIndices", {fnHandle(iSource), Net_fnInt(50), Net_fnInt(5), fnHandle(iDestination)});
    // Copying nothing still empties the destination: it had two glyphs before this call.
    EXPECT_EQ(poDestination->m_fn_iGetCount(), 0);
    // Takes glyphs 3 to 6 of the sprite into itself, so its ten glyphs become four. Anything after
    // this line sees the shortened source.
    fnCall(&m_oLibrary, "CopySpriteIndices", {fnHandle(iSource), Net_fnInt(3), Net_fnInt(4), fnHandle(iSource)});
    EXPECT_EQ(poSource->m_fn_iGetCount(), 4);

    fnCall(&m_oLibrary, "CopySpriteIndices", {fnHandle(iSource), Net_fnInt(0), Net_fnInt(1), fnHandle(0)});
    // The destination is checked under its own name, which lets the log tell a bad target from a
    // bad source.
    EXPECT_TRUE(m_oLog.m_fn_bContains("MenuEngine : Bad parameters (poSpriteDest)"));
}

TEST_F(MenuVMLibTest, TheNativesThatOnlyCheckChangeNothing)
{
    const std::int32_t iMap = m_fn_iFontMap();
    const std::int32_t iSprite = m_fn_iTextSprite("abc");
    const std::int32_t iGraph = m_fn_iCallHandle("NewSpriteGraph", {fnHandle(iMap)});
    fnCall(&m_oLibrary, "GraphAddData", {fnHandle(iGraph), Net_fnFloat(1.0f), Net_fnFloat(2.0f)});
    const auto* poGraph = m_fn_poSprite<Menu_CSpriteGraph>(iGraph);
    ASSERT_NE(poGraph, nullptr);
    const std::size_t uiRuns = m_oTest.m_oDevice.m_vecRuns.size();
    const std::int32_t iSprites = m_fn_roEngine().m_fn_iGetNumSprites();
    // A copy, not a reference, because the same area is read again at the end and compared with
    // this state. Index 1 is the glyph "a".
    const Menu_CSpriteArea oArea = static_cast<Menu_CSpriteMap*>(m_fn_roEngine().m_fn_roGetHandles().m_fn_pFind(Menu_eHandle_SpriteMap, iMap))->m_fn_rvecGetAreas()[1];

    // The sizes -3 and 0 fail the check and are logged, while 2 passes it. All three return 0, and
    // even the accepted one must leave the map's areas as they were.
    for (const float fSize : {-3.0f, 0.0f, 2.0f})
        EXPECT_EQ(fnCall(&m_oLibrary, "SetMapSize", {fnHandle(iMap), Net_fnFloat(fSize), Net_fnFloat(fSize)}).m_i32Value, 0);
    EXPECT_EQ(fnCall(&m_oLibrary, "BuildSprite", {fnHandle(iSprite)}).m_i32Value, 0);
    EXPECT_EQ(fnCall(&m_oLibrary, "GraphRefresh", {fnHandle(iGraph)}).m_i32Value, 0);

    EXPECT_TRUE(m_oLog.m_fn_bContains("sx>0.0f"));
    // No new run on the device means that BuildSprite and GraphRefresh sent it nothing to do, and
    // the graph keeps its one point.
    EXPECT_EQ(m_oTest.m_oDevice.m_vecRuns.size(), uiRuns);
    EXPECT_EQ(m_fn_roEngine().m_fn_iGetNumSprites(), iSprites);
    EXPECT_EQ(poGraph->m_fn_iGetNumPoints(), 1);
    const Menu_CSpriteArea& roAfter = static_cast<Menu_CSpriteMap*>(m_fn_roEngine().m_fn_roGetHandles().m_fn_pFind(Menu_eHandle_SpriteMap, iMap))->m_fn_rvecGetAreas()[1];
    EXPECT_EQ(roAfter.m_fWidth, oArea.m_fWidth);
    EXPECT_EQ(roAfter.m_fHeight, oArea.m_fHeight);
}

TEST_F(MenuVMLibTest, CreateSingleReadsWhatTheCountOfArgumentsGives)
{
    // One call and what the single must then hold. The number of arguments decides what is read:
    // three give the whole picture and load mode 1, seven add the window, eight add the load mode.
    struct SCase
    {
        std::vector<Net_CArgument> m_aoArgs;
        std::int32_t m_iWidth, m_iHeight;
        float m_afWindow[4];
        std::int32_t m_iLoadMode;
        bool m_bReported;
    };
    // Sizes are cut to whole pixels, not rounded: 64.9 gives 64 and 32.2 gives 32. The load mode
    // is passed as a float too. In the last case mode 4 is reported as invalid and yet kept, so
    // the report does not mean that a default was put in.
    const SCase aoCases[] = {
        {{fnText("x.tga"), Net_fnFloat(64.9f), Net_fnFloat(32.2f)}, 64, 32, {0.0f, 0.0f, 1.0f, 1.0f}, 1, false},
        {{fnText("x.tga"), Net_fnFloat(8.0f), Net_fnFloat(8.0f), Net_fnFloat(0.25f), Net_fnFloat(0.5f), Net_fnFloat(0.75f), Net_fnFloat(1.0f)},
         8, 8, {0.25f, 0.5f, 0.75f, 1.0f}, 1, false},
        {{fnText("x.tga"), Net_fnFloat(8.0f), Net_fnFloat(8.0f), Net_fnFloat(0.0f), Net_fnFloat(0.0f), Net_fnFloat(1.0f), Net_fnFloat(1.0f),
          Net_fnFloat(2.0f)},
         8, 8, {0.0f, 0.0f, 1.0f, 1.0f}, 2, false},
        {{fnText("x.tga"), Net_fnFloat(8.0f), Net_fnFloat(8.0f), Net_fnFloat(0.0f), Net_fnFloat(0.0f), Net_fnFloat(1.0f), Net_fnFloat(1.0f),
          Net_fnFloat(4.0f)},
         8, 8, {0.0f, 0.0f, 1.0f, 1.0f}, 4, true},
    };
    for (const SCase& roCase : aoCases)
    {
        const std::size_t uiReports = m_oLog.m_fn_uiCount("Invalid loading texture mode.");
        const std::int32_t iSingle = m_fn_iCallHandle("CreateSingle", roCase.m_aoArgs);
        auto* poSingle = static_cast<Menu_CSingleMaterial*>(m_fn_roEngine().m_fn_roGetHandles().m_fn_pFind(Menu_eHandle_Single, iSingle));
        // Stops the test on a null, as the single is read from here on. The count of arguments in
        // the message tells the cases apart.
        ASSERT_NE(poSingle, nullptr) << roCase.m_aoArgs.size();
        EXPECT_EQ(poSingle->m_fn_iGetWidth(), roCase.m_iWidth);
        EXPECT_EQ(poSingle->m_fn_iGetHeight(), roCase.m_iHeight);
        EXPECT_EQ(poSingle->m_fn_iGetLoadMode(), roCase.m_iLoadMode);
        const Menu_CSpriteArea& roArea = poSingle->m_fn_poGetSpriteMap()->m_fn_rvecGetAreas()[0];
        // The window is compared in the order left, top, right, bottom, which is also the order of
        // the arguments.
        EXPECT_EQ((std::vector<float>{roArea.m_fLeft, roArea.m_fTop, roArea.m_fRight, roArea.m_fBottom}),
                  (std::vector<float>(std::begin(roCase.m_afWindow), std::end(roCase.m_afWindow))));
        EXPECT_EQ(m_oLog.m_fn_uiCount("Invalid loading texture mode."), uiReports + (roCase.m_bReported ? 1 : 0));
    }
    // Loaded as a texture: the device was asked to.
    EXPECT_GT(m_oTest.m_fn_uiCount(MultiAPI_ECommand_LoadTexture), 0u);

    // Released, its handle and its map's are gone.
    const std::int32_t iSingle = m_fn_iCallHandle("CreateSingle", {fnText("x.tga"), Net_fnFloat(8.0f), Net_fnFloat(8.0f)});
    const std::int32_t iMap = m_fn_iCallHandle("GetMaterialFromSingle", {fnHandle(iSingle)});
    const std::int32_t iSingles = m_fn_roEngine().m_fn_iGetNumSingles();
    // ReleaseSingle returns 0 whether it released something or refused the handle, so the number
    // of singles is what shows the difference: one less after the first call, unchanged after the
    // second.
    EXPECT_EQ(fnCall(&m_oLibrary, "ReleaseSingle", {fnHandle(iSingle)}).m_i32Value, 0);
    EXPECT_EQ(m_fn_roEngine().m_fn_iGetNumSingles(), iSingles - 1);
    EXPECT_EQ(fnCall(&m_oLibrary, "ReleaseSingle", {fnHandle(iSingle)}).m_i32Value, 0);
    EXPECT_EQ(m_fn_roEngine().m_fn_iGetNumSingles(), iSingles - 1);
    // The map belongs to the single, so its handle is refused as well and no sprite is made.
    EXPECT_EQ(fnCall(&m_oLibrary, "NewSprite2D", {fnHandle(iMap)}).m_i32Value, 0);
}

TEST(MenuVMLibPoolTest, AFullSpritePoolGivesANullSprite)
{
    LogCapture oLog;
    FakeDevice oDevice;
    Menu_CEngine oEngine;
    Menu_CViewport oViewport;
    oViewport.m_iWidth = 1024;
    oViewport.m_iHeight = 768;
    oEngine.m_fn_vInit(&oDevice, &oViewport, 128, 2, 32, 1.0f, 3000.0f, 1);
    Menu_CVMLib oLibrary;
    // The library is not registered here: calls through the table need the engine and nothing
    // else.
    oLibrary.m_fn_vSetEngine(&oEngine);
    const Net_CArgument oSingle = fnCall(&oLibrary, "CreateSingle", {fnText("x.tga"), Net_fnFloat(8.0f), Net_fnFloat(8.0f)});
    const Net_CArgument oMap = fnCall(&oLibrary, "GetMaterialFromSingle", {oSingle});
    // These two sprites fill the pool of this small engine, so the third request has to fail.
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(Net_fnGetHandleValue(fnCall(&oLibrary, "NewSprite2D", {oMap})), 0);
    const Net_CArgument oFull = fnCall(&oLibrary, "NewSprite2D", {oMap});
    // A full pool is not a bad parameter: the result is a proper handle of value 0, and the log
    // has its own message for it. Scripts should compare the handle with null.
    EXPECT_EQ(oFull.GetType(), dynamict);
    EXPECT_EQ(Net_fnGetHandleValue(oFull), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("MenuEngine : can't add sprite (poSprite)"));
}

TEST_F(MenuVMLibTest, TextsCrossBetweenUtf8AndTheWesternCodePage)
{
    // Plain ASCII has the same bytes in both encodings and passes through unchanged.
    EXPECT_STREQ(fnCall(&m_oLibrary, "TranslateANSIToUTF8", {fnText("Tour 2027, stage 4!")}).Get_szValue(), "Tour 2027, stage 4!");
    // The letter é is two bytes in UTF-8 and one in the western code page. The low bits of C3
    // (00011) and A9 (101001) join to 11101001, which is E9. The next line goes the other way.
    EXPECT_STREQ(fnCall(&m_oLibrary, "TranslateUTF8ToANSI", {fnText("\xC3\xA9")}).Get_szValue(), "\xE9");
    EXPECT_STREQ(fnCall(&m_oLibrary, "TranslateANSIToUTF8", {fnText("\xE9")}).Get_szValue(), "\xC3\xA9");
    // The game's device has no colour conversion.
    EXPECT_EQ(fnCall(&m_oLibrary, "HLSToRGB", {Net_fnFloat(0.5f), Net_fnFloat(0.5f), Net_fnFloat(0.5f)}).m_i32Value, -1);
}

TEST_F(MenuVMLibTest, The3DSpriteTurnsAboutTheWorldsAxesOrAboutItsOwn)
{
    struct SCase
    {
        const char* m_szName;
        Menu_CSprite3D::EMatrix m_eMatrix;
        bool m_bStartTurned;          // starts as the rotation about z by a quarter turn
        Basic_CVector m_oExpected;    // where (1, 0, 0) goes
    };
    // The start matrix turns x to y. A turn about x added after it takes that y on to z, giving
    // (0, 0, 1). The Pre natives apply the new turn first, where it leaves the x axis alone, and
    // the start matrix then gives (0, 1, 0). The Relative pair does the same on the other matrix.
    const SCase aoCases[] = {
        {"RotateWorld", Menu_CSprite3D::MATRIX_WORLD, true, {0.0f, 0.0f, 1.0f}},
        {"PreRotateWorld", Menu_CSprite3D::MATRIX_WORLD, true, {0.0f, 1.0f, 0.0f}},
        {"RelativeRotate", Menu_CSprite3D::MATRIX_RELATIVE, true, {0.0f, 0.0f, 1.0f}},
        {"RelativePreRotate", Menu_CSprite3D::MATRIX_RELATIVE, true, {0.0f, 1.0f, 0.0f}},
    };
    for (const SCase& roCase : aoCases)
    {
        Menu_CSprite3D* poSprite = nullptr;
        const std::int32_t iSprite = m_fn_i3DSprite(&poSprite);
        // Axes are numbered 0 for x, 1 for y and 2 for z. The start matrix is written directly, so
        // the native under test is the one thing that turns it afterwards.
        Basic_fnAxisRotation(&poSprite->m_fn_roGetMatrix(roCase.m_eMatrix), 2, PI / 2.0f);
        EXPECT_EQ(fnCall(&m_oLibrary, roCase.m_szName, {fnHandle(iSprite), Net_fnInt(0), Net_fnFloat(PI / 2.0f)}).m_i32Value, 0);
        Basic_CVector oPoint;
        const Basic_CVector oUnitX(1.0f, 0.0f, 0.0f);
        oPoint.m_fn_vMultiplyVertex(&poSprite->m_fn_roGetMatrix(roCase.m_eMatrix), &oUnitX);
        EXPECT_NEAR(oPoint.x, roCase.m_oExpected.x, 1e-6f) << roCase.m_szName;
        EXPECT_NEAR(oPoint.y, roCase.m_oExpected.y, 1e-6f) << roCase.m_szName;
        EXPECT_NEAR(oPoint.z, roCase.m_oExpected.z, 1e-6f) << roCase.m_szName;
        m_fn_roEngine().m_fn_vReleaseSprite(poSprite);
    }

    // A sprite moved to (10, 0, 0) and turned a quarter about z goes to (0, 10, 0), whether it
    // turns after its move or about the world's origin before it.
    for (const char* szName : {"RotateWorld", "PreRotateWorld"})
    {
        Menu_CSprite3D* poSprite = nullptr;
        const std::int32_t iSprite = m_fn_i3DSprite(&poSprite);
        fnCall(&m_oLibrary, "MoveWorld", {fnHandle(iSprite), Net_fnFloat(10.0f), Net_fnFloat(0.0f), Net_fnFloat(0.0f)});
        fnCall(&m_oLibrary, szName, {fnHandle(iSprite), Net_fnInt(2), Net_fnFloat(PI / 2.0f)});
        // Row 3 of the matrix holds the translation. The tolerance is wider than for the unit
        // vector above because the rounding error grows with the distance of 10.
        const Basic_CVector oTranslation = poSprite->m_fn_roGetWorld().m_fn_oGetRow(3);
        EXPECT_NEAR(oTranslation.x, 0.0f, 1e-5f) << szName;
        EXPECT_NEAR(oTranslation.y, 10.0f, 1e-5f) << szName;
        EXPECT_NEAR(oTranslation.z, 0.0f, 1e-5f) << szName;

        // No axis 3: refused, the matrix stays.
        const Basic_CMatrix oBefore = poSprite->m_fn_roGetWorld();
        fnCall(&m_oLibrary, szName, {fnHandle(iSprite), Net_fnInt(3), Net_fnFloat(1.0f)});
        EXPECT_EQ(poSprite->m_fn_roGetWorld(), oBefore);
        m_fn_roEngine().m_fn_vReleaseSprite(poSprite);
    }
    EXPECT_TRUE(m_oLog.m_fn_bContains("MenuEngine : Bad parameters (iAxis>=0&&iAxis<=2)"));

    // The position's depth and the depth scale; a 2D sprite is no 3D sprite.
    Menu_CSprite3D* poSprite = nullptr;
    const std::int32_t iSprite = m_fn_i3DSprite(&poSprite);
    fnCall(&m_oLibrary, "MoveZ", {fnHandle(iSprite), Net_fnFloat(2.5f)});
    fnCall(&m_oLibrary, "MoveZ", {fnHandle(iSprite), Net_fnFloat(1.0f)});
    // MoveZ adds to the depth and does not set it: 2.5 + 1 = 3.5.
    EXPECT_FLOAT_EQ(fnCall(&m_oLibrary, "GetZ", {fnHandle(iSprite)}).m_f32Value, 3.5f);
    fnCall(&m_oLibrary, "ScaleZ", {fnHandle(iSprite), Net_fnFloat(4.0f)});
    EXPECT_FLOAT_EQ(fnCall(&m_oLibrary, "GetZScale", {fnHandle(iSprite)}).m_f32Value, 4.0f);
    const std::size_t uiBefore = m_oLog.m_fn_uiCount("MenuEngine : Bad parameters (poSprite)");
    // This handle is alive and of the sprite kind, so the lookup finds an object. The refusal has
    // to come from its class, and it is logged under the same name as a dead handle.
    fnCall(&m_oLibrary, "MoveWorld", {fnHandle(m_fn_iTextSprite("a")), Net_fnFloat(1.0f), Net_fnFloat(0.0f), Net_fnFloat(0.0f)});
    EXPECT_EQ(m_oLog.m_fn_uiCount("MenuEngine : Bad parameters (poSprite)"), uiBefore + 1);
    m_fn_roEngine().m_fn_vReleaseSprite(poSprite);
}

TEST_F(MenuVMLibTest, MeshKitsOfOneFileAreTwoKitsAndOtherKitsHaveNoMaterialSet)
{
    const std::int32_t iMesh = m_fn_iCallHandle("LoadMeshKit", {fnText("scene.msh")});
    const std::int32_t iWorld = m_fn_iCallHandle("LoadMeshWorldKit", {fnText("scene.msh")});
    EXPECT_NE(iMesh, 0);
    EXPECT_NE(iWorld, 0);
    // The file name alone does not identify a kit: the same file loaded by the two natives must
    // not be shared between them.
    EXPECT_NE(iMesh, iWorld);
    EXPECT_EQ(m_fn_roEngine().m_fn_iGetNumKits(), 2);
    EXPECT_EQ(fnCall(&m_oLibrary, "GetNumMeshes", {fnHandle(iWorld)}).m_i32Value, 0);

    const std::int32_t iFonts = m_fn_iFontKit();
    // The font kit is a live kit, just not one with materials. GetTexture answers with a null
    // handle and its own message instead of the usual bad parameters line.
    const Net_CArgument oTexture = fnCall(&m_oLibrary, "GetTexture", {fnHandle(iFonts), Net_fnInt(0)});
    EXPECT_EQ(oTexture.GetType(), dynamict);
    EXPECT_EQ(Net_fnGetHandleValue(oTexture), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("ASSERT ! PAs de mkit?? (pMatKit)"));
    // Mesh natives on a font kit are refused as of the wrong kind.
    EXPECT_EQ(fnCall(&m_oLibrary, "GetNumMeshes", {fnHandle(iFonts)}).m_i32Value, 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains(BAD_PARAMETERS));
}

TEST_F(MenuVMLibTest, MeshesOfAMeshKitAreShownBy3DSpritesAndLoadedOnce)
{
    const std::int32_t iKit = m_fn_iCallHandle("LoadMeshKit", {fnText("scene.msh")});
    auto* poKit = dynamic_cast<Menu_CMeshKit*>(static_cast<Menu_CKit*>(m_fn_roEngine().m_fn_roGetHandles().m_fn_pFind(Menu_eHandle_Kit, iKit)));
    // The mesh is added to the kit by hand below, so the test must stop if the kit is missing or
    // of another class.
    ASSERT_NE(poKit, nullptr);
    // The world of a scene is the 3D layer's; here one mesh 20 x 12 x 4 with three levels.
    auto poMesh = std::make_unique<Menu_CSpriteMesh>(poKit, "bike", 3);
    // The box runs from -10 to 10 in x, a width of 20. The lower bounds of y and z are not set and
    // count as 0, so the height is 12 and the depth 4.
    poMesh->m_afMin[0] = -10.0f;
    poMesh->m_afMax[0] = 10.0f;
    poMesh->m_afMax[1] = 12.0f;
    poMesh->m_afMax[2] = 4.0f;
    // Kept because the kit takes ownership on the next line. The pointer is good until DeleteKit
    // and must not be followed after that.
    Menu_CSpriteMesh* poBike = poMesh.get();
    poKit->m_fn_vAddSpriteMesh(std::move(poMesh));

    const std::int32_t iMesh = m_fn_iCallHandle("FindMesh", {fnHandle(iKit), fnText("bike")});
    // Found by name or by position, it is one mesh and has one handle, so scripts can compare
    // handles to compare meshes.
    EXPECT_EQ(iMesh, m_fn_iCallHandle("GetMeshIndex", {fnHandle(iKit), Net_fnInt(0)}));
    EXPECT_EQ(fnCall(&m_oLibrary, "GetNumMeshes", {fnHandle(iKit)}).m_i32Value, 1);
    EXPECT_STREQ(fnCall(&m_oLibrary, "GetMeshName", {fnHandle(iMesh)}).Get_szValue(), "bike");
    // Mesh sizes are multiplied by the screen factors, whereas sprite sizes are divided by them:
    // 20 * 0.78125 = 15.625 here and 12 * 0.78125 = 9.375 for the height. The depth has no screen
    // factor and stays 4.
    EXPECT_FLOAT_EQ(fnCall(&m_oLibrary, "GetMeshWidth", {fnHandle(iMesh)}).m_f32Value, 20.0f * 800.0f / 1024.0f);
    EXPECT_FLOAT_EQ(fnCall(&m_oLibrary, "GetMeshHeight", {fnHandle(iMesh)}).m_f32Value, 12.0f * 600.0f / 768.0f);
    EXPECT_FLOAT_EQ(fnCall(&m_oLibrary, "GetMeshDepth", {fnHandle(iMesh)}).m_f32Value, 4.0f);
    EXPECT_EQ(fnCall(&m_oLibrary, "GetMeshNumLod", {fnHandle(iMesh)}).m_i32Value, 3);
    fnCall(&m_oLibrary, "SetMeshLod", {fnHandle(iMesh), Net_fnInt(2)});
    fnCall(&m_oLibrary, "SetMeshLod", {fnHandle(iMesh), Net_fnInt(-1)});
    // The -1 was refused, so the level set just before it remains.
    EXPECT_EQ(poBike->m_fn_iGetLod(), 2);
    EXPECT_TRUE(m_oLog.m_fn_bContains("MenuEngine : Bad parameters (iLod>=0)"));

    // The first sprite of the mesh loads it on the device; the second finds it in use.
    // Its load chain here only marks that it ran.
    poBike->m_fn_poGetLoadChain()->m_fn_vSet(MultiAPI_ECommand_BeginLoad, nullptr, nullptr);
    const std::size_t uiRuns = m_oTest.m_fn_uiCount(MultiAPI_ECommand_BeginLoad);
    const std::int32_t iFirst = m_fn_iCallHandle("NewSprite3D", {fnHandle(iMesh)});
    const std::int32_t iSecond = m_fn_iCallHandle("NewSprite3D", {fnHandle(iMesh)});
    // Two sprites, one load: the mesh must remember that it is in use.
    EXPECT_EQ(m_oTest.m_fn_uiCount(MultiAPI_ECommand_BeginLoad), uiRuns + 1);
    EXPECT_TRUE(poBike->m_fn_bIsInUse());
    Menu_CSprite* poSecond = m_fn_poSprite<Menu_CSprite>(iSecond);
    ASSERT_NE(poSecond, nullptr);
    // A sprite of a mesh has no loading commands of its own. Its creation chain executes the
    // mesh's load chain, and its destruction chain points at the mesh's release chain.
    EXPECT_EQ(poSecond->m_fn_poGetCreationChain()->code, MultiAPI_ECommand_Execute);
    EXPECT_EQ(poSecond->m_fn_poGetCreationChain()->data, poBike->m_fn_poGetLoadChain());
    EXPECT_EQ(poSecond->m_fn_poGetCommand(MENU_SPRITE_DESTRUCTION_CHAIN)->data, poBike->m_fn_poGetReleaseChain());
    EXPECT_EQ(m_fn_iCallHandle("GetMesh", {fnHandle(iSecond)}), iMesh);
    const auto* poSprite = m_fn_poSprite<Menu_CSprite3D>(iFirst);
    ASSERT_NE(poSprite, nullptr);
    EXPECT_EQ(poSprite->m_fn_poGetMesh(), poBike);

    // The kit goes: its mesh's handle with it, and the sprites let the mesh go.
    fnCall(&m_oLibrary, "DeleteKit", {fnHandle(iKit)});
    // The sprite outlives the kit, so it must have dropped its pointer to the mesh; otherwise it
    // would be left pointing at an object that went with the kit.
    EXPECT_EQ(poSprite->m_fn_poGetMesh(), nullptr);
    EXPECT_EQ(fnCall(&m_oLibrary, "GetMeshNumLod", {fnHandle(iMesh)}).m_i32Value, 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("MenuEngine : Bad parameters (poMesh)"));
    EXPECT_EQ(fnCall(&m_oLibrary, "GetMesh", {fnHandle(iSecond)}).m_i32Value, 0);
    // Sprites do not go with the kit. Their handles are still good and they are given back one by
    // one.
    for (const std::int32_t iSprite : {iFirst, iSecond})
        m_fn_roEngine().m_fn_vReleaseSprite(m_fn_poSprite<Menu_CSprite>(iSprite));
}

// A script makes its text as a menu screen does; what it reads is the sprite's own measures in
// design units.
TEST_F(MenuVMLibTest, AScriptBuildsATextAndReadsItsMeasuresInDesignUnits)
{
    ScriptHarness oScripts;
    // Each native is declared extern with the types the script uses for it, and handles travel as
    // classes without members. The two dots mark the variadic tail of CreateSingle, left empty
    // here.
    ASSERT_EQ(oScripts.m_fn_eCompile(R"(
class Menu_Kit;
class Menu_Single;
class Menu_SpriteMap;
class Menu_Sprite;
extern func Menu_Kit LoadFontKit(szx directory, i32x onDemand, i32x loadMode);
extern func Menu_SpriteMap FindMaterial(Menu_Kit kit, szx name);
extern func Menu_Single CreateSingle(szx picture, f32x width, f32x height, ..);
extern func Menu_SpriteMap GetMaterialFromSingle(Menu_Single single);
extern func Menu_Sprite NewSprite2D(Menu_SpriteMap map);
extern func i32x SetText(Menu_Sprite sprite, szx text);
extern func f32x GetSpriteWidth(Menu_Sprite sprite);
extern func f32x GetSpriteHeight(Menu_Sprite sprite);
extern func i32x GetNumSpriteIndices(Menu_Sprite sprite);
extern func i32x SetArea(Menu_Sprite sprite, i32x area);
export func Menu_Sprite build()
{
    var Menu_Kit kit;
    var Menu_Single single;
    var Menu_Sprite picture;
    var Menu_Sprite text;
    kit = LoadFontKit("fonts", 0, 1);
    single = CreateSingle("pic.tga", 64.0, 32.0);
    picture = NewSprite2D(GetMaterialFromSingle(single));
    SetArea(picture, 0);
    text = NewSprite2D(FindMaterial(kit, "menu"));
    SetText(text, "abcab");
    return text;
}
export func f32x width(Menu_Sprite sprite) { return GetSpriteWidth(sprite); }
export func f32x height(Menu_Sprite sprite) { return GetSpriteHeight(sprite); }
export func i32x count(Menu_Sprite sprite) { return GetNumSpriteIndices(sprite); }
)"),
              VM_eCompile_Ok)
        << ScriptHarness::s_fn_strError();
    // Registered a second time, now with the parser of the compiled script, so that its extern
    // functions reach the natives. This has to happen before the first call into the script.
    m_oLibrary.m_fn_vRegister(&oScripts.m_fn_roParser());
    m_oLibrary.m_fn_vSetEngine(&m_oTest.m_oEngine);

    const Net_CArgument oText = oScripts.m_fn_oCall("build");
    // The script returns the same kind of handle as a direct native call, so the sprite can be
    // looked up and its own measures compared with what the script reads.
    auto* poText = m_fn_poSprite<Menu_CSprite2DAbstract>(Net_fnGetHandleValue(oText));
    ASSERT_NE(poText, nullptr);
    // The picture and the text; the script made both, though it returns one.
    EXPECT_EQ(m_fn_roEngine().m_fn_iGetNumSprites(), 2);
    EXPECT_EQ(poText->m_fn_strGetText(), "abcab");

    const float fX = m_fn_roEngine().m_fn_fGetScreenFactorX();
    const float fY = m_fn_roEngine().m_fn_fGetScreenFactorY();
    // The sprite measures pixels and the script reads design units: 39 / 0.78125 = 49.92 wide and,
    // below, 16 / 0.78125 = 20.48 tall.
    EXPECT_FLOAT_EQ(oScripts.m_fn_oCall("width", {oText}).m_f32Value, poText->m_fn_fGetAllGlyphsWidth() / fX);
    EXPECT_FLOAT_EQ(oScripts.m_fn_oCall("height", {oText}).m_f32Value, poText->m_fn_fGetTextHeight() / fY);
    EXPECT_EQ(oScripts.m_fn_iCall("count", {oText}), poText->m_fn_iGetCount());
    // a 10, b 6, c 7 pixels; one line of 16.
    EXPECT_FLOAT_EQ(poText->m_fn_fGetAllGlyphsWidth(), 39.0f);
    // One line has the height of the font, 16 pixels. The width above is 10 + 6 + 7 + 10 + 6 = 39.
    EXPECT_FLOAT_EQ(poText->m_fn_fGetTextHeight(), 16.0f);
    EXPECT_EQ(poText->m_fn_iGetCount(), 5);
}

// Textures of a material kit are recomposed from seven pictures and six colours; an array too
// short for them is refused.
TEST(MenuVMLibTextureTest, UpdateTextureNeedsTwentyFiveValues)
{
    LogCapture oLog;
    fs::copy_file(VZV_TEST_KIT, "buttons.msh");
    fs::copy(fs::path(VZV_TEST_KIT).replace_extension(""), "buttons", fs::copy_options::recursive);
    // Built after the kit file and its folder are in place under the same stem, "buttons", which
    // is the relative name the script loads.
    MenuTestEngine oTest(800, 600);
    ScriptHarness oScripts;
    // The script's update fills an array of count texts: the picture names at 0 to 6, then numbers
    // written as text. Six colours of three components make 18, and 7 + 18 = 25. Entry 7 is set
    // apart as 0.25 so that the start of the colours can be recognised.
    ASSERT_EQ(oScripts.m_fn_eCompile(R"(
class Menu_Kit;
class Menu_Texture;
extern func Menu_Kit LoadMaterialKit(szx file);
extern func Menu_Texture GetTexture(Menu_Kit kit, i32x index);
extern func void UpdateTexture(Menu_Texture texture, szx values[]);
export func Menu_Texture first() { return GetTexture(LoadMaterialKit("buttons.msh"), 0); }
export func i32x update(Menu_Texture texture, i32x count)
{
    var szx values[];
    var i32x i;
    values = new szx[count];
    values[0] = "base.tga";
    i = 1;
    while (i < 7)
    {
        values[i] = "layer.tga";
        i = i + 1;
    }
    while (i < count)
    {
        values[i] = "0.5";
        i = i + 1;
    }
    values[7] = "0.25";
    UpdateTexture(texture, values);
    return 0;
}
)"),
              VM_eCompile_Ok)
        << ScriptHarness::s_fn_strError();
    Menu_CVMLib oLibrary;
    oLibrary.m_fn_vRegister(&oScripts.m_fn_roParser());
    oLibrary.m_fn_vSetEngine(&oTest.m_oEngine);
    const Net_CArgument oTexture = oScripts.m_fn_oCall("first");
    auto* poTexture = static_cast<MultiAPI_CTexture*>(oTest.m_oEngine.m_fn_roGetHandles().m_fn_pFind(Menu_eHandle_Texture, Net_fnGetHandleValue(oTexture)));
    // Both updates below work on this texture, and its fields are read afterwards.
    ASSERT_NE(poTexture, nullptr);

    const std::size_t uiLoads = oTest.m_fn_uiCount(MultiAPI_ECommand_LoadTexture);
    // One value short. The length has to be checked before anything is changed: no colours are
    // stored and the device gets no further load.
    oScripts.m_fn_iCall("update", {oTexture, Net_fnInt(24)});
    EXPECT_TRUE(oLog.m_fn_bContains("MenuEngine : Bad parameters (uiNumValues>=25)"));
    EXPECT_EQ(poTexture->m_pfLayerColours, nullptr);
    EXPECT_EQ(oTest.m_fn_uiCount(MultiAPI_ECommand_LoadTexture), uiLoads);

    oScripts.m_fn_iCall("update", {oTexture, Net_fnInt(25)});
    // The names at 0 and 6 are read next, so a wrong number of files must end the test.
    ASSERT_EQ(poTexture->m_iNumFiles, 7);
    EXPECT_STREQ(poTexture->m_ppszFileNames[0], "base.tga");
    EXPECT_STREQ(poTexture->m_ppszFileNames[6], "layer.tga");
    ASSERT_NE(poTexture->m_pfLayerColours, nullptr);
    // Value 7 of the array lands at colour 0 and value 8 at colour 1, the texts having been turned
    // into floats.
    EXPECT_FLOAT_EQ(poTexture->m_pfLayerColours[0], 0.25f); // layer 1, first component
    EXPECT_FLOAT_EQ(poTexture->m_pfLayerColours[1], 0.5f);
    // The refused update loaded nothing and the accepted one loads the texture once, not once for
    // each of its seven pictures.
    EXPECT_EQ(oTest.m_fn_uiCount(MultiAPI_ECommand_LoadTexture), uiLoads + 1);
}
