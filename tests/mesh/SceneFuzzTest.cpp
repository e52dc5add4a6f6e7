// Damaged mesh files: every cut of each fixture, and copies with random damage (fixed seeds). A
// load must answer OK, or refuse the file (C_File_eError_OPEN) and leave the scene empty with
// its file name; never read beyond the data (the sanitizers watch) nor crash. A refused file
// merges nothing.
#include "MeshTestSupport.h"

#include "support/FileMutator.h"

#include "mesh/Actor.h"
#include "mesh/ActorSector.h"
#include "mesh/Animation.h"
#include "mesh/AnimationLod.h"
#include "mesh/Attribute.h"
#include "mesh/Curve.h"
#include "mesh/Element.h"
#include "mesh/InstanceGroup.h"
#include "mesh/Lattice.h"
#include "mesh/Light.h"
#include "mesh/Material.h"
#include "mesh/Mesh.h"
#include "mesh/Module.h"
#include "mesh/Set.h"
#include "mesh/Spline.h"
#include "mesh/SplineZone.h"
#include "mesh/Texture.h"

#include <memory>
#include <random>

namespace {

// Words a damage may write: counts at their limits and the chunk framing's tags.
constexpr std::uint32_t g_auiMeshFuzzWords[] = {0u,          1u,          2u,          3u,          0xFFFFFFFFu,
                                                0x7FFFFFFFu, 0x80000000u, 0x00000400u, 0x0000FFFFu, 0x00010000u,
                                                0xAAAAAAAAu, 0xBBBBBBBBu, 0xCCCCCCCCu, 0xDDDDDDDDu, 0xEEEEEEEEu,
                                                16u,         32u,         48u,         65u,         96u};
// Each copy is a whole load of the damaged fixture, so this number sets how long the random test
// runs, and together with the seed it decides how many refusals are met.
constexpr int g_iMeshDamagedCopies = 300;

// Holds a counting log hook in place for the length of a test, so that a test can ask both what a
// load answered and whether anything was reported on the way.
class SceneFuzzTest : public MeshFixture
{
protected:
    void SetUp() override
    {
        // The base is set up before the counter goes in, and TearDown undoes the two in the
        // opposite order.
        MeshFixture::SetUp();
        m_poPrevious = Log_fnSetHook(&m_oCounter);
    }
    void TearDown() override
    {
        // The counter is a member and dies with the fixture, so the log must be given its earlier
        // hook back before that.
        Log_fnSetHook(m_poPrevious);
        MeshFixture::TearDown();
    }

    // Loads the bytes: the answer, with the scene emptied on a refusal.
    C_File_EError m_fn_eLoadDamaged(const TPicBytes& _vecBytes)
    {
        // A new scene for each load, so that nothing left by an earlier file can be taken for a
        // remnant of this one.
        Msh_Scene oScene(&m_oBlock);
        const C_File_EError eResult = m_fn_eLoadBytes(oScene, _vecBytes, "damaged.msh");
        if (eResult != C_File_eError_OK)
        {
            EXPECT_EQ(eResult, C_File_eError_OPEN);
            EXPECT_STREQ(oScene.GetFileName(), "damaged.msh");
            // The counts are added up and compared once: as long as none is negative, a sum of 0
            // means that each of them is 0.
            EXPECT_EQ(oScene.GetNumTextures() + oScene.GetNumMaterials() + oScene.GetNumMeshes() +
                          oScene.GetNumActorTypes() + oScene.GetNumActorSectors() + oScene.GetNumAnimations() +
                          oScene.GetNumLights() + oScene.GetNumSets() + oScene.GetNumCurves() +
                          oScene.GetNumAttributes() + oScene.GetNumAnimationInstances() +
                          oScene.GetNumInstanceGroups(),
                      0);
            // The spline is asked without a null check, so a refused scene must still own one,
            // without vertices or locators; the spline zone must be gone altogether.
            EXPECT_EQ(oScene.GetSpline()->m_fn_iGetNumVertices() + oScene.GetSpline()->m_fn_iGetNumLocators(), 0);
            EXPECT_EQ(oScene.GetSplineZone(), nullptr);
        }
        else
            // What was loaded can be written again.
            EXPECT_EQ(oScene.Save("resaved.msh"), C_File_eError_OK);
        // The callers judge the answer differently: the cuts demand a refusal, the random damage
        // accepts either outcome and counts the refusals.
        return eResult;
    }

    // Keeps counting through all the loads of a test, so it is compared with its value before a
    // load and not with zero.
    CReportCounter m_oCounter;

private:
    Log_CHook* m_poPrevious = nullptr;
};

// Tries each length from 0 to one byte short of the whole, so the empty file is among the cuts.
// The bytes tried add up to about half the square of the file's size: a larger fixture slows this
// test quickly.
TEST_F(SceneFuzzTest, EveryCutOfAFileIsRefused)
{
    for (const bool bCompress : {false, true})
    {
        SCOPED_TRACE(bCompress ? "compressed" : "plain");
        // The file of every kind as it is kept; the static one compressed by the library.
        TPicBytes vecFile = fnReadPicFile(fnMeshFixture(bCompress ? "static" : "every-kind"));
        if (bCompress)
        {
            Msh_Scene oScene(&m_oBlock);
            ASSERT_EQ(m_fn_eLoadBytes(oScene, vecFile), C_File_eError_OK);
            vecFile = m_fn_vecSave(oScene, true);
        }
        // The whole file must load first, or the refusals below would say nothing about the cuts.
        ASSERT_EQ(m_fn_eLoadDamaged(vecFile), C_File_eError_OK);
        for (std::size_t uiSize = 0; uiSize < vecFile.size(); ++uiSize)
        {
            const int iBefore = m_oCounter.m_iReports;
            ASSERT_EQ(m_fn_eLoadDamaged(TPicBytes(vecFile.begin(), vecFile.begin() + static_cast<long>(uiSize))),
                      C_File_eError_OPEN)
                << "cut at " << uiSize;
            // A refusal must also be reported: an answer of OPEN without a report fails here.
            EXPECT_GT(m_oCounter.m_iReports, iBefore) << "cut at " << uiSize;
        }
    }
}

TEST_F(SceneFuzzTest, RandomDamageIsLoadedOrRefusedWithinTheData)
{
    const TPicBytes vecFile = fnReadPicFile(fnMeshFixture("every-kind"));
    // One generator runs through all the copies, so the damage of a copy depends on the copies
    // before it: to repeat a single one, the loop has to run up to it.
    std::mt19937 oRandom(94);
    int iRefused = 0;
    for (int i = 0; i < g_iMeshDamagedCopies; ++i)
        if (m_fn_eLoadDamaged(fnMutateFile(vecFile, oRandom, g_auiMeshFuzzWords)) != C_File_eError_OK)
            ++iRefused;
    // The damage reaches the framing often enough for the refusals to be exercised.
    EXPECT_GT(iRefused, 0);
}

TEST_F(SceneFuzzTest, CountsBeyondTheirChunkAreRefusedBeforeAnythingIsAllocated)
{
    // Each count is made huge in an otherwise sound file.
    struct SCase
    {
        const char* m_szCase;
        TPicBytes m_vecFile;
    };
    // One mesh of one element whose wedge and face lists announce the given counts and are closed
    // without an entry. Passing 0 for one of them leaves the other as the sole fault. A wedge of
    // 24 bytes times 0x10000000 is 0x180000000, which no longer fits 32 bits.
    const auto fnElement = [](std::uint32_t _uiWedges, std::uint32_t _uiFaces) {
        return CChunkBytes()
            .m_fn_roOpenItem(1, 16, "mesh")
            .m_fn_roOpen(20)
            .m_fn_roArray(1)
            .m_fn_roOpen(32)
            .m_fn_roOpen(34)
            .m_fn_roArray(_uiWedges)
            .m_fn_roArrayEnd()
            .m_fn_roClose()
            .m_fn_roOpen(33)
            .m_fn_roArray(_uiFaces)
            .m_fn_roArrayEnd()
            .m_fn_roClose()
            .m_fn_roClose()
            .m_fn_roArrayEnd()
            .m_fn_roClose()
            .m_fn_vecCloseItem();
    };
    // Many small modules whose frame matrices the level announces.
    CChunkBytes oModules;
    // The level announces 1000 frames once, and 40 modules follow: at 16 floats a frame that would
    // be 40 x 1000 x 64 = 2560000 bytes of matrices, from a file that holds none of them.
    oModules.m_fn_roOpenItem(8, 176, "a").m_fn_roOpen(177).m_fn_roArray(1).m_fn_roOpen(192).m_fn_roIntChunk(198, 1000);
    oModules.m_fn_roOpen(197).m_fn_roArray(40);
    for (int i = 0; i < 40; ++i)
        oModules.m_fn_roOpen(208).m_fn_roClose();
    oModules.m_fn_roArrayEnd().m_fn_roClose().m_fn_roClose().m_fn_roArrayEnd().m_fn_roClose();
    // The counts run from 0xFFFFFFFF down to 3 actors in an empty array, since a small count
    // beyond its chunk must be refused too. The last case has a sound count, and its fault is the
    // order: the normals chunk follows a filled wedge list.
    const SCase aoCases[] = {
        {"frames of many modules", oModules.m_fn_vecCloseItem()},
        {"wedges", fnElement(0x10000000u, 0)},
        {"faces", fnElement(0, 0x7FFFFFFFu)},
        {"items", CChunkBytes().m_fn_roOpen(0, "Mesh export v1.0").m_fn_roOpen(3).m_fn_roArray(0xFFFFFFFFu).m_fn_roClose().m_fn_roClose().m_vecBytes},
        {"texture files", CChunkBytes().m_fn_roOpenItem(2, 65, "t").m_fn_roArray(1000000).m_fn_roArrayEnd().m_fn_vecCloseItem()},
        {"text", CChunkBytes().m_fn_roOpenItem(2, 64, "t").m_fn_roArray(900).m_fn_roArrayEnd().m_fn_vecCloseItem()},
        {"actors", CChunkBytes().m_fn_roOpenItem(6, 96, "s").m_fn_roOpen(99).m_fn_roArray(3).m_fn_roArrayEnd().m_fn_roClose().m_fn_vecCloseItem()},
        {"normals after wedges",
         CChunkBytes()
             .m_fn_roOpenItem(1, 16, "mesh")
             .m_fn_roOpen(20)
             .m_fn_roArray(1)
             .m_fn_roOpen(32)
             .m_fn_roOpen(34)
             .m_fn_roArray(1)
             .m_fn_roFloats({0, 0, 0, 0, 0, 0})
             .m_fn_roArrayEnd()
             .m_fn_roClose()
             .m_fn_roOpen(36)
             .m_fn_roClose()
             .m_fn_roClose()
             .m_fn_roArrayEnd()
             .m_fn_roClose()
             .m_fn_vecCloseItem()},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szCase);
        EXPECT_EQ(m_fn_eLoadDamaged(roCase.m_vecFile), C_File_eError_OPEN);
    }
}

TEST_F(SceneFuzzTest, ARefusedFileMergesNothing)
{
    const TPicBytes vecFile = fnReadPicFile(fnMeshFixture("static"));
    Msh_Scene oScene(&m_oBlock);
    oScene.AddTexture("own", 0);
    oScene.AddMaterial("own");
    // The saved bytes stand for the scene, so a change in anything a save writes is noticed
    // without asking for each kind of item.
    const TPicBytes vecBefore = m_fn_vecSave(oScene, false, "before.msh");
    // The last cut lacks a single byte, so nearly all of the file can be read before the refusal.
    // The scene is the same for the three cuts, and a remnant of one would show in the next as
    // well.
    for (const std::size_t uiCut : {std::size_t{10}, vecFile.size() / 2, vecFile.size() - 1})
    {
        fnWritePicFile("cut.msh", TPicBytes(vecFile.begin(), vecFile.begin() + static_cast<long>(uiCut)));
        EXPECT_EQ(oScene.LoadAndMerge("cut.msh"), C_File_eError_OPEN);
        EXPECT_EQ(m_fn_vecSave(oScene, false, "after.msh"), vecBefore);
    }
}

} // namespace
