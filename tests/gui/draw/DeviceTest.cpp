// The device base: chain walks (no-op links, nesting, callbacks, chains that come back round),
// single commands, the full-screen flag, the cursor quad and the records' defaults.
#include "FakeDevice.h"

#include "support/LogCapture.h"

#include "core/basic/Assert.h"
#include "core/tools/MatrixStack.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// The log is declared before the device, so it is built first and destroyed last, covering
// whatever the device reports in between.
class DeviceTest : public ::testing::Test
{
protected:
    LogCapture m_oLog;
    FakeDevice m_oDevice;
};

// Links a run of records into one chain.
template <std::size_t N>
void fnLink(std::array<MultiAPI_CCommand, N>& _raoChain)
{
    // Comparing i + 1 with N avoids the wrap of N - 1 for an empty array. Five records get four
    // links, and the last one's next is left as it was. The links are addresses inside the array,
    // so it must not be moved or copied afterwards.
    for (std::size_t i = 0; i + 1 < N; ++i)
        _raoChain[i].next = &_raoChain[i + 1];
}

} // namespace

// Records left with their default code 0 must not end the walk: only a null next does.
TEST_F(DeviceTest, NoOpLinksAreWalkedToTheEnd)
{
    std::array<MultiAPI_CCommand, 5> aoChain;
    fnLink(aoChain);
    aoChain[4].code = 56;
    m_oDevice.m_fn_vExecute(aoChain.data());
    // The device saw every link, the no-op ones included, and nothing else was reported.
    EXPECT_EQ(m_oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{0, 0, 0, 0, 56}));
    EXPECT_FALSE(m_oLog.m_fn_bContains("Command list"));
}

// A nested list finishes before its parent goes on to its next record. The records that open a
// nested list do not reach the device's trace themselves, so eight records give six codes.
TEST_F(DeviceTest, NestedListsRunDepthFirstAndReturn)
{
    std::array<MultiAPI_CCommand, 2> aoInner;
    aoInner[0].code = 61;
    aoInner[1].code = 62;
    fnLink(aoInner);
    std::array<MultiAPI_CCommand, 3> aoMiddle;
    aoMiddle[0].code = 56;
    aoMiddle[1].m_fn_vSet(MultiAPI_ECommand_Execute, aoInner.data(), nullptr);
    aoMiddle[2].code = 66;
    fnLink(aoMiddle);
    std::array<MultiAPI_CCommand, 3> aoOuter;
    aoOuter[0].code = 47;
    aoOuter[1].m_fn_vSet(MultiAPI_ECommand_Execute, aoMiddle.data(), nullptr);
    aoOuter[2].code = 27;
    fnLink(aoOuter);
    m_oDevice.m_fn_vExecute(aoOuter.data());
    EXPECT_EQ(m_oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{47, 56, 61, 62, 66, 27}));
}

// The nesting limit has to end the walk without losing the commands that follow the outermost
// list.
TEST_F(DeviceTest, AListLeadingBackToItselfStopsAtDepth64)
{
    // Two lists nesting each other: the walk is cut with a report and comes back.
    MultiAPI_CCommand aoA[2];
    MultiAPI_CCommand aoB[2];
    aoA[0].code = 61;
    aoA[0].next = &aoA[1];
    aoA[1].m_fn_vSet(MultiAPI_ECommand_Execute, aoB, nullptr);
    aoB[0].code = 56;
    aoB[0].next = &aoB[1];
    aoB[1].m_fn_vSet(MultiAPI_ECommand_Execute, aoA, nullptr);
    // Top opens A at depth 1, A opens B at depth 2, and so on: odd depths run 61 and even depths
    // run 56. The opening of depth 65 is refused.
    MultiAPI_CCommand oTop;
    oTop.m_fn_vSet(MultiAPI_ECommand_Execute, aoA, nullptr);
    MultiAPI_CCommand oAfter;
    oAfter.code = 27;
    oTop.next = &oAfter;
    m_oDevice.m_fn_vExecute(&oTop);
    const std::vector<std::int32_t> vecCodes = m_oDevice.m_fn_vecCodes();
    // Depths 1 to 64 each ran one record, then the walk came back to the top list's end.
    ASSERT_EQ(vecCodes.size(), 65u);
    EXPECT_EQ(vecCodes.back(), 27);
    // One report is enough because the nested execute is the last record of both lists, so no
    // level has anything left to try once the walk returns.
    EXPECT_EQ(m_oLog.m_fn_uiCount("nested deeper than 64"), 1u);
}

// Unlike nesting, a ring of next links adds no depth, so the depth limit cannot catch it and the
// walk must notice the ring itself.
TEST_F(DeviceTest, NextLinksComingBackRoundAreCut)
{
    for (int iLength : {1, 2, 3, 7})
    {
        std::vector<MultiAPI_CCommand> vecChain(static_cast<std::size_t>(iLength));
        // The modulo closes the ring: with length 3 the links go 0, 1, 2 and back to 0, and with
        // length 1 the record points to itself.
        for (int i = 0; i < iLength; ++i)
            vecChain[static_cast<std::size_t>(i)].next = &vecChain[static_cast<std::size_t>((i + 1) % iLength)];
        // Each length is held to its own bound, so earlier runs must not be counted.
        m_oDevice.m_vecRuns.clear();
        m_oDevice.m_fn_vExecute(vecChain.data());
        // Some records may run more than once before the ring is noticed, but never more than
        // three rounds' worth: 3 runs for length 1, 21 for length 7.
        EXPECT_LE(m_oDevice.m_vecRuns.size(), 3u * static_cast<std::size_t>(iLength)) << iLength;
    }
    EXPECT_EQ(m_oLog.m_fn_uiCount("come back round"), 4u);
}

namespace {
// A callback that sends single commands of its own while it runs.
class SendingCallback : public MultiAPI_CCallback
{
public:
    explicit SendingCallback(MultiAPI_CDevice* _poDevice) : m_poDevice(_poDevice) {}
    void m_fn_vCallback() override
    {
        // These go through the same single-command call that is still busy running this callback,
        // which is the re-entry the test is after.
        m_poDevice->m_fn_iCommand(85, nullptr, nullptr);
        m_poDevice->m_fn_iCommand(61, nullptr, nullptr);
    }

private:
    MultiAPI_CDevice* m_poDevice;
};
} // namespace

// The rest of the chain must survive the callback. If the inner commands replaced the outer
// record, its next would be gone and 27 would not run.
TEST_F(DeviceTest, ACallbackSendingCommandsDoesNotOverwriteTheCommandBeingRun)
{
    SendingCallback oCallback(&m_oDevice);
    MultiAPI_CCommand oAfter;
    oAfter.code = 27;
    // The callback arrives as a single command whose next is the rest of a chain.
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_Callback, static_cast<MultiAPI_CCallback*>(&oCallback), &oAfter);
    EXPECT_EQ(m_oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{85, 61, 27}));
}

// A query is answered by the device writing into the record's data pointer. The command is sent
// with null data, so the address found afterwards can only come from the device.
TEST_F(DeviceTest, ASingleCommandsAnswerIsLeftInTheCommandRecord)
{
    Basic_CMatrix oView;
    m_oDevice.m_fnOnRun = [&oView](MultiAPI_CCommand& _roCommand) {
        if (_roCommand.code == MultiAPI_ECommand_GetViewMatrix)
            _roCommand.data = &oView;
    };
    m_oDevice.m_fn_iCommand(MultiAPI_ECommand_GetViewMatrix, nullptr, nullptr);
    EXPECT_EQ(m_oDevice.m_fn_poGetCommand()->data, &oView);
}

// Unset flags are 0xFFFFFFFF, in which the lowest bit is set too, so testing that bit alone would
// answer full screen. The unset value has to be told apart first.
TEST_F(DeviceTest, FullScreenIsFalseAndReportedUntilTheFlagsAreSet)
{
    EXPECT_FALSE(m_oDevice.m_fn_bIsFullScreen());
    EXPECT_TRUE(m_oLog.m_fn_bContains("FULLSCREEN FLAG NOT INITIALIZED"));
    m_oDevice.m_fn_vSetFlags(1);
    EXPECT_TRUE(m_oDevice.m_fn_bIsFullScreen());
    m_oDevice.m_fn_vSetFlags(2);
    EXPECT_FALSE(m_oDevice.m_fn_bIsFullScreen());
    // Still one report: the two queries made after the flags were set added none.
    EXPECT_EQ(m_oLog.m_fn_uiCount("FULLSCREEN FLAG NOT INITIALIZED"), 1u);
}

// Pins the values that code relies on when it has set nothing itself. In several fields -1 marks
// something not yet assigned, such as a material's buffer slot or a texture's device and image
// handles.
TEST_F(DeviceTest, TheBaseStartsWithItsDefaults)
{
    const Menu_CViewport& roViewport = *m_oDevice.m_fn_poGetViewport();
    EXPECT_EQ(roViewport.x, 0);
    EXPECT_EQ(roViewport.m_iWidth, 640);
    EXPECT_EQ(roViewport.m_iHeight, 480);
    EXPECT_EQ(roViewport.m_fScale, 1.0f);
    EXPECT_EQ(m_oDevice.m_fn_poGetRenderDefaults()->m_uiColor, 0xFFAAAAAAu);
    EXPECT_EQ(m_oDevice.m_fn_poGetRenderDefaults()->m_fDensity, 0.4f);
    EXPECT_STREQ(m_oDevice.m_fn_poGetMemoryBlock()->m_fn_szGetName(), "Multi API Memory Block");
    ASSERT_NE(m_oDevice.m_fn_poGetMatrixStack(), nullptr);
    EXPECT_EQ(m_oDevice.m_fn_poGetMatrixStack()->m_fn_iGetSize(), 16);
    EXPECT_EQ(m_oDevice.m_fn_uiGetFlags(), 0xFFFFFFFFu);

    const MultiAPI_CMaterial& roMaterial = *m_oDevice.m_fn_poGetDefaultMaterial();
    for (int i = 0; i < MULTIAPI_MAX_STAGES; ++i)
    {
        EXPECT_EQ(roMaterial.m_aoStages[i].m_iColorOp, 17);
        EXPECT_EQ(roMaterial.m_aoStages[i].m_iAlphaOp, 17);
        // Each stage knows its own position, so the indices must differ even though the operations
        // are alike.
        EXPECT_EQ(roMaterial.m_aoStages[i].m_iStageIndex, i);
    }
    EXPECT_EQ(roMaterial.m_oDepth.m_iFlags, 3);
    EXPECT_EQ(roMaterial.m_oDepth.m_iMode, 8);
    EXPECT_EQ(roMaterial.m_oDepth.m_iCompare, 2);
    EXPECT_EQ(roMaterial.m_iCull, 1);
    EXPECT_EQ(roMaterial.m_iBlend, 4);
    EXPECT_EQ(roMaterial.m_iBufferSlot, -1);
    EXPECT_EQ(roMaterial.m_fn_poGetTextureOwner(), nullptr);

    const MultiAPI_CTexture oTexture;
    EXPECT_EQ(oTexture.m_iOne, 1);
    EXPECT_EQ(oTexture.m_iDeviceHandle, -1);
    EXPECT_EQ(oTexture.m_iImageHandle, -1);
    EXPECT_EQ(oTexture.m_fn_szGetName(), nullptr);
    EXPECT_EQ(oTexture.m_afParameters[7], -1.0f);
}

// The stride of 28 is seven 4-byte fields: x, y, z, rhw, colour, u and v. Corners run left to
// right, then down, and the two triangles 0 2 1 and 2 3 1 share the diagonal between corners 1 and
// 2.
TEST_F(DeviceTest, TheCursorQuadSpansThirtyTwoPixelsFromMinusAHalf)
{
    const MultiAPI_CPrimitiveList& roQuad = *m_oDevice.m_fn_poGetCursorQuad();
    EXPECT_EQ(roQuad.m_iPrimitiveCount, 2);
    EXPECT_EQ(roQuad.m_iIndexCount, 6);
    EXPECT_EQ(roQuad.m_iVertexCount, 4);
    EXPECT_EQ(roQuad.m_iStride, 28);
    const std::uint16_t* pui16Indices = roQuad.m_pui16Indices;
    EXPECT_EQ((std::vector<std::uint16_t>(pui16Indices, pui16Indices + 6)), (std::vector<std::uint16_t>{0, 2, 1, 2, 3, 1}));
    struct SCorner
    {
        float x, y, u, v;
    };
    // Each side runs from -0.5 to 31.5, which is 32 pixels, while the texture coordinates cover
    // the whole image from 0 to 1.
    const SCorner aoExpected[4] = {{-0.5f, -0.5f, 0, 0}, {31.5f, -0.5f, 1, 0}, {-0.5f, 31.5f, 0, 1}, {31.5f, 31.5f, 1, 1}};
    const auto* poVertices = static_cast<const MultiAPI_CVertex2D*>(roQuad.m_pVertices);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(poVertices[i].x, aoExpected[i].x) << i;
        EXPECT_EQ(poVertices[i].y, aoExpected[i].y) << i;
        EXPECT_EQ(poVertices[i].u, aoExpected[i].u) << i;
        EXPECT_EQ(poVertices[i].v, aoExpected[i].v) << i;
        EXPECT_EQ(poVertices[i].z, 0.01f);
        EXPECT_EQ(poVertices[i].rhw, 1.0f);
        EXPECT_EQ(poVertices[i].m_uiColor, 0xFFFFFFFFu);
    }
    // Resizing rewrites the vertices in place, so the pointer taken earlier sees the change. At
    // 1600 the quad is 64 wide, twice its first size, and its far edge lies at 64 - 0.5 = 63.5.
    m_oDevice.m_fn_vResizeCursor(1600);
    EXPECT_EQ(poVertices[3].x, 63.5f);
}

namespace {
// Counts its own destructions through a pointer, so the counter must outlive the owner.
class CountedOwner : public MultiAPI_CTextureOwner
{
public:
    explicit CountedOwner(int* _piDeleted) : m_piDeleted(_piDeleted) {}
    ~CountedOwner() override { ++*m_piDeleted; }
    MultiAPI_CTexture* m_fn_poGetOwnTexture() override { return nullptr; }

private:
    int* m_piDeleted;
};
} // namespace

// Materials share the owner by counting their holds on it. A copied material takes a hold of its
// own, so clearing the first one deletes nothing.
TEST(MaterialRecordTest, ATextureOwnerLivesAsLongAsAMaterialHoldsIt)
{
    int iDeleted = 0;
    // Never deleted here: the last material to let go does that.
    auto* poOwner = new CountedOwner(&iDeleted);
    {
        MultiAPI_CMaterial oMaterial;
        oMaterial.m_fn_vSetTextureOwner(poOwner);
        MultiAPI_CMaterial oCopy(oMaterial);
        oMaterial.m_fn_vSetTextureOwner(nullptr);
        EXPECT_EQ(iDeleted, 0);
        EXPECT_EQ(oCopy.m_fn_poGetTextureOwner(), poOwner);
    }
    // The copy was the last holder and left scope with the block. Exactly 1 rules out both a leak
    // and a second delete.
    EXPECT_EQ(iDeleted, 1);
}
