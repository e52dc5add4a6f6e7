// The game's draw device over the GPU recorder: texture loading and its fallbacks, texel
// reads, releases, materials with their caches and reports, draws and their checks, and the
// screenshot.
#include "gui/device/GameDevice.h"

#include "core/file/File.h"
#include "core/file/InstallationFiles.h"
#include "picture/PictureTestSupport.h"
#include "support/LogCapture.h"

#include "devices/gl/null/GpuRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Drives the device through its numbered commands, as the game's command lists do, and checks what
// reaches a recording GPU. Picture files are written to the working directory, named in texture
// records and loaded by command; the device writes its handle and the size back into the record,
// and later commands find the texture through it. The trace is usually taken and emptied in one
// step, so each expectation covers just the calls since the previous one, and an extra or
// reordered card call fails the test. Log checks look at the whole test's output instead. Tests
// about a late renderer or a small card build their own device and recorder.
class GameDeviceTest : public ::testing::Test
{
protected:
    GameDeviceTest() { m_oDevice.m_fn_vSetRenderer(&m_oGpu); }

    // A texture record naming one file.
    struct STextureRecord
    {
        // The record holds pointers into itself: the name table points at the string's characters
        // and the texture at the table. A copy would still point into the original, so a record
        // has to stay where it was built.
        explicit STextureRecord(const char* _szName) : m_strName(_szName)
        {
            m_apszNames[0] = m_strName.c_str();
            m_oTexture.m_iNumFiles = 1;
            m_oTexture.m_ppszFileNames = m_apszNames;
        }
        std::string m_strName;
        const char* m_apszNames[1] = {};
        MultiAPI_CTexture m_oTexture;
    };

    void m_fn_vLoad(STextureRecord& _roRecord) { m_oDevice.m_fn_iCommand(MultiAPI_ECommand_LoadTexture, &_roRecord.m_oTexture, nullptr); }
    // Reading also empties the trace, so calling this twice in a row gives an empty second result.
    std::vector<std::string> m_fn_vecTrace()
    {
        std::vector<std::string> vecTrace = m_oGpu.m_fn_raszGetTrace();
        m_oGpu.m_fn_vClearTrace();
        return vecTrace;
    }

    // Members are destroyed in reverse order, so the device goes first, while the recorder it
    // draws on is still alive.
    LogCapture m_oLog;
    Plat_CGpuRecorder m_oGpu{64, 48};
    Gui_CGameDevice m_oDevice;
};

// Four distinct values make a flipped or swapped row visible: stored top row first, the texture
// begins with 0xFF000003.
const std::array<std::uint32_t, 4> TWO_BY_TWO = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004}; // bottom row first

} // namespace

TEST_F(GameDeviceTest, TexturesComeFromTheDdsTwinThenTheTga)
{
    // The two twins hold different colours, so the first texel tells which file was used. The
    // ".dds" bytes 33 22 11 FF read as the little-endian value 0xFF112233.
    fnWritePicFile("x.tga", fnTga32(1, 1, {0xFF0000FF}));
    fnWritePicFile("x.dds", fnDdsBytes(1, 1, PIC_TEST_DDPF_RGB | PIC_TEST_DDPF_ALPHAPIXELS, nullptr, 32,
                                       PIC_TEST_ARGB_MASKS, {0x33, 0x22, 0x11, 0xFF}));
    fnWritePicFile("only.tga", fnTga32(2, 2, {TWO_BY_TWO.begin(), TWO_BY_TWO.end()}));
    fnWritePicFile("abcd.tga", fnTga32(1, 1, {0xFF00FF00}));
    // A ".dds" of a format that is not read: reported, and its ".tga" twin used.
    fnWritePicFile("odd.dds", fnDdsBytes(1, 1, PIC_TEST_DDPF_RGB, nullptr, 16, PIC_TEST_ARGB_MASKS, {0, 0, 0, 0}));
    fnWritePicFile("odd.tga", fnTga32(1, 1, {0xFFFFFFFF}));
    // Three bytes are fewer than the 18 of a TGA header, so the file exists but cannot be read as
    // a picture.
    fnWritePicFile("bad.tga", TPicBytes{1, 2, 3});
    struct SCase
    {
        const char* m_szName;
        int m_iWidth;
        int m_iHeight;
        std::uint32_t m_uiFirstTexel; // top left
    };
    const SCase aoCases[] = {
        {"x.tga", 1, 1, 0xFF112233},   // the ".dds" twin
        {"only.tga", 2, 2, 0xFF000003}, // top row first in the texture
        {"only.bmp", 2, 2, 0xFF000003}, // any extension goes
        {"abcd", 1, 1, 0xFF00FF00},    // under five characters: the name as it is
        {"odd.tga", 1, 1, 0xFFFFFFFF},
    };
    // Ids are handed out from 0 in load order. The records go out of scope without a release, so
    // the device keeps each texture and the numbering runs on into the failing loads below.
    std::int32_t iExpectedId = 0;
    for (const SCase& roCase : aoCases)
    {
        STextureRecord oRecord(roCase.m_szName);
        m_fn_vLoad(oRecord);
        EXPECT_EQ(oRecord.m_oTexture.m_iDeviceHandle, iExpectedId++) << roCase.m_szName;
        EXPECT_EQ(oRecord.m_oTexture.m_iWidth, roCase.m_iWidth) << roCase.m_szName;
        EXPECT_EQ(oRecord.m_oTexture.m_iWidth2, roCase.m_iWidth) << roCase.m_szName;
        EXPECT_EQ(oRecord.m_oTexture.m_iHeight2, roCase.m_iHeight) << roCase.m_szName;
        EXPECT_EQ(oRecord.m_oTexture.m_iImageHandle, -1);
        // Reads the card's copy, reached through the device's handle, so that the upload is
        // checked as well as the decoding.
        const std::uint32_t* puiPixels = m_oGpu.m_fn_puiGetTexturePixels(m_oDevice.m_fn_hGetGpuTexture(oRecord.m_oTexture.m_iDeviceHandle));
        ASSERT_NE(puiPixels, nullptr) << roCase.m_szName;
        EXPECT_EQ(puiPixels[0], roCase.m_uiFirstTexel) << roCase.m_szName;
    }
    EXPECT_TRUE(m_oLog.m_fn_bContains("DDS 'odd.dds'"));
    // Falling back from one twin to the other is not reported as a missing picture.
    EXPECT_FALSE(m_oLog.m_fn_bContains("not found"));

    // Missing, damaged and nameless pictures give the empty texture (no card texture); the
    // files are noted as the installation's that did not load.
    File_fnSetRootDir(std::filesystem::current_path().string().c_str());
    // The list of unloaded files outlives a single test, so it is emptied before use and again at
    // the end.
    File_fnForgetUnloadedInstallationFiles();
    // A failed load still uses up an id: these three get 5, 6 and 7, each with width 0.
    for (const char* szName : {"missing.tga", "bad.tga", ""})
    {
        STextureRecord oRecord(szName);
        m_fn_vLoad(oRecord);
        EXPECT_EQ(oRecord.m_oTexture.m_iDeviceHandle, iExpectedId++) << szName;
        EXPECT_EQ(oRecord.m_oTexture.m_iWidth, 0) << szName;
        EXPECT_EQ(m_oDevice.m_fn_hGetGpuTexture(oRecord.m_oTexture.m_iDeviceHandle), 0u) << szName;
        EXPECT_TRUE(m_oLog.m_fn_bContains(std::string("texture '") + szName + "' not found")) << szName;
    }
    // The damaged one is named as damaged, as the 3D view's reader names it.
    EXPECT_TRUE(m_oLog.m_fn_bContains("Texture : the picture 'bad.tga' cannot be read")) << m_oLog.m_fn_strText();
    // The two failures stay apart in the log: a file that is absent must not be reported as one
    // that cannot be read.
    EXPECT_FALSE(m_oLog.m_fn_bContains("the picture 'missing.tga'"));
    std::vector<std::string> astrNoted;
    for (const File_SUnloadedFile& roFile : File_fnGetUnloadedInstallationFiles())
        astrNoted.push_back(roFile.m_strPath + " (" + roFile.m_strKind + ")");
    // Only the two loads that named a file are noted; the empty name leaves no entry.
    EXPECT_EQ(astrNoted, (std::vector<std::string>{"missing.tga (picture)", "bad.tga (picture)"}));
    File_fnForgetUnloadedInstallationFiles();
}

TEST_F(GameDeviceTest, LoadingAgainKeepsTheIdAndReplacesTheTexture)
{
    fnWritePicFile("a.tga", fnTga32(2, 2, {TWO_BY_TWO.begin(), TWO_BY_TWO.end()}));
    fnWritePicFile("b.tga", fnTga32(1, 1, {0xFFABCDEF}));
    STextureRecord oRecord("a.tga");
    m_fn_vLoad(oRecord);
    // The device's id and the card's number are separate: here the id is 0 while the trace shows
    // texture 1.
    const std::int32_t iId = oRecord.m_oTexture.m_iDeviceHandle;
    EXPECT_EQ(m_fn_vecTrace(), (std::vector<std::string>{"texture 1 2x2"}));
    oRecord.m_strName = "b.tga";
    // Assigning the string may move its characters, so the pointer in the name table has to be
    // fetched again.
    oRecord.m_apszNames[0] = oRecord.m_strName.c_str();
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_LoadTextureTemp, &oRecord.m_oTexture, nullptr);
    EXPECT_EQ(oRecord.m_oTexture.m_iDeviceHandle, iId);
    EXPECT_EQ(oRecord.m_oTexture.m_iWidth, 1);
    // The card's texture is replaced under its own number even though the size changes from 2x2 to
    // 1x1, so handles held elsewhere remain usable.
    EXPECT_EQ(m_fn_vecTrace(), (std::vector<std::string>{"replace 1 1x1"}));
    EXPECT_EQ(m_oDevice.m_fn_iGetNumTextures(), 1);

    // Released: gone from the table and from the card; the record is reset.
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_ReleaseTexture, &oRecord.m_oTexture, nullptr);
    EXPECT_EQ(oRecord.m_oTexture.m_iDeviceHandle, -1);
    EXPECT_EQ(oRecord.m_oTexture.m_bLoaded, 0);
    EXPECT_EQ(m_oDevice.m_fn_iGetNumTextures(), 0);
    EXPECT_EQ(m_fn_vecTrace(), (std::vector<std::string>{"release 1"}));
    // Released again with id -1: only the record is reset.
    oRecord.m_oTexture.m_bLoaded = 1;
    // The first release set the handle to -1, so there is nothing left to free on the card, yet
    // the loaded flag is still cleared.
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_ReleaseTexture, &oRecord.m_oTexture, nullptr);
    EXPECT_EQ(oRecord.m_oTexture.m_bLoaded, 0);
    EXPECT_TRUE(m_fn_vecTrace().empty());
    // A new load takes the next id: ids only grow.
    m_fn_vLoad(oRecord);
    // The freed id is not given out again, so a stale copy of it cannot come to mean the new
    // texture.
    EXPECT_EQ(oRecord.m_oTexture.m_iDeviceHandle, iId + 1);
}

TEST_F(GameDeviceTest, TexelReadsComeFromTheKeptPixels)
{
    fnWritePicFile("a.tga", fnTga32(2, 2, {TWO_BY_TWO.begin(), TWO_BY_TWO.end()}));
    STextureRecord oRecord("a.tga");
    m_fn_vLoad(oRecord);
    struct SCase
    {
        std::int32_t m_iCode;
        int x, y;
        std::uint32_t m_uiColor;
    };
    // Rows count from the top: 0,1 is the first texel of the bottom row, 0xFF000001. With a width
    // of 2, x = 2 is the first column outside.
    const SCase aoCases[] = {
        {MultiAPI_ECommand_GetTexturePixel, 0, 0, 0xFF000003},
        {MultiAPI_ECommand_GetTexturePixel, 1, 0, 0xFF000004},
        {MultiAPI_ECommand_GetImagePixel, 0, 1, 0xFF000001},
        {MultiAPI_ECommand_GetImagePixel, 2, 0, 0xDEAD}, // outside: unchanged, reported
    };
    for (const SCase& roCase : aoCases)
    {
        // The colour is filled in beforehand, so a query that writes nothing can be told from one
        // that answers.
        MultiAPI_CPixelQuery oQuery{&oRecord.m_oTexture, roCase.x, roCase.y, 0xDEAD};
        m_oDevice.m_fn_iCommand(roCase.m_iCode, &oQuery, nullptr);
        EXPECT_EQ(oQuery.m_uiColor, roCase.m_uiColor) << roCase.x << "," << roCase.y;
    }
    EXPECT_TRUE(m_oLog.m_fn_bContains("Pixel query outside the texture"));
}

TEST_F(GameDeviceTest, VertexFormatsAndSizes)
{
    EXPECT_EQ(m_oDevice.m_fn_iGetVertexFormat(true, false, true, false, 1), 324);
    EXPECT_EQ(m_oDevice.m_fn_iGetVertexFormat(false, false, true, false, 1), 322);
    // Each coordinate set counts 256, so two give 512; the other flags are the position, the
    // normal and the two colours.
    EXPECT_EQ(m_oDevice.m_fn_iGetVertexFormat(false, true, true, true, 2), 2 + 16 + 64 + 128 + 512);
    // With the normal dropped and nothing else asked for, only the transformed position's 4 is
    // left.
    EXPECT_EQ(m_oDevice.m_fn_iGetVertexFormat(true, true, false, false, 0), 4);
    EXPECT_TRUE(m_oLog.m_fn_bContains("can't have transformed vertices with normals!"));
    EXPECT_EQ(m_oDevice.m_fn_iGetVertexSize(324), 28);
    EXPECT_EQ(m_oDevice.m_fn_iGetVertexSize(322), 24);
    // Position and normal take 12 bytes each, the two colours 4 each, and two coordinate sets 8
    // each: 48 in all.
    EXPECT_EQ(m_oDevice.m_fn_iGetVertexSize(2 + 16 + 64 + 128 + 512), 12 + 12 + 4 + 4 + 16);
    MultiAPI_CVertexFormat oFormat;
    oFormat.m_iRequestedFormat = 322;
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_CreateVertexFormat, &oFormat, nullptr);
    // The handle is the format code itself, and a release sets it back to 0.
    EXPECT_EQ(oFormat.m_iDeviceHandle, 322);
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_ReleaseVertexFormat, &oFormat, nullptr);
    EXPECT_EQ(oFormat.m_iDeviceHandle, 0);
    // A record asking for nothing is a menu's, of pre-transformed vertices.
    oFormat.m_iRequestedFormat = 0;
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_CreateVertexFormat, &oFormat, nullptr);
    EXPECT_EQ(oFormat.m_iDeviceHandle, 324);
}

TEST_F(GameDeviceTest, MaterialsSetOnlyWhatChangesAndReportUnknownStates)
{
    fnWritePicFile("a.tga", fnTga32(1, 1, {0xFFFFFFFF}));
    STextureRecord oRecord("a.tga");
    m_fn_vLoad(oRecord);
    m_oDevice.m_fn_vBegin2D();
    EXPECT_EQ(m_oDevice.m_fn_iGetCachedDepthMode(), 1);
    EXPECT_EQ(m_oDevice.m_fn_iGetCachedDepthFunction(), 2);
    // The first line is the load made before the pass began, since the trace had not been emptied
    // in between.
    EXPECT_EQ(m_fn_vecTrace(), (std::vector<std::string>{"texture 1 1x1", "viewport 0 0 64x48",
                                                          "depth test 1 write 1 compare 2", "use texture 0"}));

    MultiAPI_CMaterial oMaterial;
    oMaterial.m_iBlend = 8;
    oMaterial.m_oDepth = {3, 1, 2}; // the cached state: no depth call
    oMaterial.m_iCull = 4;
    oMaterial.m_aoStages[0].m_piTextureHandle = &oRecord.m_oTexture.m_iDeviceHandle;
    // Alpha select takes its argument from bit 0 of the colour word.
    oMaterial.m_aoStages[0].m_iColorOp = 129;
    oMaterial.m_aoStages[0].m_iAlphaOp = 16;
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_SetMaterial, &oMaterial, nullptr);
    // Depth mode 1 and compare 2 are what the pass start already cached, so no depth line appears
    // between blend and cull.
    EXPECT_EQ(m_fn_vecTrace(), (std::vector<std::string>{"blend 8", "cull 4", "use texture 1",
                                                          "stage colour modulate alpha select-texture"}));

    // Unknown blend: alpha blending, reported. Unknown colour operation: reported, the stage
    // keeps its colour operation. Depth mode 2 with an invalid compare flag: only the mode.
    oMaterial.m_iBlend = 3;
    oMaterial.m_oDepth = {1, 2, 16};
    oMaterial.m_aoStages[0].m_piTextureHandle = nullptr;
    // Bit 0 of 4096 is clear, so the alpha select now takes the diffuse colour, although the alpha
    // code 17 has its own bit 0 set.
    oMaterial.m_aoStages[0].m_iColorOp = 4096;
    oMaterial.m_aoStages[0].m_iAlphaOp = 17; // select, by bit 0 of the colour word: diffuse
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_SetMaterial, &oMaterial, nullptr);
    // The depth line carries the new mode as write 0 and keeps compare 2, since 16 was not
    // accepted. Cull 4 is sent again although it did not change: the cache checked here is the
    // depth one. A null texture handle unbinds the texture.
    EXPECT_EQ(m_fn_vecTrace(), (std::vector<std::string>{"blend 8", "depth test 1 write 0 compare 2", "cull 4",
                                                          "use texture 0", "stage colour modulate alpha select-diffuse"}));
    EXPECT_TRUE(m_oLog.m_fn_bContains("Blend mode inconuu"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("Graphic : Unknown colour operation stage state !"));
    EXPECT_EQ(m_oDevice.m_fn_iGetCachedDepthMode(), 2);

    // 8192 leaves both operations; an unknown alpha operation is reported.
    oMaterial.m_aoStages[0].m_iColorOp = 8192;
    oMaterial.m_aoStages[0].m_iAlphaOp = 512;
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_SetMaterial, &oMaterial, nullptr);
    // Neither code changes the stage, so it repeats the previous material's operations.
    EXPECT_EQ(m_fn_vecTrace().back(), "stage colour modulate alpha select-diffuse");
    EXPECT_TRUE(m_oLog.m_fn_bContains("Graphic : Unknown alpha operation stage state !"));

    // Blend and cull alone; a cull code not listed does nothing.
    const std::int32_t aiValues[] = {2, 1, 7};
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_SetBlendMode, const_cast<std::int32_t*>(&aiValues[0]), nullptr);
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_SetCullMode, const_cast<std::int32_t*>(&aiValues[1]), nullptr);
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_SetCullMode, const_cast<std::int32_t*>(&aiValues[2]), nullptr);
    EXPECT_EQ(m_fn_vecTrace(), (std::vector<std::string>{"blend 2", "cull 1"}));

    // The next pass starts from the caches' values again.
    m_oDevice.m_fn_vEnd2D();
    m_oDevice.m_fn_vBegin2D();
    // The last materials left depth mode 2 in the cache, so reading 1 here shows that a pass does
    // not inherit it.
    EXPECT_EQ(m_oDevice.m_fn_iGetCachedDepthMode(), 1);
    EXPECT_EQ(m_oDevice.m_fn_iGetCachedDepthFunction(), 2);
}

namespace {
// Two quads side by side, 28-byte pre-transformed vertices.
struct STwoQuads
{
    // Builds a complete list of four triangles over arrays held in the same object. The list keeps
    // pointers to them, so the object must not be copied and must outlive the draw.
    STwoQuads()
    {
        // Bit 0 of k picks the side in x and bit 1 the side in y. For q = 1, k = 3 this gives x =
        // -0.5 + 16 * 2 = 31.5 and y = 15.5, with texture coordinates 1, 1.
        for (int q = 0; q < 2; ++q)
            for (int k = 0; k < 4; ++k)
                m_aoVertices[4 * q + k] = {-0.5f + 16.0f * static_cast<float>(q + (k & 1)), -0.5f + 16.0f * static_cast<float>(k >> 1),
                                           0.0f, 1.0f, 0xFFFFFFFF, static_cast<float>(k & 1), static_cast<float>(k >> 1)};
        // Two triangles sharing the edge between corners 1 and 2. The second quad adds 4 to each
        // index: 4, 6, 5, 6, 7, 5.
        const std::uint16_t aui16Quad[6] = {0, 2, 1, 2, 3, 1};
        for (int q = 0; q < 2; ++q)
            for (int k = 0; k < 6; ++k)
                m_aui16Indices[6 * q + k] = static_cast<std::uint16_t>(aui16Quad[k] + 4 * q);
        m_oFormat.m_iRequestedFormat = MULTIAPI_FVF_2D;
        m_oList.SetPrimitiveCount(4);
        m_oList.m_poVertexFormat = &m_oFormat;
        m_oList.m_pVertices = m_aoVertices;
        m_oList.m_iVertexCount = 8;
        m_oList.m_iStride = 28;
        m_oList.m_pui16Indices = m_aui16Indices;
        // Four triangles need 4 * 3 = 12 indices, so the list exactly fills its array and any
        // later start runs over the end.
        m_oList.m_iIndexCapacity = 12;
    }
    MultiAPI_CVertex2D m_aoVertices[8];
    std::uint16_t m_aui16Indices[12];
    MultiAPI_CVertexFormat m_oFormat;
    MultiAPI_CPrimitiveList m_oList;
};
} // namespace

TEST_F(GameDeviceTest, DrawsCheckTheirListsFirst)
{
    STwoQuads oQuads;
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_DrawPrimitiveList, &oQuads.m_oList, nullptr);
    EXPECT_EQ(m_fn_vecTrace(), (std::vector<std::string>{"draw 4 triangles from index 0"}));

    // A stride that is not the format's, either way: skipped, one report for all.
    oQuads.m_oList.m_iStride = 24;
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_DrawPrimitiveList, &oQuads.m_oList, nullptr);
    oQuads.m_oList.m_iStride = 28;
    // The reverse case: 322 describes 24-byte vertices while the stride is back at 28. Both
    // mismatches together leave a single report.
    oQuads.m_oFormat.m_iRequestedFormat = 322;
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_DrawPrimitiveList, &oQuads.m_oList, nullptr);
    EXPECT_EQ(m_oLog.m_fn_uiCount("whose stride is not its vertex format's"), 1u);
    EXPECT_TRUE(m_fn_vecTrace().empty());
    // The format is put back so that the next checks fail for their own reason and not for the
    // stride.
    oQuads.m_oFormat.m_iRequestedFormat = MULTIAPI_FVF_2D;

    // Counts past the arrays: skipped with a report; an index past the vertices: refused.
    oQuads.m_oList.m_iFirstIndex = 6;
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_DrawPrimitiveList, &oQuads.m_oList, nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("do not fit its arrays"));
    oQuads.m_oList.m_iFirstIndex = 0;
    // The indices reach 7 while just 4 vertices are now declared.
    oQuads.m_oList.m_iVertexCount = 4;
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_DrawPrimitiveList, &oQuads.m_oList, nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("error"));
    // The trace was empty before these two draws, so the one line shows that the overlong draw
    // never reached the card, while the bad index got there and was refused.
    EXPECT_EQ(m_fn_vecTrace(), (std::vector<std::string>{"draw refused 4 triangles from index 0"}));
}

TEST_F(GameDeviceTest, SaveScreenWritesTheReadBackAsTestTga)
{
    // Gives the frame a known colour, which the screenshot is then compared with through a second
    // read-back.
    m_oGpu.m_fn_vClear(true, 0xFF204060, true, 1.0f);
    MultiAPI_CCommand oSave;
    oSave.code = MultiAPI_ECommand_SaveScreen;
    m_oDevice.m_fn_vExecute(&oSave);
    std::vector<std::uint32_t> vecBack(64 * 48);
    ASSERT_TRUE(m_oGpu.m_fn_bReadBack(vecBack.data()));
    const TPicBytes vecFile = fnReadPicFile("test.tga");
    // An 18-byte header followed by four bytes per pixel, uncompressed: 18 + 64 * 48 * 4.
    ASSERT_EQ(vecFile.size(), 18u + 64u * 48u * 4u);
    // The TGA header keeps the width at byte 12 and the height at byte 14, two bytes each.
    EXPECT_EQ(Plat_fnReadU16(&vecFile[12]), 64);
    EXPECT_EQ(Plat_fnReadU16(&vecFile[14]), 48);
    // File and read-back are compared index by index, so both must run through the rows in the
    // same order.
    for (std::size_t i = 0; i < vecBack.size(); ++i)
        ASSERT_EQ(Plat_fnReadU32(&vecFile[18 + 4 * i]), vecBack[i]) << i;
}

TEST_F(GameDeviceTest, TexturesLoadedBeforeTheRendererReachItAndCodesNotActedOnAreSkipped)
{
    // A device of its own is needed because the fixture's already has a renderer.
    Gui_CGameDevice oDevice;
    fnWritePicFile("a.tga", fnTga32(1, 1, {0xFFFFFFFF}));
    STextureRecord oRecord("a.tga");
    oDevice.m_fn_iCommand(MultiAPI_ECommand_LoadTexture, &oRecord.m_oTexture, nullptr);
    Plat_CGpuRecorder oGpu(8, 8);
    // Attaching the renderer uploads what was loaded earlier, so the device must have kept the
    // pixels until now.
    oDevice.m_fn_vSetRenderer(&oGpu);
    EXPECT_EQ(oGpu.m_fn_raszGetTrace(), (std::vector<std::string>{"texture 1 1x1"}));
    // These codes arrive with null parameters and must send nothing to the card; the trace stays
    // at the single upload.
    for (std::int32_t iCode : {1, 2, 7, 12, 19, 20, 21, 27, 36, 47, 50, 62, 69, 89})
        oDevice.m_fn_iCommand(iCode, nullptr, nullptr);
    EXPECT_EQ(oGpu.m_fn_raszGetTrace().size(), 1u);
    // The recorder was declared after the device and is destroyed before it, so it is detached
    // first.
    oDevice.m_fn_vSetRenderer(nullptr);
}

TEST(GameDeviceLimitTest, APictureLargerThanTheCardTakesGivesTheEmptyTexture)
{
    LogCapture oLog;
    // The third argument limits the texture size to 2, which the 4x1 picture exceeds in width
    // alone.
    Plat_CGpuRecorder oGpu(8, 8, 2);
    Gui_CGameDevice oDevice;
    oDevice.m_fn_vSetRenderer(&oGpu);
    fnWritePicFile("big.tga", fnTga32(4, 1, {1, 2, 3, 4}));
    const char* apszNames[1] = {"big.tga"};
    MultiAPI_CTexture oTexture;
    oTexture.m_iNumFiles = 1;
    oTexture.m_ppszFileNames = apszNames;
    oDevice.m_fn_iCommand(MultiAPI_ECommand_LoadTexture, &oTexture, nullptr);
    EXPECT_EQ(oTexture.m_iWidth, 0);
    // The refused picture still takes the first id, 0, as other failed loads do, but no texture is
    // made on the card.
    EXPECT_EQ(oTexture.m_iDeviceHandle, 0);
    EXPECT_EQ(oGpu.m_fn_iGetNumTextures(), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("texture 'big.tga' of 4x1 is larger than the card takes"));
    oDevice.m_fn_vSetRenderer(nullptr);
}
