// The game's draw device as the draw interface asks it: vertex formats, the operations it does
// not carry out, the card's capabilities, pixel conversion and 16-bit texels, the displays of
// the video device, and the 3D scene's state kept across the 2D pass.
#include "gui/device/GameDevice.h"

#include "support/LogCapture.h"

#include "devices/gl/null/GpuRecorder.h"
#include "devices/video/null/NullVideoDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test asks the device one question and compares the answer with fixed numbers, reading three
// witnesses: the returned value, the captured log, and the call trace or texture contents of a
// recording GPU. The device starts without a renderer, so the tests that need the card attach the
// recorder themselves and the others run with none. The log accumulates over a whole test, so
// message counts are running totals and the order of calls matters. A small hook class at the end
// notes how far the trace had got when the device called it, which turns call order into
// comparable strings. The device is declared last and therefore destroyed first, while the
// recorder and the log still exist.
class GameDeviceInterfaceTest : public ::testing::Test
{
protected:
    LogCapture m_oLog;
    Plat_CGpuRecorder m_oGpu{64, 48};
    Gui_CGameDevice m_oDevice;
};

} // namespace

TEST_F(GameDeviceInterfaceTest, VertexFormatsAndSizesFollowTheFlexibleFormatCodes)
{
    // The code is a sum of flags: 2 for an untransformed position, 16 for the normal, 64 for the
    // diffuse colour and 256 for each texture coordinate set, so 2 + 16 + 64 + 256 = 338.
    EXPECT_EQ(m_oDevice.m_fn_iGetVertexFormat(false, true, true, false, 1), 338);
    // Checked before the next call because the log keeps everything; this way the message found
    // further down can only come from the transformed request.
    EXPECT_FALSE(m_oLog.m_fn_bContains("can't have transformed vertices with normals!"));
    // Transformed vertices with normals: reported, and the normal left out.
    EXPECT_EQ(m_oDevice.m_fn_iGetVertexFormat(true, true, true, false, 1), 324);
    EXPECT_TRUE(m_oLog.m_fn_bContains("can't have transformed vertices with normals!")) << m_oLog.m_fn_strText();
    // 324 is 4 + 64 + 256: 16 bytes of transformed position, 4 of colour and 8 of texture
    // coordinates make 28. For 338 the position takes 12 and the normal 12 more, giving 36.
    EXPECT_EQ(m_oDevice.m_fn_iGetVertexSize(324), 28);
    EXPECT_EQ(m_oDevice.m_fn_iGetVertexSize(338), 36);
}

TEST_F(GameDeviceInterfaceTest, OperationsNotCarriedOutAreReportedAndTheTenArgumentOneAnswersOne)
{
    // The calls go through the interface type, as a caller that knows nothing of the game's device
    // would make them.
    MultiAPI_CDevice& roDevice = m_oDevice;
    EXPECT_EQ(roDevice.m_fn_iHlsToRgb(0.5f, 0.5f, 0.5f), -1);
    EXPECT_EQ(m_oLog.m_fn_uiCount("not implemented"), 1u) << m_oLog.m_fn_strText();
    int iValue = 0;
    roDevice.m_fn_vSlot7(1);
    roDevice.m_fn_vSlot9(&iValue);
    roDevice.m_fn_vSlot10(&iValue);
    roDevice.m_fn_vSlot12(&iValue);
    roDevice.m_fn_vSlot13(&iValue);
    // The count is cumulative: one report from the colour conversion plus one from each of the
    // five slot calls.
    EXPECT_EQ(m_oLog.m_fn_uiCount("not implemented"), 6u) << m_oLog.m_fn_strText();
    EXPECT_EQ(roDevice.m_fn_iSlot15(0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 1);
    // The slots given this pointer have left the value behind it alone.
    EXPECT_EQ(iValue, 0);
}

TEST_F(GameDeviceInterfaceTest, TheRendererFillsTheCapabilityRecordWithTheCardsBits)
{
    // The same record serves both calls; only the one made after the renderer is attached is
    // checked for values.
    MultiAPI_CDeviceCaps oCaps;
    // Without a renderer there is nothing to ask.
    m_oDevice.m_fn_vGetCaps(&oCaps, 0, 640, 480, 16);
    EXPECT_TRUE(m_oLog.m_fn_bContains("can't get device caps!"));
    m_oDevice.m_fn_vSetRenderer(&m_oGpu);
    m_oDevice.m_fn_vGetCaps(&oCaps);
    EXPECT_EQ(oCaps.m_iAdapter, 0);
    EXPECT_EQ(oCaps.m_i32bfCullCaps, 7);
    EXPECT_EQ(oCaps.m_i32bfDepthCompareCaps, 31);
    EXPECT_EQ(oCaps.m_iConstant1, 3);
    EXPECT_EQ(oCaps.m_iConstant2, 15);
    EXPECT_EQ(oCaps.m_iConstant3, 64);
    EXPECT_EQ(oCaps.m_i32bfTextureFormats & 8192, 0); // never the compressed textures
    // An exact comparison, so a newly reported format bit fails here even if it is not the one
    // excluded above.
    EXPECT_EQ(oCaps.m_i32bfTextureFormats, 1 | 4 | 8 | 16);
    EXPECT_EQ(oCaps.m_iMaxAnisotropy, 2);
    EXPECT_NE(oCaps.m_i32bfTextureCaps & 4194304, 0);
    // What the 3D layer relies on: reflection texture generation, the blends and operations
    // the materials use.
    EXPECT_NE(oCaps.m_i32bfTextureCaps & DLC_TexCap_TexGenReflection, 0);
    // Each number is a single bit tested on its own, so other bits may be present; the streamed
    // value names the one that is absent.
    for (std::int32_t iBlend : {1, 2, 4, 8})
        EXPECT_NE(oCaps.m_i32bfBlendMask & iBlend, 0) << iBlend;
    for (std::int32_t iOp : {16, 128, 256, 8192})
        EXPECT_NE(oCaps.m_i32bfGouraudMask & iOp, 0) << iOp;
    EXPECT_EQ(oCaps.m_iRenderTarget, 1);
}

// A channel at its maximum must stay at its maximum whatever its width: the five red bits of
// 0xF800 are all set and become 0xFF, not 0xF8.
TEST_F(GameDeviceInterfaceTest, PixelsConvertChannelByChannelFullScaleToFullScale)
{
    struct SCase
    {
        std::uint32_t m_uiValue;
        const Gui_SPixelFormat* m_poFrom;
        const Gui_SPixelFormat* m_poTo;
        std::uint32_t m_uiExpected;
    };
    // The last three rows pin down alpha: a single set bit widens to 0xFF, a zero nibble stays 0,
    // and a target without alpha gets zeros there, so 0x12345678 loses its 0x12.
    const SCase aoCases[] = {
        {0xFFFF0000u, &GUI_PIXEL_A8R8G8B8, &GUI_PIXEL_R5G6B5, 0xF800u},
        {0xFF00FF00u, &GUI_PIXEL_A8R8G8B8, &GUI_PIXEL_R5G6B5, 0x07E0u},
        {0xFF0000FFu, &GUI_PIXEL_A8R8G8B8, &GUI_PIXEL_R5G6B5, 0x001Fu},
        // A layout without alpha reads opaque.
        {0xF800u, &GUI_PIXEL_R5G6B5, &GUI_PIXEL_A8R8G8B8, 0xFFFF0000u},
        {0x07E0u, &GUI_PIXEL_R5G6B5, &GUI_PIXEL_A8R8G8B8, 0xFF00FF00u},
        {0x8000u, &GUI_PIXEL_A1R5G5B5, &GUI_PIXEL_A8R8G8B8, 0xFF000000u},
        {0x0F00u, &GUI_PIXEL_A4R4G4B4, &GUI_PIXEL_A8R8G8B8, 0x00FF0000u},
        {0x12345678u, &GUI_PIXEL_A8R8G8B8, &GUI_PIXEL_X8R8G8B8, 0x00345678u},
    };
    for (const SCase& roCase : aoCases)
        EXPECT_EQ(Gui_CGameDevice::m_fn_uiConvertPixel(roCase.m_uiValue, *roCase.m_poFrom, *roCase.m_poTo), roCase.m_uiExpected)
            << std::hex << roCase.m_uiValue;
}

TEST_F(GameDeviceInterfaceTest, SixteenBitTexelsReadAsArgbAndReachTheCardConverted)
{
    m_oDevice.m_fn_vSetRenderer(&m_oGpu);
    const std::uint16_t auwTexels[] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    MultiAPI_CTexture oTexture;
    // The handle is put into a texture record by hand because the pixel query finds its texture
    // through a record, not through a bare handle.
    oTexture.m_iDeviceHandle = m_oDevice.m_fn_iCreateTexture(2, 2, GUI_PIXEL_R5G6B5, auwTexels);
    ASSERT_GE(oTexture.m_iDeviceHandle, 0);
    const std::uint32_t auiExpected[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    for (int i = 0; i < 4; ++i)
    {
        MultiAPI_CPixelQuery oQuery;
        oQuery.m_poTexture = &oTexture;
        // Texels are numbered row by row, so index 2 is x 0, y 1.
        oQuery.x = i % 2;
        oQuery.y = i / 2;
        m_oDevice.m_fn_iCommand(MultiAPI_ECommand_GetTexturePixel, &oQuery, nullptr);
        EXPECT_EQ(oQuery.m_uiColor, auiExpected[i]) << i;
    }
    // The device's handle and the card's handle are different numbers; the card's is needed to
    // read back what was uploaded.
    const Plat_HGpuTexture hGpu = m_oDevice.m_fn_hGetGpuTexture(oTexture.m_iDeviceHandle);
    ASSERT_NE(hGpu, 0u);
    std::vector<std::uint32_t> vecCard(4);
    ASSERT_TRUE(m_oGpu.m_fn_bReadTexture(hGpu, 0, 0, vecCard.data()));
    EXPECT_EQ(vecCard, std::vector<std::uint32_t>(std::begin(auiExpected), std::end(auiExpected)));
    // Texels written in place reach the card when the device is told.
    m_oDevice.m_fn_poGetTexture(oTexture.m_iDeviceHandle)->m_vecPixels16[0] = 0x0000;
    // The write above changes only the device's own copy, so without this call the card would keep
    // the old red texel.
    m_oDevice.m_fn_vTextureChanged(oTexture.m_iDeviceHandle);
    ASSERT_TRUE(m_oGpu.m_fn_bReadTexture(hGpu, 0, 0, vecCard.data()));
    EXPECT_EQ(vecCard[0], 0xFF000000u);
    // No texels, or texels of three bytes: no texture.
    EXPECT_EQ(m_oDevice.m_fn_iCreateTexture(2, 2, GUI_PIXEL_R5G6B5, nullptr), -1);
    // The array holds 8 bytes while four texels of three bytes would need 12, so this case depends
    // on the format being refused before any texel is read.
    EXPECT_EQ(m_oDevice.m_fn_iCreateTexture(2, 2, Gui_SPixelFormat{{0, 0xFF0000, 0xFF00, 0xFF}, 3}, auwTexels), -1);
}

TEST_F(GameDeviceInterfaceTest, TheAdaptersAreTheVideoDevicesDisplaysWithTheirModes)
{
    // No video device: no adapter.
    EXPECT_EQ(m_oDevice.m_fn_iGetAdapterCount(), 0);
    EXPECT_STREQ(m_oDevice.m_fn_szGetAdapterDescription(0, nullptr), "");
    // Constructing the video device is enough for the draw device to find its displays; nothing is
    // passed between them.
    Plat_CNullVideoDevice oVideo;
    // The headless display: one of 1024 x 768.
    ASSERT_EQ(m_oDevice.m_fn_iGetAdapterCount(), 1);
    ASSERT_EQ(m_oDevice.m_fn_iGetModeCount(0), 1);
    std::vector<std::int32_t> aiModes;
    m_oDevice.m_fn_vEnumModes(0, aiModes);
    // Modes come back flattened, three numbers each: width, height and bits per pixel.
    EXPECT_EQ(aiModes, (std::vector<std::int32_t>{1024, 768, 32}));

    oVideo.m_fn_vSetDisplays({Plat_SDisplay{"First", {{800, 600, 32}, {800, 600, 16}}}, Plat_SDisplay{"Second", {{1920, 1080, 32}}}});
    EXPECT_EQ(m_oDevice.m_fn_iGetAdapterCount(), 2);
    std::string strName;
    // The description is both returned and copied into the string when one is given; the earlier
    // call shows that a null pointer is accepted.
    EXPECT_STREQ(m_oDevice.m_fn_szGetAdapterDescription(1, &strName), "Second");
    EXPECT_EQ(strName, "Second");
    EXPECT_EQ(m_oDevice.m_fn_iGetModeCount(0), 2);
    // With two displays the valid indices are 0 and 1, so 2 is the first one out of range and
    // answers no modes.
    EXPECT_EQ(m_oDevice.m_fn_iGetModeCount(2), 0);
    // The seed value shows that modes are appended and the list is not cleared: 1 + 2 * 3 = 7
    // entries.
    aiModes.assign({7});
    m_oDevice.m_fn_vEnumModes(0, aiModes);
    EXPECT_EQ(aiModes, (std::vector<std::int32_t>{7, 800, 600, 32, 800, 600, 16}));
    // An invalid adapter appends nothing, so the size stays at 7.
    m_oDevice.m_fn_vEnumModes(-1, aiModes);
    EXPECT_EQ(aiModes.size(), 7u);
}

namespace {

// Records when the device calls its hook relative to the card's calls. It only refers to the
// recorder, which must outlive it.
class C3DStateRecorder : public Gui_I3DStateHook
{
public:
    explicit C3DStateRecorder(Plat_CGpuRecorder& _roGpu) : m_roGpu(_roGpu) {}
    void m_fn_vSave3DState() override { m_vecSteps.push_back("save at " + std::to_string(m_roGpu.m_fn_raszGetTrace().size())); }
    // Takes the last line of the trace, so at least one card call must have been traced before the
    // restore; the pass's own calls provide it.
    void m_fn_vRestore3DState() override { m_vecSteps.push_back("restore after " + m_roGpu.m_fn_raszGetTrace().back()); }
    Plat_CGpuRecorder& m_roGpu;
    std::vector<std::string> m_vecSteps;
};

} // namespace

TEST_F(GameDeviceInterfaceTest, TheTwoDimensionalPassSavesTheSceneStateFirstAndGivesItBackAfterTheDepthClear)
{
    m_oDevice.m_fn_vSetRenderer(&m_oGpu);
    C3DStateRecorder oHook(m_oGpu);
    m_oDevice.m_fn_vSet3DStateHook(&oHook);
    // Emptied so that a save at trace length 0 means that the pass had not yet touched the card.
    m_oGpu.m_fn_vClearTrace();
    m_oDevice.m_fn_vBegin2D();
    m_oDevice.m_fn_vEnd2D();
    ASSERT_EQ(oHook.m_vecSteps.size(), 2u);
    EXPECT_EQ(oHook.m_vecSteps[0], "save at 0");
    EXPECT_NE(oHook.m_vecSteps[1].find("clear"), std::string::npos) << oHook.m_vecSteps[1];
    // The hook is a local while the device belongs to the fixture and is destroyed later, so it is
    // detached before it goes out of scope.
    m_oDevice.m_fn_vSet3DStateHook(nullptr);
}
