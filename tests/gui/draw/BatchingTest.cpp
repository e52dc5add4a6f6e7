// The tween, the material buffer and the transparent buffer over a recording device.
#include "FakeDevice.h"

#include "support/LogCapture.h"

#include "gui/draw/MaterialBuffer.h"
#include "gui/draw/TransparentBuffer.h"
#include "gui/draw/Tween.h"

#include "core/tools/MatrixStack.h"

#include <gtest/gtest.h>

namespace {

// Wraps the vector's own storage without copying, so the vector must outlive the list and must not
// be resized while the list is in use. The default stride of 36 is the nine 4-byte fields of
// MultiAPI_CVERTEX: position, normal, colour and one texture coordinate pair.
MultiAPI_CPrimitiveList fnTweenList(std::vector<MultiAPI_CVERTEX>& _rvecVertices, int _iStride = 36)
{
    MultiAPI_CPrimitiveList oList;
    oList.m_pVertices = _rvecVertices.data();
    oList.m_iVertexCount = static_cast<std::int32_t>(_rvecVertices.size());
    oList.m_iStride = _iStride;
    oList.SetPrimitiveCount(1);
    return oList;
}

} // namespace

// Only the positions are mixed. List B carries 9s and a zero colour in its other fields, so a
// normal, colour or texture coordinate taken from B would show at once.
TEST(TweenTest, BlendsPositionsAndKeepsTheRestOfListA)
{
    // Second vertex at alpha 0.25: B is at the origin, so A simply shrinks to three quarters, (4,
    // 8, -4) becoming (3, 6, -3). In the first vertex A is at the origin, so a quarter of B's (8,
    // 4, 4) is left, which is (2, 1, 1).
    std::vector<MultiAPI_CVERTEX> vecA = {{0, 0, 0, 1, 2, 3, 0xFF112233, 0.25f, 0.5f}, {4, 8, -4, 0, 0, 1, 0x80000000, 1, 1}};
    std::vector<MultiAPI_CVERTEX> vecB = {{8, 4, 4, 9, 9, 9, 0, 9, 9}, {0, 0, 0, 9, 9, 9, 0, 9, 9}};
    MultiAPI_CPrimitiveList oA = fnTweenList(vecA);
    MultiAPI_CPrimitiveList oB = fnTweenList(vecB);
    MultiAPI_CTween oTween(&oA, &oB);
    oTween.m_fn_vTween(0.25f);
    const MultiAPI_CPrimitiveList& roOut = *oTween.m_fn_poGetOutput();
    ASSERT_EQ(roOut.m_iVertexCount, 2);
    EXPECT_EQ(roOut.m_iPrimitiveCount, 1);
    const auto* poOut = static_cast<const MultiAPI_CVERTEX*>(roOut.m_pVertices);
    // A × 0.75 + B × 0.25.
    EXPECT_FLOAT_EQ(poOut[0].x, 2.0f);
    EXPECT_FLOAT_EQ(poOut[0].y, 1.0f);
    EXPECT_FLOAT_EQ(poOut[0].z, 1.0f);
    EXPECT_FLOAT_EQ(poOut[1].x, 3.0f);
    EXPECT_FLOAT_EQ(poOut[1].y, 6.0f);
    EXPECT_FLOAT_EQ(poOut[1].z, -3.0f);
    EXPECT_EQ(poOut[0].nx, 1.0f);
    EXPECT_EQ(poOut[0].m_uiColor, 0xFF112233u);
    EXPECT_EQ(poOut[0].v, 0.5f);
}

// A refused tween reports its reason and leaves the output's vertex pointer null, which is how a
// caller can tell that nothing was blended.
TEST(TweenTest, RefusesListsItCannotBlend)
{
    LogCapture oLog;
    std::vector<MultiAPI_CVERTEX> vecTwo(2);
    std::vector<MultiAPI_CVERTEX> vecThree(3);
    MultiAPI_CPrimitiveList oTwo = fnTweenList(vecTwo);
    MultiAPI_CPrimitiveList oThree = fnTweenList(vecThree);
    // Same two vertices as oTwo, with a stride of 28 instead of 36, so the counts agree and only
    // the vertex type can be the reason for the refusal.
    MultiAPI_CPrimitiveList oOddStride = fnTweenList(vecTwo, 28);
    struct SCase
    {
        MultiAPI_CPrimitiveList* m_poB;
        float m_fAlpha;
        const char* m_szReport;
    };
    // Each case spoils one thing: the vertex count (2 against 3), the stride, then alpha above 1
    // and below 0. The alpha cases blend oTwo with itself, so the lists are certain to be
    // compatible.
    const SCase aoCases[] = {
        {&oThree, 0.5f, "Tweening incompatible datas"},
        {&oOddStride, 0.5f, "Tween avec un type de vertex inconnu"},
        {&oTwo, 1.5f, "Tween alpha faux"},
        {&oTwo, -0.1f, "Tween alpha faux"},
    };
    for (const SCase& roCase : aoCases)
    {
        // A new tween for each case keeps one refusal's output from being mistaken for the next
        // one's.
        MultiAPI_CTween oTween(&oTwo, roCase.m_poB);
        oTween.m_fn_vTween(roCase.m_fAlpha);
        EXPECT_EQ(oTween.m_fn_poGetOutput()->m_pVertices, nullptr) << roCase.m_szReport;
        EXPECT_TRUE(oLog.m_fn_bContains(roCase.m_szReport)) << roCase.m_szReport;
    }
}

// Materials get slots in the order they are first added, and the chains are held back until the
// end call. That call then sets each material once and runs all of its chains, whatever order they
// were added in.
TEST(MaterialBufferTest, RunsChainsGroupedByMaterialAndFreesTheirSlots)
{
    LogCapture oLog;
    FakeDevice oDevice;
    std::vector<std::int32_t> vecFlags;
    // Notes the device's material buffer flag at the moment each command runs, because the value
    // seen during the flush differs from the one left after it.
    oDevice.m_fnOnRun = [&](MultiAPI_CCommand&) { vecFlags.push_back(oDevice.m_fn_iGetMaterialBufferFlag()); };
    MaterialBuffer oBuffer(&oDevice, 33);
    MultiAPI_CMaterial oFirst;
    MultiAPI_CMaterial oSecond;
    MultiAPI_CCommand oDrawA, oDrawB, oDrawC;
    oDrawA.code = 85;
    oDrawB.code = 51;
    oDrawC.code = 56;

    // Adding before the begin call is refused with a report, and nothing is queued.
    EXPECT_FALSE(oBuffer.m_fn_bAdd(&oFirst, &oDrawA));
    EXPECT_TRUE(oLog.m_fn_bContains("Material buffer not begun."));
    oBuffer.m_fn_vBegin();
    EXPECT_TRUE(oBuffer.m_fn_bAdd(&oFirst, &oDrawA));
    EXPECT_TRUE(oBuffer.m_fn_bAdd(&oSecond, &oDrawB));
    // oFirst already holds slot 0, so this chain joins that slot and no third one is opened.
    EXPECT_TRUE(oBuffer.m_fn_bAdd(&oFirst, &oDrawC));
    EXPECT_EQ(oFirst.m_iBufferSlot, 0);
    EXPECT_EQ(oSecond.m_iBufferSlot, 1);
    // Beginning again without an end drops what was queued: both materials get slot -1 back and
    // the count returns to 0. The three chains must therefore be added afresh below.
    oBuffer.m_fn_vBegin();
    EXPECT_TRUE(oLog.m_fn_bContains("Material buffer already begun."));
    EXPECT_EQ(oFirst.m_iBufferSlot, -1);
    EXPECT_EQ(oBuffer.m_fn_iGetNumMaterials(), 0);

    oBuffer.m_fn_bAdd(&oFirst, &oDrawA);
    oBuffer.m_fn_bAdd(&oSecond, &oDrawB);
    oBuffer.m_fn_bAdd(&oFirst, &oDrawC);
    oBuffer.m_fn_vEnd();
    // Added as A, B, C but run as A, C, B: 66 carries oFirst, followed by its chains 85 and 56,
    // then 66 carries oSecond, followed by 51. Grouping saves a third material change.
    EXPECT_EQ(oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{66, 85, 56, 66, 51}));
    EXPECT_EQ(oDevice.m_vecRuns[0].m_pData, &oFirst);
    EXPECT_EQ(oDevice.m_vecRuns[3].m_pData, &oSecond);
    // All five commands ran with the flag at 0, and it is 1 once the flush is over.
    EXPECT_EQ(vecFlags, (std::vector<std::int32_t>(5, 0)));
    EXPECT_EQ(oDevice.m_fn_iGetMaterialBufferFlag(), 1);
    // Slots must go back to -1 after the flush, since the slot is stored in the material itself
    // and a stale one would point into a later batch.
    EXPECT_EQ(oFirst.m_iBufferSlot, -1);
    EXPECT_EQ(oSecond.m_iBufferSlot, -1);
    EXPECT_FALSE(oBuffer.m_fn_bIsBegun());
    oBuffer.m_fn_vEnd();
    EXPECT_TRUE(oLog.m_fn_bContains("Material buffer not begun."));
}

// A count of 32 is reported, yet the buffer stays usable and takes 33 materials. Of the 34 offered
// the last is refused and keeps slot -1, so it is never mistaken for a queued one.
TEST(MaterialBufferTest, SmallCountsAndAFullBufferAreReported)
{
    LogCapture oLog;
    FakeDevice oDevice;
    MaterialBuffer oBuffer(&oDevice, 32);
    EXPECT_TRUE(oLog.m_fn_bContains("Bad parameter."));
    oBuffer.m_fn_vBegin();
    // Distinct materials are needed here, since a repeated one would share its slot and never fill
    // the buffer.
    std::vector<MultiAPI_CMaterial> vecMaterials(34);
    MultiAPI_CCommand oDraw;
    int iAdded = 0;
    for (MultiAPI_CMaterial& roMaterial : vecMaterials)
        iAdded += oBuffer.m_fn_bAdd(&roMaterial, &oDraw) ? 1 : 0;
    EXPECT_EQ(iAdded, 33);
    EXPECT_TRUE(oLog.m_fn_bContains("Material buffer full."));
    EXPECT_EQ(vecMaterials[33].m_iBufferSlot, -1);
    oBuffer.m_fn_vEnd();
}

namespace {

// Stands in for the device's answers: the buffer asks for the view matrix and the index memory
// through commands, and reads the reply from the command's data pointer.
class TransparentBufferTest : public ::testing::Test
{
protected:
    TransparentBufferTest()
    {
        // The view looks down +z from the origin: depth is z.
        m_oDevice.m_fnOnRun = [this](MultiAPI_CCommand& _roCommand) {
            if (_roCommand.code == MultiAPI_ECommand_GetViewMatrix)
                _roCommand.data = &m_oView;
            else if (_roCommand.code == MultiAPI_ECommand_LockIndices)
                _roCommand.data = m_bLockAnswers ? m_aui16Indices : nullptr;
        };
    }

    LogCapture m_oLog;
    FakeDevice m_oDevice;
    Basic_CMatrix m_oView;
    // Set to false to make the index lock answer null, as a failed lock would.
    bool m_bLockAnswers = true;
    // Three triangles of three indices each. Starting in rising order makes any reordering of
    // faces visible.
    std::uint16_t m_aui16Indices[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
};

} // namespace

// Faces are sorted when an object is added, by rewriting its indices in place, while whole objects
// are sorted for the flush.
TEST_F(TransparentBufferTest, SortsFacesAndObjectsFarthestFirst)
{
    TransparentBuffer oBuffer(&m_oDevice, 100.0f, 17);
    MultiAPI_CPrimitiveList oList;
    oList.SetPrimitiveCount(3);
    // The faces lie at depths 1, 5 and 3, so farthest first is face 1, face 2, face 0, and the
    // index triples become 3 4 5, 6 7 8, 0 1 2.
    const Basic_CVector aoFaceCentres[3] = {{0, 0, 1}, {0, 0, 5}, {0, 0, 3}};
    MultiAPI_CCommand oNear, oFar;
    oNear.code = 85;
    oFar.code = 56;
    MultiAPI_CTransparentItem oNearItem{{0, 0, 2}, &oList, aoFaceCentres, &oNear};
    // With no list and no face centres there are no faces to sort, but the object still takes its
    // place in the drawing order.
    MultiAPI_CTransparentItem oFarItem{{0, 0, 10}, nullptr, nullptr, &oFar};
    // The stack's top moves the object 1 further away.
    Basic_CMatrix* poTop = m_oDevice.m_fn_poGetMatrixStack()->m_fn_poGetMatrix(0);
    // Row 3 holds the translation, so the near item's centre goes from 2 to 3 and the far one's
    // from 10 to 11.
    poTop->m[3][2] = 1.0f;
    EXPECT_FLOAT_EQ(oBuffer.m_fn_fGetViewDepth(oNearItem), 3.0f);

    ASSERT_TRUE(oBuffer.m_fn_bAdd(&oNearItem));
    ASSERT_TRUE(oBuffer.m_fn_bAdd(&oFarItem));
    EXPECT_EQ(std::vector<std::uint16_t>(m_aui16Indices, m_aui16Indices + 9),
              (std::vector<std::uint16_t>{3, 4, 5, 6, 7, 8, 0, 1, 2}));
    EXPECT_EQ(oBuffer.m_fn_iGetSortedFaces(), 3);
    // Adding already ran commands for the matrix and the lock. Clearing them leaves only what the
    // flush sends, which is the far object's 56 before the near one's 85.
    m_oDevice.m_vecRuns.clear();
    oBuffer.m_fn_vFlush();
    EXPECT_EQ(m_oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{56, 85}));
    EXPECT_EQ(oBuffer.m_fn_iGetNumItems(), 0);
}

// Both objects are accepted for drawing although neither has its faces sorted: the first lies at
// depth 9, beyond the limit of 4, and the second is near enough but its indices cannot be locked.
TEST_F(TransparentBufferTest, LeavesFacesOfFarOrUnlockableObjectsAlone)
{
    TransparentBuffer oBuffer(&m_oDevice, 4.0f, 16);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Bad parameter."));
    MultiAPI_CPrimitiveList oList;
    oList.SetPrimitiveCount(3);
    const Basic_CVector aoFaceCentres[3] = {{0, 0, 1}, {0, 0, 5}, {0, 0, 3}};
    MultiAPI_CCommand oDraw;
    MultiAPI_CTransparentItem oFar{{0, 0, 9}, &oList, aoFaceCentres, &oDraw};
    ASSERT_TRUE(oBuffer.m_fn_bAdd(&oFar));
    // Turned off only now, so the far object was added with a working lock and the distance alone
    // explains its untouched indices.
    m_bLockAnswers = false;
    MultiAPI_CTransparentItem oNear{{0, 0, 1}, &oList, aoFaceCentres, &oDraw};
    ASSERT_TRUE(oBuffer.m_fn_bAdd(&oNear));
    EXPECT_TRUE(m_oLog.m_fn_bContains("IB not locked."));
    EXPECT_EQ(std::vector<std::uint16_t>(m_aui16Indices, m_aui16Indices + 9),
              (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(oBuffer.m_fn_iGetSortedFaces(), 0);
    oBuffer.m_fn_vFlush();
}
