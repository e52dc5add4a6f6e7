// A menu frame as the game draws it, on the GPU recorder: the 2D pass begins, the menu engine's
// header list runs, then a sprite-like chain (material, fill mode, cull, a callback that writes
// two quads into the engine's shared list and draws them), and the pass ends. The calls the
// card is asked for are held against a golden trace.
#include "gui/device/GameDevice.h"
#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuKit.h"

#include "picture/PictureTestSupport.h"
#include "support/LogCapture.h"

#include "devices/gl/null/GpuRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Writes two quads into the engine's shared 2D list and sends the draw, as 2D sprites do.
class TwoQuadSprite : public MultiAPI_CCallback
{
public:
    explicit TwoQuadSprite(Menu_CEngine* _poEngine) : m_poEngine(_poEngine) {}
    void m_fn_vCallback() override
    {
        Menu_C2DBuffer& roBuffer = *m_poEngine->m_fn_poGet2DBuffer();
        m_poEngine->m_fn_vGrow2DBuffer(2);
        auto* poVertices = static_cast<MultiAPI_CVertex2D*>(roBuffer.m_oList.m_pVertices);
        for (int q = 0; q < 2; ++q)
            for (int k = 0; k < 4; ++k)
                poVertices[4 * q + k] = {-0.5f + 16.0f * static_cast<float>(q + (k & 1)), -0.5f + 16.0f * static_cast<float>(k >> 1),
                                         0.0f, 1.0f, 0xFFFFFFFF, static_cast<float>(k & 1), static_cast<float>(k >> 1)};
        roBuffer.m_oList.m_poVertexFormat = &m_oFormat;
        roBuffer.m_oList.m_iVertexCount = 8;
        roBuffer.m_oList.m_iFirstIndex = 0;
        roBuffer.m_oList.SetPrimitiveCount(4);
        m_poEngine->m_fn_poGetDevice()->m_fn_iCommand(MultiAPI_ECommand_DrawPrimitiveList, &roBuffer.m_oList, nullptr);
    }

    MultiAPI_CVertexFormat m_oFormat;

private:
    Menu_CEngine* m_poEngine;
};

} // namespace

TEST(MenuFrameTraceTest, AMenuFrameAsksTheCardForTheGoldenCalls)
{
    LogCapture oLog;
    Plat_CGpuRecorder oGpu(64, 48);
    Gui_CGameDevice oDevice;
    oDevice.m_fn_vSetRenderer(&oGpu);
    Menu_CEngine oEngine;
    Menu_CViewport oViewport;
    oViewport.m_iWidth = 64;
    oViewport.m_iHeight = 48;
    oEngine.m_fn_vInit(&oDevice, &oViewport, 128, 65535, 32, 1.0f, 3000.0f, 1);

    fnWritePicFile("button.tga", fnTga32(16, 16, std::vector<std::uint32_t>(256, 0x80FFFFFF)));
    const char* apszNames[1] = {"button.tga"};
    MultiAPI_CTexture oTexture;
    oTexture.m_iNumFiles = 1;
    oTexture.m_ppszFileNames = apszNames;
    oDevice.m_fn_iCommand(MultiAPI_ECommand_LoadTexture, &oTexture, nullptr);

    TwoQuadSprite oSprite(&oEngine);
    oSprite.m_oFormat.m_iRequestedFormat = oEngine.m_fn_iGet2DFormat();
    oDevice.m_fn_iCommand(MultiAPI_ECommand_CreateVertexFormat, &oSprite.m_oFormat, nullptr);
    MultiAPI_CMaterial oMaterial;
    oMaterial.m_iBlend = MultiAPI_EBlend_Alpha;
    oMaterial.m_oDepth = {3, 2, 2};
    oMaterial.m_aoStages[0].m_piTextureHandle = &oTexture.m_iDeviceHandle;
    oMaterial.m_aoStages[0].m_iColorOp = MultiAPI_EStageOp_Modulate;
    oMaterial.m_aoStages[0].m_iAlphaOp = MultiAPI_EStageOp_Modulate;
    std::int32_t iFillMode = 1;
    std::int32_t iCullNone = MultiAPI_ECull_None;
    MultiAPI_CCommand aoSprite[4];
    aoSprite[0].m_fn_vSet(MultiAPI_ECommand_SetMaterial, &oMaterial, &aoSprite[1]);
    aoSprite[1].m_fn_vSet(MultiAPI_ECommand_SetFillMode, &iFillMode, &aoSprite[2]);
    aoSprite[2].m_fn_vSet(MultiAPI_ECommand_SetCullMode, &iCullNone, &aoSprite[3]);
    aoSprite[3].m_fn_vSet(MultiAPI_ECommand_Callback, static_cast<MultiAPI_CCallback*>(&oSprite), nullptr);
    // The GUI's display record nests the sprite's chain.
    MultiAPI_CCommand oGui;
    oGui.m_fn_vSet(MultiAPI_ECommand_Execute, aoSprite, nullptr);

    oGpu.m_fn_vClearTrace();
    oDevice.m_fn_vBegin2D();
    oDevice.m_fn_vExecute(oEngine.m_fn_poGetHeaderList());
    oDevice.m_fn_vExecute(&oGui);
    oDevice.m_fn_vEnd2D();
    const std::string strTrace = oGpu.m_fn_szGetTraceText();
    oDevice.m_fn_vSetRenderer(nullptr);

    const char* szSource = std::getenv("VZV_SOURCE_DIR");
    ASSERT_NE(szSource, nullptr);
    std::ifstream oGolden(std::string(szSource) + "/tests/gui/device/MenuFrame.trace", std::ios::binary);
    ASSERT_TRUE(oGolden.is_open());
    std::stringstream oExpected;
    oExpected << oGolden.rdbuf();
    EXPECT_EQ(strTrace, oExpected.str());
    EXPECT_EQ(oSprite.m_oFormat.m_iDeviceHandle, 324);
    EXPECT_FALSE(oLog.m_fn_bContains("skipped"));
}
