// The game's draw device carrying out the 3D layer's lists over the GPU recorder: the buffers a
// level's load list makes (one pair per shared module) and its release list frees, draws of
// untransformed lists at their place in the shared buffers, unpacking into buffers of an
// element's own or through the shared decompression buffer, and what it refuses.
#include "gui/device/GameDevice.h"

#include "gui/draw3d/AnimBuffer.h"
#include "gui/draw3d/ModuleScenes.h"
#include "support/LogCapture.h"

#include "core/memory/MemBlock.h"
#include "devices/gl/null/GpuRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

class GameDevice3DTest : public ::testing::Test
{
protected:
    GameDevice3DTest()
    {
        m_oDevice.m_fn_vSetRenderer(&m_oGpu);
        m_oContext.m_poDevice = &m_oDevice;
        m_oContext.m_szFileName = "scene.msh";
    }
    ~GameDevice3DTest() override { m_oDevice.m_fn_vSetRenderer(nullptr); }

    // Trace lines starting with _strStart.
    std::vector<std::string> m_fn_vecLines(const std::string& _strStart) const
    {
        std::vector<std::string> vecLines;
        for (const std::string& strLine : m_oGpu.m_fn_raszGetTrace())
            if (strLine.rfind(_strStart, 0) == 0)
                vecLines.push_back(strLine);
        return vecLines;
    }
    // The bytes of the vertex buffer a draw of the element's list reads, from its place.
    std::vector<std::uint8_t> m_fn_vecDrawnVertices(Draw3D_CElement& _roElement)
    {
        m_oGpu.m_fn_vClearTrace();
        m_oDevice.m_fn_iCommand(MultiAPI_ECommand_DrawPrimitiveList, _roElement.m_fn_poGetIndexedTriangleList(), nullptr);
        const std::vector<std::string> vecDraws = m_fn_vecLines("draw3d ");
        if (vecDraws.size() != 1)
            return {};
        unsigned uiProgram = 0, uiBuffer = 0, uiOffset = 0;
        std::sscanf(vecDraws[0].c_str(), "draw3d program %u vertices %u+%u", &uiProgram, &uiBuffer, &uiOffset);
        const std::vector<std::uint8_t>* pvecBytes = m_oGpu.m_fn_pvecGetBuffer(uiBuffer);
        if (pvecBytes == nullptr)
            return {};
        const std::size_t uiBytes = static_cast<std::size_t>(_roElement.m_fn_iGetNumWedge()) * 24u;
        return std::vector<std::uint8_t>(pvecBytes->begin() + uiOffset, pvecBytes->begin() + uiOffset + uiBytes);
    }
    // The element's wedges as the scene module unpacks them.
    static std::vector<std::uint8_t> fn_vecUnpacked(Msh_CModule& _roModule, int _iFrame, int _iElement, int _iWedges)
    {
        std::vector<std::uint8_t> vecBytes(static_cast<std::size_t>(_iWedges) * 24u);
        _roModule.DecompressWedges(_iFrame, _iElement, vecBytes.data());
        return vecBytes;
    }

    LogCapture m_oLog;
    Mem_CBlock m_oBlock{MEM_eBlockMode_WithFree, 0x100000, "device 3D test"};
    Msh_Scene m_oScene{&m_oBlock};
    Plat_CGpuRecorder m_oGpu{64, 48};
    Gui_CGameDevice m_oDevice;
    Draw3D_SBuildContext m_oContext;
};

} // namespace

TEST_F(GameDevice3DTest, ALevelLoadsOneBufferPairPerSharedModuleDrawsAtEachPlaceAndReleasesThem)
{
    // Two modules: two frames of two elements of 3 and 4 wedges each.
    const std::vector<SElementGeometry> vecFrame = {fnRowElement(3), fnRowElement(4)};
    Msh_CAnimationLod* poSceneLod = fnAddMeshModule(m_oScene, {vecFrame, vecFrame});
    Msh_CModule* poSecond = poSceneLod->GetModule(poSceneLod->AddModule("second"));
    poSecond->Copy(*poSceneLod->GetModule(0));
    poSecond->SetName("second");
    Draw3D_CLod oLod(nullptr, *poSceneLod, m_oContext);
    ASSERT_EQ(oLod.m_fn_iGetNumModules(), 2);

    m_oGpu.m_fn_vClearTrace();
    m_oDevice.m_fn_vExecute(oLod.m_fn_poGetLoadList());
    // 14 vertices of 24 bytes and 12 indices per module.
    EXPECT_EQ(m_fn_vecLines("buffer "), (std::vector<std::string>{"buffer 1 vertex static 336 bytes", "buffer 2 index static 24 bytes",
                                                                   "buffer 3 vertex static 336 bytes", "buffer 4 index static 24 bytes"}));
    EXPECT_EQ(m_oGpu.m_fn_iGetNumBuffers(), 4);

    // Each element draws from its place: the second of frame 0 after the first's 3 vertices
    // and 3 indices.
    m_oGpu.m_fn_vClearTrace();
    m_oDevice.m_fn_vExecute(oLod.m_fn_poGetDrawList());
    EXPECT_EQ(m_fn_vecLines("draw3d "),
              (std::vector<std::string>{"draw3d program 1 vertices 1+0 stride 24 indices 2 primitive 0 from 0 count 3",
                                        "draw3d program 1 vertices 1+72 stride 24 indices 2 primitive 0 from 3 count 3",
                                        "draw3d program 1 vertices 3+0 stride 24 indices 4 primitive 0 from 0 count 3",
                                        "draw3d program 1 vertices 3+72 stride 24 indices 4 primitive 0 from 3 count 3"}));
    // The untransformed lists never go down the pre-transformed path.
    EXPECT_TRUE(m_fn_vecLines("draw ").empty());
    // Frame 1 sits after frame 0 in the same pair; the module's list goes on to the next
    // module's, still at its frame 0.
    oLod.m_fn_poGetModule(0)->m_fn_vSetFrameRate(1.0f);
    oLod.m_fn_poGetModule(0)->m_fn_vSelectFrame(1.0f);
    m_oGpu.m_fn_vClearTrace();
    m_oDevice.m_fn_vExecute(oLod.m_fn_poGetModule(0)->m_fn_poGetDrawList());
    EXPECT_EQ(m_fn_vecLines("draw3d "),
              (std::vector<std::string>{"draw3d program 1 vertices 1+168 stride 24 indices 2 primitive 0 from 6 count 3",
                                        "draw3d program 1 vertices 1+240 stride 24 indices 2 primitive 0 from 9 count 3",
                                        "draw3d program 1 vertices 3+0 stride 24 indices 4 primitive 0 from 0 count 3",
                                        "draw3d program 1 vertices 3+72 stride 24 indices 4 primitive 0 from 3 count 3"}));
    // Geometry drawn after fill mode 2 shows its edges; after 1 it is solid again.
    for (const std::int32_t iFill : {GUI_FILL_WIREFRAME, GUI_FILL_SOLID})
    {
        std::int32_t iMode = iFill;
        m_oDevice.m_fn_iCommand(MultiAPI_ECommand_SetFillMode, &iMode, nullptr);
        m_oGpu.m_fn_vClearTrace();
        m_oDevice.m_fn_vExecute(oLod.m_fn_poGetModule(1)->m_fn_poGetDrawList());
        const std::vector<std::string> vecStates = m_fn_vecLines("state ");
        ASSERT_FALSE(vecStates.empty());
        for (const std::string& roState : vecStates)
            EXPECT_TRUE(roState.ends_with(iFill == GUI_FILL_WIREFRAME ? " wire 1" : " wire 0")) << roState;
    }
    // The bytes in the buffer are the element's vertices.
    Draw3D_CElement& roElement = *oLod.m_fn_poGetModule(0)->m_fn_poGetElement(1, 1);
    std::vector<std::uint8_t> vecExpected(4 * 24);
    std::memcpy(vecExpected.data(), roElement.m_fn_poGetVertices(), vecExpected.size());
    EXPECT_EQ(m_fn_vecDrawnVertices(roElement), vecExpected);

    m_oGpu.m_fn_vClearTrace();
    m_oDevice.m_fn_vExecute(oLod.m_fn_poGetReleaseList());
    EXPECT_EQ(m_fn_vecLines("release buffer").size(), 4u);
    EXPECT_EQ(m_oGpu.m_fn_iGetNumBuffers(), 0);
    EXPECT_EQ(roElement.m_fn_poGetIndexedTriangleList()->m_iVertexBufferHandle, -1);
    // Loaded again, everything is made again.
    m_oDevice.m_fn_vExecute(oLod.m_fn_poGetLoadList());
    EXPECT_EQ(m_oGpu.m_fn_iGetNumBuffers(), 4);
    m_oDevice.m_fn_vExecute(oLod.m_fn_poGetReleaseList());
    EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT ! "), 0u) << m_oLog.m_fn_strText();
}

TEST_F(GameDevice3DTest, PackedElementsUnpackIntoTheirOwnBuffersOrThroughTheSharedOne)
{
    SElementGeometry oQuad = fnQuadElement(1.0f, 2.0f, 5.0f, 7.0f, 0.5f, 0xFF336699u);
    oQuad.m_vecWedges[3].m_afUV[0] = 1.0f;
    Msh_CAnimationLod* poSceneLod = fnAddMeshModule(m_oScene, {{oQuad}, {fnQuadElement(0.0f, 0.0f, 2.0f, 2.0f, 0.0f, 0xFF0000FFu)}});
    Msh_CModule& roSceneModule = *poSceneLod->GetModule(0);
    roSceneModule.Compress(10, 8, 8);
    ASSERT_TRUE(roSceneModule.IsCompressed());
    const std::vector<std::uint8_t> vecFrame0 = fn_vecUnpacked(roSceneModule, 0, 0, 4);
    const std::vector<std::uint8_t> vecFrame1 = fn_vecUnpacked(roSceneModule, 1, 0, 4);

    // Locally: the load list leaves the vertices to the unpacking step; run, it fills a
    // buffer of the element's own with the current frame.
    m_oContext.m_bLocalDecompression = 1;
    {
        Draw3D_CLod oLod(nullptr, *poSceneLod, m_oContext);
        Draw3D_CModule& roModule = *oLod.m_fn_poGetModule(0);
        m_oDevice.m_fn_vExecute(oLod.m_fn_poGetLoadList());
        EXPECT_EQ(m_oGpu.m_fn_iGetNumBuffers(), 0);
        roModule.m_fn_vDecompress();
        EXPECT_EQ(m_fn_vecDrawnVertices(*roModule.m_fn_poGetElement(0, 0)), vecFrame0);
        // Asked again, the step finds the buffers made.
        roModule.m_fn_vDecompress();
        EXPECT_EQ(m_oGpu.m_fn_iGetNumBuffers(), 2);
        // The unloader lets the vertices go; the releaser the rest.
        roModule.m_fn_poGetElement(0, 0)->m_fn_vUnloadLocal();
        EXPECT_EQ(m_oGpu.m_fn_iGetNumBuffers(), 0);
        m_oDevice.m_fn_vExecute(oLod.m_fn_poGetReleaseList());
    }

    // Through the shared buffer: made at once, the element's step unpacks into it and hands
    // the vertices on to the element.
    m_oContext.m_bLocalDecompression = 0;
    m_oContext.m_bGlobalDecompression = 1;
    Draw3D_CCompressionBuffer oShared;
    oShared.m_oList.m_poVertexFormat = &oShared.m_oVertexFormat;
    oShared.m_oList.m_iStride = 24;
    oShared.m_oList.m_iVertexCount = roSceneModule.GetMaxDecompressedSize() / 24 + 1;
    oShared.m_oList.m_i32Flags = DLC_Primitive_Dynamic;
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_CreateBuffers, &oShared.m_oList, nullptr);
    EXPECT_EQ(m_fn_vecLines("buffer ").back(), "buffer 3 vertex dynamic 120 bytes");
    m_oContext.m_poCompressionBuffer = &oShared;
    {
        Draw3D_CLod oLod(nullptr, *poSceneLod, m_oContext);
        Draw3D_CModule& roModule = *oLod.m_fn_poGetModule(0);
        m_oDevice.m_fn_vExecute(oLod.m_fn_poGetLoadList());
        roModule.m_fn_vSetFrameRate(1.0f);
        roModule.m_fn_vSelectFrame(1.0f);
        roModule.m_fn_vDecompress();
        EXPECT_EQ(m_fn_vecDrawnVertices(*roModule.m_fn_poGetElement(1, 0)), vecFrame1);
        m_oDevice.m_fn_vExecute(oLod.m_fn_poGetReleaseList());
    }
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_ReleaseBuffers2, &oShared.m_oList, nullptr);
    EXPECT_EQ(m_oGpu.m_fn_iGetNumBuffers(), 0);
    EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT ! "), 0u) << m_oLog.m_fn_strText();
}

TEST_F(GameDevice3DTest, LocksWithoutBuffersAndListsReadingBeyondTheirVerticesAreRefused)
{
    MultiAPI_CVertex2DUT aoVertices[3] = {};
    std::uint16_t aui16Indices[3] = {0, 1, 3};
    MultiAPI_CVertexFormat oFormat;
    oFormat.m_iRequestedFormat = 322;
    MultiAPI_CPrimitiveList oList;
    oList.m_poVertexFormat = &oFormat;
    oList.m_iStride = 24;
    oList.m_pVertices = aoVertices;
    oList.m_iVertexCount = 3;
    oList.m_pui16Indices = aui16Indices;
    oList.SetPrimitiveCount(1);
    oList.m_pLockedVertices = aoVertices;

    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_LockVertices, &oList, nullptr);
    EXPECT_EQ(oList.m_pLockedVertices, nullptr);
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_LockIndices, &oList, nullptr);
    EXPECT_EQ(oList.m_pui16LockedIndices, nullptr);
    EXPECT_EQ(m_oLog.m_fn_uiCount("Lock of a list without buffers"), 2u);

    // Drawn from its own arrays, or from buffers: an index past the vertices draws nothing.
    m_oGpu.m_fn_vClearTrace();
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_DrawPrimitiveList, &oList, nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Draw of a list whose indices leave its vertices"));
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_CreateBuffers, &oList, nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Indices of a list beyond its vertices"));
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_DrawPrimitiveList, &oList, nullptr);
    EXPECT_TRUE(m_fn_vecLines("draw3d").empty());
    // Made twice: reported, the first kept.
    const std::int32_t iPlace = oList.m_iVertexBufferHandle;
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_CreateBuffers, &oList, nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Buffers of a list made twice"));
    EXPECT_EQ(oList.m_iVertexBufferHandle, iPlace);
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_ReleaseBuffers2, &oList, nullptr);
    EXPECT_EQ(m_oGpu.m_fn_iGetNumBuffers(), 0);

    // Fixed, it draws from its own arrays through the stream buffers.
    aui16Indices[2] = 2;
    m_oGpu.m_fn_vClearTrace();
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_DrawPrimitiveList, &oList, nullptr);
    EXPECT_EQ(m_fn_vecLines("draw3d ").size(), 1u);
    // Stream steps on a missing record, answers on a list.
    MultiAPI_CStreamQuery oQuery;
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_Stream2, &oQuery, nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Stream step without a list"));
    oQuery.m_poList = &oList;
    oQuery.m_iAnswer = 7;
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_Stream2, &oQuery, nullptr);
    EXPECT_EQ(oQuery.m_iAnswer, 0);
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_Stream3, &oQuery, nullptr);
    EXPECT_EQ(oQuery.m_iAnswer, 0);
}

TEST_F(GameDevice3DTest, SectionsViewportsClearsAndTexturesDrawnIntoFollowTheirCodes)
{
    m_oGpu.m_fn_vClearTrace();
    // A viewport is the card's, both counted from the frame's top left.
    Menu_CViewport oViewport;
    oViewport.x = 10;
    oViewport.y = 20;
    oViewport.m_iWidth = 30;
    oViewport.m_iHeight = 16;
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_SetViewport, &oViewport, nullptr);
    EXPECT_EQ(m_fn_vecLines("viewport"), (std::vector<std::string>{"viewport 10 20 30x16"}));
    EXPECT_EQ(m_oDevice.m_fn_poGetViewport()->m_iWidth, 30);
    Menu_CViewport oEmpty;
    oEmpty.m_iWidth = 0;
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_SetViewport, &oEmpty, nullptr);
    EXPECT_EQ(m_oDevice.m_fn_roGetViewportInForce().m_iWidth, 30);

    // A 3D section: the 3D state on, depth tested; the reset closes it. 69 and 70 set the flag.
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_Begin3D, nullptr, nullptr);
    EXPECT_TRUE(m_oDevice.m_fn_bIn3DSection());
    EXPECT_TRUE(m_oDevice.m_fn_b3DStateActive());
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_Disable3DState, nullptr, nullptr);
    EXPECT_FALSE(m_oDevice.m_fn_b3DStateActive());
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_Enable3DState, nullptr, nullptr);
    EXPECT_TRUE(m_oDevice.m_fn_b3DStateActive());
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_ResetStates, nullptr, nullptr);
    EXPECT_FALSE(m_oDevice.m_fn_bIn3DSection());
    EXPECT_FALSE(m_oDevice.m_fn_b3DStateActive());
    std::int32_t iFill = 2;
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_SetFillMode, &iFill, nullptr);
    EXPECT_EQ(m_oDevice.m_fn_iGetFillMode(), 2);

    // Clears: the record's flags; the viewport sprite's depth.
    m_oGpu.m_fn_vClearTrace();
    MultiAPI_CClearRecord oClear;
    oClear.m_uiColor = 0x00FFFFFF;
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_Clear, &oClear, nullptr);
    oClear.m_iFlags = 2;
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_Clear, &oClear, nullptr);
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_ClearViewportDepth, nullptr, nullptr);
    // The viewport's depth alone: the card's clear, kept to its viewport.
    EXPECT_EQ(m_fn_vecLines("clear"), (std::vector<std::string>{"clear target colour 00FFFFFF depth 1", "clear target depth 1",
                                                                "clear depth 1"}));

    // The view in force answers the view state.
    Basic_CMatrix oView;
    oView.m_fn_vSetIdentity();
    oView.m[3][2] = 7.0f;
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_SetView, &oView, nullptr);
    Basic_CMatrix oRead;
    m_oDevice.m_fn_vGetViewState(&oRead);
    EXPECT_EQ(oRead, oView);

    // Drawing into a texture: a target of it and a depth beside, made once; back to the frame
    // and its viewport after.
    const std::uint32_t auiTexels[16] = {};
    MultiAPI_CTexture oTexture;
    oTexture.m_iDeviceHandle = m_oDevice.m_fn_iCreateTexture(4, 4, GUI_PIXEL_A8R8G8B8, auiTexels);
    m_oGpu.m_fn_vClearTrace();
    for (int i = 0; i < 2; ++i)
    {
        m_oDevice.m_fn_iCommand(MultiAPI_ECommand_BeginRenderTarget, &oTexture, nullptr);
        EXPECT_TRUE(m_oDevice.m_fn_bDrawsIntoTexture());
        m_oDevice.m_fn_iCommand(MultiAPI_ECommand_EndRenderTarget, nullptr, nullptr);
        EXPECT_FALSE(m_oDevice.m_fn_bDrawsIntoTexture());
    }
    EXPECT_EQ(m_fn_vecLines("target ").size(), 1u);
    EXPECT_EQ(m_fn_vecLines("set target").size(), 4u);
    EXPECT_EQ(m_fn_vecLines("set target").back(), "set target 0");
    EXPECT_EQ(m_fn_vecLines("viewport").back(), "viewport 10 20 30x16");
    // Releasing the texture lets go of its target.
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_ReleaseTexture, &oTexture, nullptr);
    EXPECT_EQ(m_fn_vecLines("release target").size(), 1u);

    // A texture not loaded cannot be drawn into.
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_BeginRenderTarget, &oTexture, nullptr);
    EXPECT_FALSE(m_oDevice.m_fn_bDrawsIntoTexture());
    EXPECT_TRUE(m_oLog.m_fn_bContains("Drawing into a texture not loaded: skipped"));
}
