// Levels, modules and elements over modules built in memory: the shared buffers they reserve,
// their lists, the faces a sorted element records, the frames a time selects, the compression
// modes and what they report of bad input.
#include "gui/draw3d/Anim.h"

#include "gui/draw/FakeDevice.h"
#include "gui/draw3d/AnimBuffer.h"
#include "gui/draw3d/ModuleScenes.h"
#include "support/LogCapture.h"

#include "core/memory/MemBlock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds small animation scenes in memory, wraps them in drawing levels, and checks the command
// lists, buffers and reports that result. Scene data goes through the module helpers into a scene
// level; a drawing level made from it with the shared build context creates its modules and
// elements, whose lists are either walked link by link or run on the recording device. The context
// carries materials, sorting, compression switches and the device, so a test sets these before it
// builds. One log spans a whole test, so counts add up across its cases.
class ModuleTest : public ::testing::Test
{
protected:
    // A level over the module of those frames, built with the context.
    Draw3D_CLod& m_fn_roBuild(const TModuleFrames& _vecFrames, int _iFormat = MSH_WEDGE_DEFAULT_FORMAT)
    {
        Msh_CAnimationLod* poSceneLod = fnAddMeshModule(m_oScene, _vecFrames, _iFormat);
        // Each level has its own allocation, so a returned reference stays valid when a later
        // build makes the vector grow.
        m_vecLods.push_back(std::make_unique<Draw3D_CLod>(nullptr, *poSceneLod, m_oContext));
        return *m_vecLods.back();
    }
    // The codes the device ran, links that do nothing left out.
    std::vector<std::int32_t> m_fn_vecRun()
    {
        std::vector<std::int32_t> vecCodes;
        // Load and release lists contain placeholder nodes with code 0. Dropping them lets a test
        // compare just the steps that do something.
        for (std::int32_t iCode : m_oDevice.m_fn_vecCodes())
            if (iCode != MultiAPI_ECommand_None)
                vecCodes.push_back(iCode);
        return vecCodes;
    }
    static std::vector<std::int32_t> fn_vecCodes(const MultiAPI_CCommand* _poList, int _iMax = 16)
    {
        std::vector<std::int32_t> vecCodes;
        // This follows only the next links and never enters a list held in a node's data. The
        // limit matters because an element's list runs on into the elements after it.
        for (; _poList != nullptr && _iMax-- > 0; _poList = _poList->next)
            vecCodes.push_back(_poList->code);
        return vecCodes;
    }

    // Members are destroyed in reverse order: the levels go first, while the scene, device and
    // context they were built with still exist, and the scene goes before the memory block it was
    // given.
    LogCapture m_oLog;
    Mem_CBlock m_oBlock{MEM_eBlockMode_WithFree, 0x100000, "draw3d module test"};
    Msh_Scene m_oScene{&m_oBlock};
    FakeDevice m_oDevice;
    Draw3D_SBuildContext m_oContext;
    std::vector<std::unique_ptr<Draw3D_CLod>> m_vecLods;
};

} // namespace

TEST_F(ModuleTest, AModuleOfOneFormatSharesOneBufferBelow65536Vertices)
{
    struct SCase
    {
        int m_iWedges;
        std::vector<std::uint32_t> m_vecReserved;
    };
    // Three frames of two elements make six. At 10000 wedges each the total is 60000, which 16-bit
    // indices can address, and each element reserves what remains from itself to the end: 60000,
    // 50000, down to 10000. At 12000 the total is 72000, past the limit of 65535, so nothing is
    // shared.
    const SCase aoCases[] = {
        {10000, {60000, 50000, 40000, 30000, 20000, 10000}},
        {12000, {0, 0, 0, 0, 0, 0}},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_iWedges);
        const std::vector<SElementGeometry> vecFrame(2, fnRowElement(roCase.m_iWedges));
        Draw3D_CModule& roModule = *m_fn_roBuild({vecFrame, vecFrame, vecFrame}).m_fn_poGetModule(0);
        ASSERT_EQ(roModule.m_fn_iGetNumElements(), 6);
        for (int i = 0; i < 6; ++i)
        {
            const Draw3D_CIndexedTriangleList& roList = *roModule.m_fn_poGetElement(i)->m_fn_poGetIndexedTriangleList();
            // A reservation of 0 means the element takes no part in a shared buffer.
            EXPECT_EQ(roList.m_uiReservedVertices, roCase.m_vecReserved[static_cast<std::size_t>(i)]) << i;
            // One face per element: the indices follow the same way.
            EXPECT_EQ(roList.m_uiReservedIndices, roCase.m_vecReserved[static_cast<std::size_t>(i)] == 0 ? 0u : 3u * (6u - i)) << i;
            // The vertex count is the element's own number of wedges, whether or not the buffer is
            // shared.
            EXPECT_EQ(roList.m_iVertexCount, roCase.m_iWedges);
            EXPECT_EQ(roList.m_iStride, 24);
        }
    }
    EXPECT_EQ(m_oLog.m_fn_uiCount("Bcp de vertices dans ce module 72000"), 1u);
    // The shorter text is also found once, so the module of 60000 vertices raised no such report.
    EXPECT_EQ(m_oLog.m_fn_uiCount("Bcp de vertices"), 1u);
    EXPECT_TRUE(m_oLog.m_fn_bContains("uiVertexCount < (1<<16)"));
    // The size check leaves its condition in the log, but without the assert mark: a large module
    // is reported and still built.
    EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT ! "), 0u) << m_oLog.m_fn_strText();
}

TEST_F(ModuleTest, ListsChainElementsAcrossFramesAndModulesDrawOneFrame)
{
    MultiAPI_CMaterial oMaterial;
    m_oContext.m_vecMaterials = {&oMaterial};
    const std::vector<SElementGeometry> vecFrame(2, fnRowElement(3));
    // Both elements keep the default material index 0, which picks the only entry of the context's
    // list.
    Draw3D_CLod& roLod = m_fn_roBuild({vecFrame, vecFrame});
    Draw3D_CModule& roModule = *roLod.m_fn_poGetModule(0);
    Draw3D_CElement& roFirst = *roModule.m_fn_poGetElement(0);
    Draw3D_CElement& roSecond = *roModule.m_fn_poGetElement(1);

    // Draw: {66} → {85} → the frame's next element, and no further.
    EXPECT_EQ(fn_vecCodes(roFirst.m_fn_poGetDrawList()), (std::vector<std::int32_t>{66, 85, 66, 85}));
    EXPECT_EQ(roFirst.m_fn_poGetDrawList()->data, &oMaterial);
    EXPECT_EQ(roFirst.m_fn_poGetDrawListEnd()->data, roFirst.m_fn_poGetIndexedTriangleList());
    // The end of one element's list is linked straight to the start of the next, so running the
    // first element draws its whole frame.
    EXPECT_EQ(roFirst.m_fn_poGetDrawListEnd()->next, roSecond.m_fn_poGetDrawList());
    // Load and release: {103 observer or nothing} → {103 element} → every later element.
    EXPECT_EQ(fn_vecCodes(roFirst.m_fn_poGetLoadList()), (std::vector<std::int32_t>{0, 103, 0, 103, 0, 103, 0, 103}));
    // Two frames of two elements give four pairs. Unlike the draw list, this chain does not stop
    // at the end of a frame, since loading and releasing concern the other frames too.
    EXPECT_EQ(fn_vecCodes(roFirst.m_fn_poGetReleaseList()), (std::vector<std::int32_t>{0, 103, 0, 103, 0, 103, 0, 103}));
    // The module's eight nodes and the level's lists.
    EXPECT_EQ(fn_vecCodes(roModule.m_fn_poGetDrawList()), (std::vector<std::int32_t>{38, 0, 40, 98, 103, 0, 39, 0}));
    EXPECT_EQ(fn_vecCodes(roLod.m_fn_poGetDrawList()), (std::vector<std::int32_t>{35, 106}));
    // The level's second node refers to the module's list through its data, so the walk above
    // shows two codes and not the module's eight.
    EXPECT_EQ(roLod.m_fn_poGetDrawList()[1].data, roModule.m_fn_poGetDrawList());
    EXPECT_EQ(roLod.m_fn_poGetLoadList()->data, roModule.m_fn_poGetLoadList());
    EXPECT_EQ(roModule.m_fn_poGetLoadList()->data, roFirst.m_fn_poGetLoadList());

    // The device runs the loaders (71, 77 each) and, through the module's callback, the
    // current frame's elements only.
    m_oContext.m_poDevice = &m_oDevice;
    // This level is built after the context received its device; the one above was built without
    // one.
    Draw3D_CLod& roDrawn = m_fn_roBuild({vecFrame, vecFrame});
    m_oDevice.m_fn_vExecute(roDrawn.m_fn_poGetLoadList());
    // Each of the four elements gives one 71 and one 77, whichever frame is current.
    EXPECT_EQ(m_fn_vecRun(), (std::vector<std::int32_t>{71, 77, 71, 77, 71, 77, 71, 77}));
    m_oDevice.m_vecRuns.clear();
    roDrawn.m_fn_poGetModule(0)->m_fn_vSetFrameRate(24.0f);
    // 1.5 / 24 s at 24 frames per second is frame 1.5, cut down to 1. The middle of a frame keeps
    // rounding from tipping it into a neighbour.
    roDrawn.m_fn_poGetModule(0)->m_fn_vSelectFrame(1.5f / 24.0f);
    m_oDevice.m_fn_vExecute(roDrawn.m_fn_poGetDrawList());
    std::vector<void*> vecDrawn;
    for (const FakeDevice::SRun& roRun : m_oDevice.m_vecRuns)
        if (roRun.m_iCode == MultiAPI_ECommand_DrawPrimitiveList)
            vecDrawn.push_back(roRun.m_pData);
    // The arguments are frame, then element: both elements of frame 1 are drawn in order, and none
    // of frame 0.
    EXPECT_EQ(vecDrawn, (std::vector<void*>{roDrawn.m_fn_poGetModule(0)->m_fn_poGetElement(1, 0)->m_fn_poGetIndexedTriangleList(),
                                             roDrawn.m_fn_poGetModule(0)->m_fn_poGetElement(1, 1)->m_fn_poGetIndexedTriangleList()}));
    m_oDevice.m_vecRuns.clear();
    m_oDevice.m_fn_vExecute(roDrawn.m_fn_poGetReleaseList());
    // Release mirrors loading, with one 73 and one 81 for each of the four elements.
    EXPECT_EQ(m_fn_vecRun(), (std::vector<std::int32_t>{73, 81, 73, 81, 73, 81, 73, 81}));
    EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT ! "), 0u) << m_oLog.m_fn_strText();
}

TEST_F(ModuleTest, ATimeSelectsTheMatrixAndTheVertexFrameItFallsIn)
{
    Msh_CAnimation* poAnimation = m_oScene.GetAnimation(m_oScene.AddAnimation("matrices"));
    Msh_CAnimationLod* poSceneLod = poAnimation->GetLod(poAnimation->AddLod(0));
    poSceneLod->SetFrameRate(24.0f);
    Msh_CModule* poSceneModule = poSceneLod->GetModule(poSceneLod->AddModule("turning"));
    poSceneModule->SetFrameType(Msh_EFrameType_MATRIX);
    for (int i = 0; i < 10; ++i)
    {
        Basic_CMatrix oMatrix;
        // Each matrix carries its frame number in the x translation, so the value read back tells
        // which frame was selected.
        oMatrix.m[3][0] = static_cast<float>(i);
        poSceneModule->AddFrameMatrix(&oMatrix.m[0][0]);
    }
    // The helper makes mesh modules only, so this matrix level is built by hand and lives in the
    // test rather than in the fixture's list.
    Draw3D_CLod oLod(nullptr, *poSceneLod, m_oContext);
    Draw3D_CModule& roModule = *oLod.m_fn_poGetModule(0);
    ASSERT_EQ(roModule.m_fn_iGetNumMatrixFrames(), 10);
    EXPECT_EQ(roModule.m_fn_iGetKinds(), 3);
    EXPECT_FLOAT_EQ(roModule.m_fn_fGetFrameRate(), 24.0f);
    struct SCase
    {
        float m_fTime;
        float m_fMatrix;
    };
    // trunc(25.2) = 25, 25 mod 10; backwards from 0, the frames wrap from the last.
    const SCase aoCases[] = {{1.05f, 5.0f}, {0.0f, 0.0f}, {0.4f, 9.0f}, {-1.0f / 24.0f, 9.0f}};
    for (const SCase& roCase : aoCases)
    {
        // The time is given to the level, which passes the selection on to its module.
        oLod.m_fn_vSelectFrame(roCase.m_fTime);
        ASSERT_NE(roModule.m_fn_poGetCurrentMatrix(), nullptr);
        EXPECT_EQ(roModule.m_fn_poGetCurrentMatrix()->m[3][0], roCase.m_fMatrix) << roCase.m_fTime;
    }

    // Vertex frames wrap the same way.
    const std::vector<SElementGeometry> vecFrame(1, fnRowElement(3));
    Draw3D_CLod& roMesh = m_fn_roBuild({vecFrame, vecFrame, vecFrame});
    // The mesh helper sets no frame rate, so the module is given one here before a time is turned
    // into a frame.
    roMesh.m_fn_poGetModule(0)->m_fn_vSetFrameRate(24.0f);
    roMesh.m_fn_vSelectFrame(1.05f);
    // 1.05 * 24 = 25.2, cut to 25, and 25 mod 3 leaves frame 1.
    EXPECT_EQ(roMesh.m_fn_poGetModule(0)->m_fn_iGetCurrentFrame(), 1);
}

TEST_F(ModuleTest, ASortedElementRecordsItsFaceCentresUnlessItsMaterialIsOpaque)
{
    MultiAPI_CMaterial oAlpha;
    oAlpha.m_iBlend = MultiAPI_EBlend_Alpha;
    MultiAPI_CMaterial oOpaque;
    oOpaque.m_iBlend = MultiAPI_EBlend_Opaque;
    // Elements refer to materials by index: 0 is the alpha one, 1 the opaque one. Sorting is
    // switched on for both, so the material alone makes the difference.
    m_oContext.m_vecMaterials = {&oAlpha, &oOpaque};
    m_oContext.m_bSorting = 1;
    m_oContext.m_poDevice = &m_oDevice;
    SElementGeometry oTriangle;
    oTriangle.m_vecWedges.resize(3);
    oTriangle.m_vecWedges[1].m_afPosition[0] = 3.0f;
    oTriangle.m_vecWedges[2].m_afPosition[1] = 3.0f;
    oTriangle.m_vecFaces = {{0, 1, 2}};
    SElementGeometry oOpaqueTriangle = oTriangle;
    oOpaqueTriangle.m_iMaterial = 1;
    Draw3D_CLod& roLod = m_fn_roBuild({{oTriangle, oOpaqueTriangle}});
    // The face records are filled in when the load list runs, so they can be checked only after
    // this.
    m_oDevice.m_fn_vExecute(roLod.m_fn_poGetLoadList());

    Draw3D_CIndexedTriangleList& roSorted = *roLod.m_fn_poGetModule(0)->m_fn_poGetElement(0)->m_fn_poGetIndexedTriangleList();
    EXPECT_EQ(roSorted.m_i32Flags & DLC_Primitive_Transparent, DLC_Primitive_Transparent);
    ASSERT_EQ(roSorted.m_a_poSortedTransparentFaceInfo.size(), 1u);
    const Draw3D_SSortedFace& roFace = *roSorted.m_a_poSortedTransparentFaceInfo[0];
    // The corners' x values 0, 3 and 0 add up to 3, and a factor of 0.33333 gives 0.99999. The
    // comparison is tight enough that an exact third, giving 1.0, would fail.
    EXPECT_FLOAT_EQ(roFace.m_afCenter[0], 0.99999f);
    EXPECT_FLOAT_EQ(roFace.m_afCenter[1], 0.99999f);
    EXPECT_FLOAT_EQ(roFace.m_afCenter[2], 0.0f);
    // A freshly loaded face holds -1 as its distance.
    EXPECT_EQ(roFace.m_fDistance, -1.0f);
    // With a single face the centre of the whole list is the same as that of the face.
    EXPECT_FLOAT_EQ(roSorted.m_afCenter[0], 0.99999f);

    Draw3D_CIndexedTriangleList& roOpaque = *roLod.m_fn_poGetModule(0)->m_fn_poGetElement(1)->m_fn_poGetIndexedTriangleList();
    EXPECT_EQ(roOpaque.m_i32Flags & DLC_Primitive_Transparent, 0);
    EXPECT_TRUE(roOpaque.m_a_poSortedTransparentFaceInfo.empty());

    // Released and loaded again, the element sorts afresh without a report.
    m_oDevice.m_fn_vExecute(roLod.m_fn_poGetReleaseList());
    // Release empties the records. Without that, the next load would find the element already
    // loaded and report it.
    EXPECT_TRUE(roSorted.m_a_poSortedTransparentFaceInfo.empty());
    m_oDevice.m_fn_vExecute(roLod.m_fn_poGetLoadList());
    EXPECT_EQ(roSorted.m_a_poSortedTransparentFaceInfo.size(), 1u);
    EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT ! "), 0u) << m_oLog.m_fn_strText();
    // Loaded twice without a release: reported, the faces kept.
    m_oDevice.m_fn_vExecute(roLod.m_fn_poGetLoadList());
    // The report's own word and the helper's default module name, also "module", follow each other
    // without a space.
    EXPECT_TRUE(m_oLog.m_fn_bContains("Element of modulemodule already loaded in"));
    EXPECT_EQ(roSorted.m_a_poSortedTransparentFaceInfo.size(), 1u);
}

TEST_F(ModuleTest, PackedModulesTakeTheirCompressionModeAndShareNothing)
{
    const std::vector<SElementGeometry> vecFrame(2, fnRowElement(4));
    Msh_CAnimationLod* poSceneLod = fnAddMeshModule(m_oScene, {vecFrame, vecFrame});
    // Compression is applied to the scene level before any drawing level is made from it; the
    // three cases below then share this one packed module.
    poSceneLod->GetModule(0)->Compress(10, 8, 4);
    ASSERT_TRUE(poSceneLod->GetModule(0)->IsCompressed());

    // The local switch wins; without the shared buffer, the global mode is reported.
    struct SCase
    {
        int m_bLocal, m_bGlobal;
        Draw3D_ECompression m_eMode;
        std::int32_t m_iFlag;
        std::size_t m_uiReports;
    };
    // With both switches on, local wins. Global alone is reported once per element, 2 frames * 2
    // elements = 4, because this level has no shared buffer to unpack into. With both off there is
    // no unpacking and no report.
    const SCase aoCases[] = {
        {1, 1, e_3DCompressionInLocalVB, DLC_Primitive_DecompressInLocalVB, 0},
        {0, 1, e_3DCompressionInGlobalVB, DLC_Primitive_DecompressInGlobalVB, 4},
        {0, 0, e_3DCompressionNo, 0, 0},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_bLocal * 2 + roCase.m_bGlobal);
        m_oContext.m_bLocalDecompression = roCase.m_bLocal;
        m_oContext.m_bGlobalDecompression = roCase.m_bGlobal;
        m_oContext.m_szFileName = "packed.msh";
        // The log keeps the reports of earlier cases, so only the increase since this point
        // belongs to the current one.
        const std::size_t uiBefore = m_oLog.m_fn_uiCount("No compression VB in MSH packed.msh");
        Draw3D_CLod oLod(nullptr, *poSceneLod, m_oContext);
        Draw3D_CModule& roModule = *oLod.m_fn_poGetModule(0);
        EXPECT_EQ(roModule.m_fn_eGetVBCompression(), roCase.m_eMode);
        EXPECT_EQ(roModule.m_fn_eGetIBCompression(), e_3DCompressionNo);
        EXPECT_EQ(m_oLog.m_fn_uiCount("No compression VB in MSH packed.msh") - uiBefore, roCase.m_uiReports);
        for (int i = 0; i < roModule.m_fn_iGetNumElements(); ++i)
        {
            Draw3D_CElement& roElement = *roModule.m_fn_poGetElement(i);
            const Draw3D_CIndexedTriangleList& roList = *roElement.m_fn_poGetIndexedTriangleList();
            // Packed elements reserve nothing in a shared vertex buffer, even in the case where
            // neither switch is on.
            EXPECT_EQ(roList.m_uiReservedVertices, 0u);
            EXPECT_EQ(roList.m_i32Flags & DLC_Primitive_Unpacked, roCase.m_iFlag);
            // A packed element offers no plain vertex array, but its indices are still directly
            // readable.
            EXPECT_EQ(roList.m_pVertices, nullptr);
            EXPECT_NE(roList.m_pui16Indices, nullptr);
            // Either unpacking mode needs a loader; only the local one also has something to undo
            // at release and so gets an unloader.
            EXPECT_EQ(roElement.m_fn_poGetDecompressionLoader() != nullptr, roCase.m_eMode != e_3DCompressionNo);
            EXPECT_EQ(roElement.m_fn_poGetDecompressionUnloader() != nullptr, roCase.m_eMode == e_3DCompressionInLocalVB);
        }
    }

    // Indices into the shared buffer with vertices in a buffer of their own: reported.
    Draw3D_CLod& roPlain = m_fn_roBuild({vecFrame});
    // This element is made directly on a plain module, so the test can hand it a pair of modes
    // that the cases above do not produce.
    Draw3D_CElement oElement(roPlain.m_fn_poGetModule(0));
    Draw3D_SElementArgs oArgs;
    oArgs.m_poModule = roPlain.m_fn_poGetModule(0);
    oArgs.m_iNumWedges = 4;
    oArgs.m_iNumFaces = 1;
    oArgs.m_eVBCompression = e_3DCompressionInLocalVB;
    oArgs.m_eIBCompression = e_3DCompressionInGlobalVB;
    // The arguments describe a small valid element of 4 wedges and 1 face, so the clash between
    // the two modes is what gets reported.
    Draw3D_fnBuildModuleBuffers(oElement, oArgs);
    // The file name in the report is the one the loop above left in the context.
    EXPECT_TRUE(m_oLog.m_fn_bContains("Incompatible compresssion mode between VB and IB in MSH packed.msh"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("m_poModule->GetLod()->GetAnim()->GetAnimBuffer()->GetCompressionVB()"));
}

TEST_F(ModuleTest, BadElementsAndLightsAreReportedAndLeftOut)
{
    // Indices beyond the wedges, faces without wedges: reported, not drawn.
    SElementGeometry oBeyond = fnRowElement(3);
    oBeyond.m_vecFaces = {{0, 1, 2}};
    Msh_CAnimationLod* poSceneLod = fnAddMeshModule(m_oScene, {{oBeyond, fnRowElement(3)}});
    Msh_CModule& roSceneModule = *poSceneLod->GetModule(0);
    // This is the third index of the first element's face. The element has wedges 0 to 2, so 7
    // points past them; the second element is left intact.
    roSceneModule.GetFaces()[2] = 7;
    // The helper already ran this step when it built the module, so it is run again after the
    // edit.
    roSceneModule.InitFrames();
    // Lights 1 and 4 of a record of four.
    roSceneModule.SetNumLights(2);
    roSceneModule.SetLightIndex(0, 1);
    roSceneModule.SetLightIndex(1, 4);
    Draw3D_CLod oLod(nullptr, *poSceneLod, m_oContext);
    Draw3D_CModule& roModule = *oLod.m_fn_poGetModule(0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("indices beyond the wedges for module module"));
    // The limit of 2 keeps the walk within this element's own nodes. Both are code 0, so the list
    // still links onwards but draws nothing here.
    EXPECT_EQ(fn_vecCodes(roModule.m_fn_poGetElement(0)->m_fn_poGetDrawList(), 2), (std::vector<std::int32_t>{0, 0}));
    // The first node is 0 because the context has no materials; the element is still drawn by its
    // 85.
    EXPECT_EQ(fn_vecCodes(roModule.m_fn_poGetElement(1)->m_fn_poGetDrawList(), 2), (std::vector<std::int32_t>{0, 85}));
    EXPECT_TRUE(m_oLog.m_fn_bContains("MenuEngine : Bad parameters"));
    const MultiAPI_CLightRecord& roLights = roModule.m_fn_roGetLightRecord();
    // Only slot 1 is marked. The rejected index leaves the other slots at 0.
    EXPECT_EQ((std::vector<std::int32_t>(roLights.m_ai32Used, roLights.m_ai32Used + 4)), (std::vector<std::int32_t>{0, 1, 0, 0}));

    // A module index outside the level.
    EXPECT_EQ(oLod.m_fn_poGetModule(1), nullptr);
    // The level has just module 0, so index 1 yields null along with a report that names the
    // index.
    EXPECT_TRUE(m_oLog.m_fn_bContains("invalid module index: 1"));
}

TEST_F(ModuleTest, ASortedPackedElementWhoseDeviceLendsNoVerticesIsLeftUnsorted)
{
    MultiAPI_CMaterial oAlpha;
    oAlpha.m_iBlend = MultiAPI_EBlend_Alpha;
    m_oContext.m_vecMaterials = {&oAlpha};
    m_oContext.m_bSorting = 1;
    m_oContext.m_bLocalDecompression = 1;
    m_oContext.m_poDevice = &m_oDevice;
    Msh_CAnimationLod* poSceneLod = fnAddMeshModule(m_oScene, {{fnRowElement(4)}});
    poSceneLod->GetModule(0)->Compress(10, 8, 4);
    Draw3D_CLod oLod(nullptr, *poSceneLod, m_oContext);
    Draw3D_CIndexedTriangleList& roList = *oLod.m_fn_poGetModule(0)->m_fn_poGetElement(0)->m_fn_poGetIndexedTriangleList();
    // Both flags must be set on the one list, otherwise the load below would not go through
    // unpacking followed by sorting.
    ASSERT_EQ(roList.m_i32Flags & (DLC_Primitive_SortFaces | DLC_Primitive_DecompressInLocalVB),
              DLC_Primitive_SortFaces | DLC_Primitive_DecompressInLocalVB);

    // The recording device answers no lock: the unpacking and the sorting find nothing.
    m_oDevice.m_fn_vExecute(oLod.m_fn_poGetLoadList());
    // The missing vertices are reported once, and the element ends up with no face records rather
    // than with partial ones.
    EXPECT_EQ(m_oLog.m_fn_uiCount("Bad data."), 1u);
    EXPECT_TRUE(roList.m_a_poSortedTransparentFaceInfo.empty());
    // The steps asked: the format and buffers, the unpacking (answers, buffers, lock, unlock),
    // the lock for the sorting, its unlock, and the unloader's answers.
    EXPECT_EQ(m_fn_vecRun(), (std::vector<std::int32_t>{71, 77, 94, 96, 77, 91, 92, 91, 92, 94, 96}));
}
