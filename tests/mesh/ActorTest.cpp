// Actor types, actor sectors, actors and cameras.
#include "MeshTestSupport.h"

#include "mesh/Actor.h"
#include "mesh/ActorSector.h"
#include "mesh/ActorType.h"
#include "mesh/Camera.h"

#include "core/chunk/ChunkLoad.h"

namespace {

using ActorTest = MeshFixture;

// Adds an actor to the sector.
Msh_CActor* fnAddActor(Msh_CActorSector& _roSector, const char* _szName, int _iType, float _fX, float _fRadius)
{
    // AddActor returns an index, which GetActor turns into the pointer that the setters fill and
    // the caller gets back. The actor lies at y = z = 0, so bounds can be worked out along x
    // alone.
    Msh_CActor* poActor = _roSector.GetActor(_roSector.AddActor());
    poActor->SetName(_szName);
    poActor->SetTypeIndex(_iType);
    poActor->SetPosition(_fX, 0.0f, 0.0f);
    poActor->SetRadius(_fRadius);
    return poActor;
}

TEST_F(ActorTest, ASectorBoundsTheSpheresOfItsActors)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_CActorSector oSector(&oScene);
    // The bounds are asked for before the first actor exists; the call must return and leave a
    // report.
    oSector.ComputeBounds();
    EXPECT_TRUE(m_oReports.m_fn_bSaw("actor sector with no actor"));

    fnAddActor(oSector, "a", 0, 1.0f, 2.0f);
    oSector.ComputeBounds();
    EXPECT_EQ(std::vector<float>(oSector.GetPosition(), oSector.GetPosition() + 3), (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(oSector.GetRadius(), 2.0f);
    EXPECT_EQ(oSector.GetActorCapacity(), 32);

    // Spheres from -1 to 11 along x: centre 5, radius 6.
    fnAddActor(oSector, "b", 0, 10.0f, 1.0f);
    // The first sphere reaches down to 1 - 2 = -1 and the second up to 10 + 1 = 11, so the centre
    // is (-1 + 11) / 2 and the radius (11 - -1) / 2. The bounds are computed again here because
    // the new values depend on both actors.
    oSector.ComputeBounds();
    EXPECT_EQ(oSector.GetPosition()[0], 5.0f);
    EXPECT_EQ(oSector.GetRadius(), 6.0f);
    EXPECT_EQ(oSector.GetActor(2), nullptr);
}

TEST_F(ActorTest, CopyAppendsTheActorsWithTheirTypesFoundByName)
{
    Msh_Scene oOther(&m_oBlock);
    oOther.AddActorType("tree");
    oOther.AddActorType("house");
    Msh_CActorSector oSource(&oOther);
    oSource.SetName("source");
    fnAddActor(oSource, "t1", 0, 1.0f, 1.0f);
    fnAddActor(oSource, "h1", 1, 2.0f, 1.0f);
    fnAddActor(oSource, "t2", 0, 3.0f, 1.0f);

    Msh_Scene oScene(&m_oBlock);
    // The two scenes add the same types in opposite order, so tree moves from index 0 to 1 and
    // house from 1 to 0. Copying the raw indices would swap the types and fail the checks below.
    oScene.AddActorType("house");
    oScene.AddActorType("tree");
    struct SCase
    {
        const char* m_szCase;
        int m_iActorsBefore;
        int m_iActorsAfter;
    };
    const SCase aoCases[] = {{"into an empty sector", 0, 3}, {"into a sector of two", 2, 5}};
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szCase);
        Msh_CActorSector oSector(&oScene);
        for (int i = 0; i < roCase.m_iActorsBefore; ++i)
            fnAddActor(oSector, "old", 0, 0.0f, 1.0f);
        oSector.Copy(oSource, oOther);
        ASSERT_EQ(oSector.GetNumActors(), roCase.m_iActorsAfter);
        EXPECT_STREQ(oSector.GetName(), "source");
        // "h1" is second in the source, so it lands one past the first appended actor: index 1 in
        // the empty sector, 3 in the sector of two.
        const Msh_CActor* poHouse = oSector.GetActor(roCase.m_iActorsBefore + 1);
        EXPECT_STREQ(poHouse->GetName(), "h1");
        EXPECT_EQ(poHouse->GetTypeIndex(), 0);
        EXPECT_EQ(oSector.GetActor(roCase.m_iActorsBefore)->GetTypeIndex(), 1);
        EXPECT_EQ(poHouse->GetPosition()[0], 2.0f);
    }

    // A type the receiving scene lacks.
    Msh_Scene oBare(&m_oBlock);
    oBare.AddActorType("house");
    Msh_CActorSector oSector(&oBare);
    oSector.SetName("kept");
    // The actors are appended even so: the first tree gets index -1, and the house, which is
    // found, gets 0. This sector already has a name and keeps it, while the unnamed sectors above
    // took "source".
    oSector.Copy(oSource, oOther);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("actor type tree not found"));
    EXPECT_STREQ(oSector.GetName(), "kept");
    EXPECT_EQ(oSector.GetActor(0)->GetTypeIndex(), -1);
    EXPECT_EQ(oSector.GetActor(1)->GetTypeIndex(), 0);
}

TEST_F(ActorTest, SectorsAndTypesSaveAndLoadBack)
{
    Msh_Scene oScene(&m_oBlock);
    oScene.AddActorType("tree");
    oScene.AddActorType("house");
    Msh_CActorSector* poSector = oScene.GetActorSector(oScene.AddActorSector("north"));
    fnAddActor(*poSector, "t1", 1, 4.0f, 0.5f);
    const float afPosition[3] = {1, 2, 3};
    // Position and radius are set by hand to values that do not match the single actor at x = 4
    // with radius 0.5. Bounds computed anew on load would therefore differ from the stored ones.
    poSector->SetPosition(afPosition);
    poSector->SetRadius(7.0f);
    oScene.AddActorSector("flat");

    const TPicBytes vecSaved = m_fn_vecSave(oScene);
    Msh_Scene oLoaded(&m_oBlock);
    ASSERT_EQ(m_fn_eLoadBytes(oLoaded, vecSaved), C_File_eError_OK);
    ASSERT_EQ(oLoaded.GetNumActorTypes(), 2);
    EXPECT_STREQ(oLoaded.GetActorType(1)->GetName(), "house");
    ASSERT_EQ(oLoaded.GetNumActorSectors(), 2);
    EXPECT_TRUE(*oLoaded.GetActorSector(0) == *poSector);
    EXPECT_TRUE(*oLoaded.GetActorSector(1) == *oScene.GetActorSector(1));
    // Saving the loaded scene must give the first save's bytes again, which also catches a stored
    // value that the equality operators might not compare.
    EXPECT_EQ(m_fn_vecSave(oLoaded, false, "again.msh"), vecSaved);

}

TEST_F(ActorTest, ASectorOfRadiusZeroWritesNoRadius)
{
    Msh_Scene oScene(&m_oBlock);
    oScene.AddActorSector("flat");
    // No radius is expected between the three floats of chunk 97 and the empty array of chunk 99.
    // The whole output is compared, so one extra chunk would fail the test.
    EXPECT_EQ(m_fn_vecSave(oScene), CChunkBytes()
                                       .m_fn_roOpenItem(6, 96, "flat")
                                       .m_fn_roOpen(97)
                                       .m_fn_roFloats({0, 0, 0})
                                       .m_fn_roClose()
                                       .m_fn_roOpen(99)
                                       .m_fn_roArray(0)
                                       .m_fn_roArrayEnd()
                                       .m_fn_roClose()
                                       .m_fn_vecCloseItem());
}

TEST_F(ActorTest, CamerasCopyAndCarryTheirPayload)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_CCamera oCamera(&oScene);
    EXPECT_EQ(oCamera.GetFactor(), 1.0f);
    EXPECT_EQ(oCamera.GetMatrix()[15], 1.0f);
    oCamera.SetName("cam");
    // A null name leaves the earlier one in place.
    oCamera.SetName(nullptr);
    EXPECT_STREQ(oCamera.GetName(), "cam");
    float afMatrix[16] = {};
    afMatrix[12] = 5.0f;
    oCamera.SetMatrix(afMatrix);
    oCamera.SetFactor(0.5f);

    Msh_CCamera oNamed(&oScene);
    oNamed.SetName("mine");
    oNamed.Copy(oCamera);
    EXPECT_STREQ(oNamed.GetName(), "mine");
    EXPECT_EQ(oNamed.GetMatrix()[12], 5.0f);
    EXPECT_EQ(oNamed.GetFactor(), 0.5f);

    // The payload: chunk 2 the factor, then chunk 1 the matrix; read back in any order.
    Mem_CBlock oBlock(MEM_eBlockMode_WithFree, 0x10000, "camera");
    Chk_CSave oSave(&oBlock);
    ASSERT_EQ(oSave.vOpenFile("camera", false, true), C_File_eError_OK);
    oSave.vOpenChunk(7, "cam");
    oCamera.Save(oSave);
    oSave.vCloseChunk(7);
    const auto* pBytes = static_cast<const std::uint8_t*>(oSave.m_fn_pGetMemory());
    // The bytes are copied while the file is still open, so the comparison and the load below do
    // not depend on what vCloseFile does with that memory.
    const TPicBytes vecSaved(pBytes, pBytes + oSave.m_fn_iGetSize());
    oSave.vCloseFile();
    CChunkBytes oExpected;
    oExpected.m_fn_roOpen(7, "cam").m_fn_roOpen(2).m_fn_roFloats({0.5f}).m_fn_roClose().m_fn_roOpen(1);
    for (const float fValue : afMatrix)
        oExpected.m_fn_roFloats({fValue});
    oExpected.m_fn_roClose().m_fn_roClose();
    EXPECT_EQ(vecSaved, oExpected.m_vecBytes);

    Chk_CLoad oLoad(&oBlock);
    ASSERT_EQ(oLoad.vOpenFile("camera", nullptr, vecSaved.data(), static_cast<unsigned int>(vecSaved.size())),
              C_File_eError_OK);
    oLoad.vOpenChunk(7);
    Msh_CCamera oLoaded(&oScene);
    // The name is set by hand to match oCamera, so the equality below does not depend on Load for
    // it.
    oLoaded.SetName("cam");
    oLoaded.Load(oLoad);
    oLoad.vCloseChunk(7);
    oLoad.vCloseFile();
    EXPECT_TRUE(oLoaded == oCamera);
}

} // namespace
