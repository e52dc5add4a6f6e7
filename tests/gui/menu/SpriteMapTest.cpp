// Sprite maps: character tables from ".def" and byte files, areas measured in screen pixels,
// set size and refresh, bad indices, the on-demand loads of the use count, texture replacement
// and pixel queries.
#include "gui/menu/MenuKit.h"
#include "gui/menu/MenuSprite2D.h"
#include "gui/menu/MenuSpriteMap.h"

#include "gui/menu/MenuTestSupport.h"
#include "picture/NffFont.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// A kit of pictures whose maps all share one texture record.
class RecordKit : public Menu_CKit
{
public:
    RecordKit(Menu_CEngine* _poEngine, std::int32_t _iMode, std::int32_t _bOnDemand)
        : Menu_CKit(_poEngine, Menu_eKit_Material, 0, _iMode, _bOnDemand)
    {
    }
    MultiAPI_CTexture* m_fn_poGetTextureRecord(std::int32_t) override { return &m_oRecord; }
    MultiAPI_CTexture m_oRecord;
};

// Corner pairs of areas in a 64 × 64 texture: each area 10 model units and 10 texels square,
// side by side.
std::vector<float> fnCorners(int _iAreas)
{
    std::vector<float> vecVertices;
    for (int i = 0; i < _iAreas; ++i)
        for (int k = 0; k < 2; ++k)
        {
            const float fX = static_cast<float>(10 * (i + k));
            const float fY = static_cast<float>(10 * k);
            vecVertices.insert(vecVertices.end(), {fX, fY, 0.0f, 0.0f, fX / 64.0f, fY / 64.0f});
        }
    return vecVertices;
}

void fnWriteText(const std::string& _strPath, const std::string& _strText)
{
    std::ofstream(_strPath, std::ios::binary) << _strText;
}

} // namespace

TEST(SpriteMapTest, CharacterTablesFromDefAndByteFiles)
{
    LogCapture oLog;
    MenuTestEngine oTest;
    RecordKit oKit(&oTest.m_oEngine, DLC_Tex_Load_InTexture, 0);
    fnWriteText("letters.def", "a\t1\t2\t3\nb\t4\t5\t6\n \t0\t0\t0\n");
    fnWriteText("letters.DEF", "a\t1\t2\t3\nb\t4\t5\t6\n");
    fnWriteText("bytes.txt", "xy\nz");
    struct SCase
    {
        const char* m_szFile;
        int m_iA, m_iB, m_iNewline, m_iSpace;
    };
    // ".def" maps lines; any other name (upper-case suffix included) maps bytes.
    const SCase aoCases[] = {
        {"letters.def", 0, 1, 255, 2},
        {"letters.DEF", 0, 8, 15, 0},
        {"bytes.txt", 0, 0, 2, 0},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szFile);
        Menu_CSpriteMap oMap(&oTest.m_oEngine, &oKit);
        oMap.m_fn_vReadMapIndex(roCase.m_szFile);
        EXPECT_EQ(oMap.m_fn_iGetGlyphIndex('a'), roCase.m_iA);
        EXPECT_EQ(oMap.m_fn_pGetCharTable()['b'], roCase.m_iB);
        EXPECT_EQ(oMap.m_fn_iGetNewlineArea(), roCase.m_iNewline);
        EXPECT_EQ(oMap.m_fn_iGetSpaceArea(), roCase.m_iSpace);
    }
    // A file that is not there is reported and leaves the table as it was.
    Menu_CSpriteMap oMap(&oTest.m_oEngine, &oKit);
    oMap.m_fn_vReadMapIndex("letters.def");
    oMap.m_fn_vReadMapIndex("missing.def");
    EXPECT_TRUE(oLog.m_fn_bContains("missing.def"));
    EXPECT_EQ(oMap.m_fn_pGetCharTable()['b'], 1);
    EXPECT_EQ(oMap.m_fn_iGetNewlineArea(), 255);
}

TEST(SpriteMapTest, ADefWithoutNewlineLineBreaksTextsAtArea255)
{
    MenuTestEngine oTest;
    RecordKit oKit(&oTest.m_oEngine, DLC_Tex_Load_InTexture, 0);
    Menu_CSpriteMap oMap(&oTest.m_oEngine, &oKit);
    const std::vector<float> vecCorners = fnCorners(3);
    oMap.m_fn_vBuildFromCorners(vecCorners.data(), 6, 6, 4);
    oMap.m_fn_vSetSize(64.0f, 64.0f);
    fnWriteText("abc.def", "a\t0\t0\t0\nb\t0\t0\t0\n \t0\t0\t0\n");
    oMap.m_fn_vReadMapIndex("abc.def");

    Menu_CSprite2D oSprite(&oTest.m_oEngine);
    FakeContainer oContainer;
    oSprite.m_fn_vSetContainer(&oContainer);
    oSprite.m_fn_vSetMap(&oMap);
    oSprite.m_fn_vSetText("ab\nb");
    oTest.m_oEngine.m_fn_poGetDevice()->m_fn_vExecute(oSprite.m_fn_poGetDrawChain());
    const auto* pVertices = reinterpret_cast<const MultiAPI_CVertex2D*>(oTest.m_oEngine.m_fn_poGet2DBuffer()->m_vecVertices.data());
    ASSERT_EQ(oSprite.m_fn_iGetNumQuads(), 4);
    // The last 'b' starts the second line, one area height down.
    EXPECT_FLOAT_EQ(pVertices[12].x, -0.5f);
    EXPECT_FLOAT_EQ(pVertices[12].y, 10.0f - 0.5f);
    EXPECT_FLOAT_EQ(pVertices[4].x, 10.0f - 0.5f);
}

TEST(SpriteMapTest, AreasMeasureScreenPixels)
{
    LogCapture oLog;
    MenuTestEngine oTest(800, 600);
    // A font's glyphs measure their pixels whatever the screen factors.
    fnWriteMenuFont("f.nff", u" ab", {4, 10, 6});
    RecordKit oKit(&oTest.m_oEngine, DLC_Tex_Load_InTexture, 0);
    Menu_CSpriteMap oFontMap(&oTest.m_oEngine, &oKit);
    oFontMap.m_fn_vBuildFromFont(Pic_CNffFont::m_fn_spCreate("f.nff"), "f");
    EXPECT_EQ(oFontMap.m_fn_iGetNewlineArea(), MENU_FONT_NEWLINE);
    EXPECT_EQ(oFontMap.m_fn_iGetGlyphIndex16(u'a'), 1);
    EXPECT_NEAR(oFontMap.m_fn_poGetArea(1)->m_fWidth, 10.0f, 1e-4f);
    EXPECT_NEAR(oFontMap.m_fn_poGetArea(1)->m_fHeight, 16.0f, 1e-4f);
    // Its texture went to the device with the font.
    EXPECT_EQ(oTest.m_fn_uiCount(MultiAPI_ECommand_LoadTexture), 1u);

    // A kit's area of 10 texels is 10 design units: 7.8125 pixels on 800 pixels.
    Menu_CSpriteMap oMap(&oTest.m_oEngine, &oKit);
    const std::vector<float> vecCorners = fnCorners(2);
    oMap.m_fn_vBuildFromCorners(vecCorners.data(), 4, 6, 4);
    oMap.m_fn_vSetSize(64.0f, 64.0f);
    EXPECT_FLOAT_EQ(oMap.m_fn_poGetArea(1)->m_fWidth, 7.8125f);
    EXPECT_FLOAT_EQ(oMap.m_fn_poGetArea(1)->m_fHeight, 7.8125f);

    // Set size with the factors it has recomputes nothing; refresh always does.
    oMap.m_fn_poGetArea(0)->m_fWidth = 99.0f;
    oMap.m_fn_vSetSize(64.0f, 64.0f);
    EXPECT_EQ(oMap.m_fn_poGetArea(0)->m_fWidth, 99.0f);
    oMap.m_fn_vRefresh();
    EXPECT_FLOAT_EQ(oMap.m_fn_poGetArea(0)->m_fWidth, 7.8125f);

    // A bad index is reported and gives area 0.
    EXPECT_EQ(oMap.m_fn_poGetArea(2), oMap.m_fn_poGetArea(0));
    EXPECT_TRUE(oLog.m_fn_bContains("Mauvais index de spritemap"));
    EXPECT_EQ(oMap.m_fn_poGetArea(-1), oMap.m_fn_poGetArea(0));
}

TEST(SpriteMapTest, TheFirstUseLoadsAnOnDemandMapAndTheLastReleasesIt)
{
    MenuTestEngine oTest;
    oTest.m_oDevice.m_fnOnRun = [](MultiAPI_CCommand& _roCommand) {
        auto* poTexture = static_cast<MultiAPI_CTexture*>(_roCommand.data);
        if (_roCommand.code == MultiAPI_ECommand_LoadTexture)
            poTexture->m_iDeviceHandle = 7;
        if (_roCommand.code == MultiAPI_ECommand_LoadImage)
            poTexture->m_iImageHandle = 8;
    };
    RecordKit oKit(&oTest.m_oEngine, DLC_Tex_Load_InTexture | DLC_Tex_Load_InImage, 1);
    Menu_CSpriteMap oMap(&oTest.m_oEngine, &oKit);
    oTest.m_oDevice.m_vecRuns.clear();
    oMap.m_fn_vAcquire();
    oMap.m_fn_vAcquire();
    EXPECT_EQ(oTest.m_oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{1, 3, 7, 2}));
    EXPECT_EQ(oTest.m_oDevice.m_vecRuns[1].m_pData, &oKit.m_oRecord);
    EXPECT_TRUE(oMap.m_fn_bIsUsed());
    oTest.m_oDevice.m_vecRuns.clear();
    oMap.m_fn_vRelease();
    EXPECT_TRUE(oTest.m_oDevice.m_vecRuns.empty());
    oMap.m_fn_vRelease();
    EXPECT_EQ(oTest.m_oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{6, 8}));

    // A kit that loads everything at once leaves its maps' textures alone.
    RecordKit oWhole(&oTest.m_oEngine, DLC_Tex_Load_InTexture, 0);
    Menu_CSpriteMap oWholeMap(&oTest.m_oEngine, &oWhole);
    oTest.m_oDevice.m_vecRuns.clear();
    oWholeMap.m_fn_vAcquire();
    oWholeMap.m_fn_vRelease();
    EXPECT_TRUE(oTest.m_oDevice.m_vecRuns.empty());
}

TEST(SpriteMapTest, ReplacedTexturesAndPixelQueries)
{
    MenuTestEngine oTest;
    std::string strLoaded;
    oTest.m_oDevice.m_fnOnRun = [&](MultiAPI_CCommand& _roCommand) {
        if (_roCommand.code == MultiAPI_ECommand_LoadTexture)
        {
            auto* poTexture = static_cast<MultiAPI_CTexture*>(_roCommand.data);
            strLoaded = poTexture->m_fn_szGetName() != nullptr ? poTexture->m_fn_szGetName() : "";
            poTexture->m_iDeviceHandle = 12;
            poTexture->m_iWidth = 64;
            poTexture->m_iHeight = 32;
        }
        if (_roCommand.code == MultiAPI_ECommand_GetImagePixel)
        {
            auto* poQuery = static_cast<MultiAPI_CPixelQuery*>(_roCommand.data);
            poQuery->m_uiColor = static_cast<std::uint32_t>(poQuery->x << 16 | poQuery->y);
        }
    };
    Menu_CSingleMaterial* poSingle = oTest.m_oEngine.m_fn_poCreateSingle("pic.tga", 64, 32, 0.25f, 0.0f, 0.75f, 1.0f, DLC_Tex_Load_InTexture);
    Menu_CSpriteMap* poMap = poSingle->m_fn_poGetSpriteMap();
    EXPECT_EQ(strLoaded, "pic.tga");

    // A new picture: the old texture goes, the new one's handle is the record's.
    oTest.m_oDevice.m_vecRuns.clear();
    poSingle->m_fn_poGetTexture()->m_iDeviceHandle = 5;
    poMap->m_fn_vLoadTexture("other.tga");
    EXPECT_EQ(oTest.m_oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{6, 3}));
    EXPECT_EQ(strLoaded, "other.tga");
    EXPECT_EQ(poSingle->m_fn_poGetTexture()->m_iDeviceHandle, 12);
    EXPECT_STREQ(poSingle->m_fn_poGetTexture()->m_fn_szGetName(), "pic.tga");
    EXPECT_EQ(poMap->m_fn_poGetMaterial()->m_aoStages[0].m_piTextureHandle, &poSingle->m_fn_poGetTexture()->m_iDeviceHandle);

    // Area points: u and v are clamped, and u = 1.5 reads the area's right edge, the last
    // pixel of the texture.
    struct SCase
    {
        float m_fU, m_fV;
        int m_iX, m_iY;
    };
    const SCase aoCases[] = {{0.0f, 0.0f, 16, 0}, {0.5f, 0.5f, 32, 16}, {1.5f, 0.25f, 47, 8}, {-1.0f, 2.0f, 16, 31}};
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(poMap->m_fn_uiGetAreaPixel(0, roCase.m_fU, roCase.m_fV), static_cast<std::uint32_t>(roCase.m_iX << 16 | roCase.m_iY))
            << roCase.m_fU << "," << roCase.m_fV;
}

TEST(SpriteMapTest, BlitsCopyAreasOfTheImageAlongRowsOrDownColumns)
{
    LogCapture oLog;
    MenuTestEngine oTest;
    // A 20 × 10 image, each pixel its x in green and its y in blue, top row first.
    std::vector<std::uint32_t> vecImage(200);
    for (int i = 0; i < 200; ++i)
        vecImage[static_cast<std::size_t>(i)] = 0xFF000000u | static_cast<std::uint32_t>(i % 20) << 8 | static_cast<std::uint32_t>(i / 20);
    RecordKit oKit(&oTest.m_oEngine, DLC_Tex_Load_InImage, 0);
    oKit.m_oRecord.m_iWidth = 20;
    oKit.m_oRecord.m_iHeight = 10;
    oTest.m_oDevice.m_fnOnRun = [&](MultiAPI_CCommand& _roCommand) {
        auto* poTexture = static_cast<MultiAPI_CTexture*>(_roCommand.data);
        if (_roCommand.code == MultiAPI_ECommand_LockImage)
            poTexture->m_pui32LockedPixels = vecImage.data();
        if (_roCommand.code == MultiAPI_ECommand_UnlockImage)
            poTexture->m_pui32LockedPixels = nullptr;
    };
    Menu_CSpriteMap oMap(&oTest.m_oEngine, &oKit);
    // Two areas of 10 × 10 pixels side by side.
    const std::vector<float> vecCorners = {0, 0, 0, 0, 0.0f, 0.0f, 10, 10, 0, 0, 0.5f, 1.0f,
                                           10, 0, 0, 0, 0.5f, 0.0f, 20, 10, 0, 0, 1.0f, 1.0f};
    oMap.m_fn_vBuildFromCorners(vecCorners.data(), 4, 6, 4);
    auto fnGreen = [](std::uint32_t _uiPixel) { return static_cast<int>((_uiPixel >> 8) & 0xFF); };
    auto fnBlue = [](std::uint32_t _uiPixel) { return static_cast<int>(_uiPixel & 0xFF); };

    // Along the rows: area 1 twice, then cut at the buffer's edge.
    std::vector<std::uint32_t> vecBuffer(25 * 12, 0);
    oMap.m_fn_vBlitText(vecBuffer.data(), 25, 12, 0, 1, "\x01\x01\x01", true, 0xFFFFFFFFu);
    EXPECT_EQ(oTest.m_oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{10, 11}));
    EXPECT_NEAR(fnGreen(vecBuffer[1 * 25 + 3]), 13, 1);
    EXPECT_NEAR(fnGreen(vecBuffer[1 * 25 + 13]), 13, 1);
    EXPECT_NEAR(fnBlue(vecBuffer[5 * 25 + 13]), 4, 1);
    EXPECT_NEAR(fnGreen(vecBuffer[1 * 25 + 24]), 14, 1);
    EXPECT_EQ(vecBuffer[0], 0u);
    // Turned a quarter: each row of the area goes down a column.
    std::fill(vecBuffer.begin(), vecBuffer.end(), 0u);
    oMap.m_fn_vBlitArea(vecBuffer.data(), 25, 12, 2, 0, 0, false, 0xFFFFFFFFu);
    EXPECT_NEAR(fnBlue(vecBuffer[7 * 25 + 2 + 3]), 3, 1);
    EXPECT_NEAR(fnGreen(vecBuffer[7 * 25 + 2 + 3]), 7, 1);

    // A single material's map is no kit of images.
    Menu_CSingleMaterial* poSingle = oTest.m_oEngine.m_fn_poCreateSingle("s.tga", 8, 8, 0, 0, 1, 1, DLC_Tex_Load_InTexture);
    poSingle->m_fn_poGetSpriteMap()->m_fn_vBlitArea(vecBuffer.data(), 25, 12, 0, 0, 0, true, 0xFFFFFFFFu);
    EXPECT_TRUE(oLog.m_fn_bContains("The kit must be loaded as images."));
}
