// Instance groups: built on load from their files (levels shifted by the first level kept,
// references resolved, materials carried over by name, placed instances sharing one animation,
// lattice instances merged and packed per sector), their stored form, damaged groups, group
// files that are missing or already being loaded, merging, and a crowd of 1,000 instances.
#include "MeshTestSupport.h"

#include "mesh/Animation.h"
#include "mesh/AnimationInstance.h"
#include "mesh/AnimationLod.h"
#include "mesh/Element.h"
#include "mesh/InstanceGroup.h"
#include "mesh/Lattice.h"
#include "mesh/Material.h"
#include "mesh/Mesh.h"
#include "mesh/Module.h"
#include "mesh/Progress.h"
#include "mesh/Texture.h"

#include <array>
#include <string>

namespace {

// Counts what the scene tells its observer.
class CGroupProgress : public Msh_CProgress
{
public:
    // Counting calls instead of storing a position lets a test compare the steps with the
    // announced total.
    void Step() override { ++m_iSteps; }
    void SetTotal(int _iTotal) override { m_iTotal = _iTotal; }
    int m_iSteps = 0;
    // Starts at -1 so that a total of 0 told by the scene differs from no total told at all.
    int m_iTotal = -1;
};

// An animation of one level, one MESH module and one element of material _iMaterial: a triangle
// (0, y, 0), (1, y, 0), (0, y + 1, 0).
void fnAddGroupTriangle(Msh_Scene& _roScene, const char* _szName, int _iMaterial, float _fY)
{
    // The Add calls return an index and the Get calls turn it into a pointer, so animation, level
    // and module are each added first and then looked up.
    Msh_CAnimation* poAnimation = _roScene.GetAnimation(_roScene.AddAnimation(_szName));
    Msh_CAnimationLod* poLod = poAnimation->GetLod(poAnimation->AddLod(0));
    Msh_CModule* poModule = poLod->GetModule(poLod->AddModule(_szName));
    poModule->SetFrameType(Msh_EFrameType_MESH);
    Msh_Mesh oMesh(&_roScene);
    Msh_Element* poElement = oMesh.GetElement(oMesh.AddElement());
    poElement->SetMaterial(_iMaterial);
    poElement->SetNumWedges(3);
    // With y 0 the triangle lies inside the unit box that fnAddLatticeInstance uses, so a lattice
    // moved by an offset moves the triangle by the same offset.
    const float afPositions[3][3] = {{0, _fY, 0}, {1, _fY, 0}, {0, _fY + 1, 0}};
    for (int i = 0; i < 3; ++i)
    {
        // A fresh wedge for each corner, with only position and U filled in. Everything else, the
        // normal included, stays as the constructor leaves it.
        Msh_CWedge oWedge;
        std::copy_n(afPositions[i], 3, oWedge.m_afPosition);
        // U runs 0, 0.5, 1 over the three corners, so the wedges differ in more than position.
        oWedge.m_afUV[0] = 0.5f * static_cast<float>(i);
        poElement->SetWedge(i, oWedge);
    }
    poElement->AddFace(0, 1, 2);
    poModule->AddFrame(oMesh, nullptr);
    // The level keeps a frame count apart from the module's frames, so it is raised by hand for
    // the one frame just added.
    poLod->IncrementNumFrames();
    // The box is computed last because it depends on the frame's positions, which are in the
    // module only after AddFrame.
    poModule->ComputeBoundingBox();
}

// A lattice instance of the reference at the level, its lattice the unit box moved by the offset.
int fnAddLatticeInstance(Msh_CInstanceGroup& _roGroup, int _iReference, int _iLevel, std::array<float, 3> _afOffset = {})
{
    // The index is kept as well as the pointer, because sectors name their instances by index
    // within the group.
    const int iInstance = _roGroup.AddInstance();
    Msh_CInstance* poInstance = _roGroup.GetInstance(iInstance);
    poInstance->SetType(Msh_EInstanceType_LATTICE);
    poInstance->SetReferenceIndex(_iReference);
    poInstance->SetLevel(_iLevel);
    Msh_CLattice* poLattice = poInstance->GetLattice();
    poLattice->Init(2, 2, 2);
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
            {
                // Each corner is its grid index plus the offset: with {4, 5, 6}, point (1, 1, 1)
                // becomes (5, 6, 7). Two points along each axis make a single cell.
                const Basic_CVector oPoint(static_cast<float>(i) + _afOffset[0], static_cast<float>(j) + _afOffset[1],
                                           static_cast<float>(k) + _afOffset[2]);
                poLattice->SetPoint(i, j, k, &oPoint);
            }
    // The box stays the unit box whatever the offset. It is the space the reference's triangle is
    // measured in, while the lattice points say where the corners of that space go. Moving both
    // together would cancel the offset.
    const float afMin[3] = {0, 0, 0};
    const float afMax[3] = {1, 1, 1};
    poLattice->SetBoundingBox(afMin, afMax);
    // The axes are derived from the points, so this comes after all eight are set. The merge test
    // reads one of them back.
    poLattice->ComputeAxes();
    return iInstance;
}

// A placed instance of the reference at x.
int fnAddPlacedInstance(Msh_CInstanceGroup& _roGroup, int _iReference, float _fX)
{
    // The instance joins no sector and gets no level here; callers that want either add it
    // themselves.
    const int iInstance = _roGroup.AddInstance();
    Msh_CInstance* poInstance = _roGroup.GetInstance(iInstance);
    poInstance->SetType(Msh_EInstanceType_MATRIX);
    poInstance->SetReferenceIndex(_iReference);
    // Element 12 is the x translation of a 4 by 4 matrix that keeps its translation in elements 12
    // to 14. The other elements stay as the new instance has them.
    poInstance->GetMatrix()[12] = _fX;
    return iInstance;
}

// Fixture for scenes that take their animations from a second file. A test first saves the source
// file, then builds a scene whose group names that file, saves it and loads it into a fresh scene.
// The source has to be in the block before that load, since the group is built during it. Reports
// gathered in m_oReports then show what the load complained about.
class InstanceGroupTest : public MeshFixture
{
protected:
    // "Source.msh" (or the name given): textures "unused" and "tex", materials "unused" and
    // "mat" (drawing them), and the animations "man" and "woman" (at y 10) of material "mat".
    void m_fn_vSaveSource(const char* _szName = "Source.msh")
    {
        Msh_Scene oSource(&m_oBlock);
        // The "unused" pair goes in first and takes index 0, so "tex" and "mat" get index 1, the
        // material index handed to fnAddGroupTriangle below. Nothing draws with "unused", so a
        // load that carries over more than it needs shows up in the texture and material counts.
        for (const auto& [szTexture, szMaterial] : {std::pair{"unused", "unused"}, std::pair{"tex", "mat"}})
        {
            const int iTexture = oSource.AddTexture(szTexture, 0);
            // The number of files is set before file 0 is named, so that the slot exists.
            oSource.GetTexture(iTexture)->SetNumFiles(1);
            oSource.GetTexture(iTexture)->SetFile((std::string(szTexture) + ".tga").c_str(), 0);
            oSource.GetMaterial(oSource.AddMaterial(szMaterial))->SetTexture(iTexture);
        }
        fnAddGroupTriangle(oSource, "man", 1, 0.0f);
        fnAddGroupTriangle(oSource, "woman", 1, 10.0f);
        m_fn_vecSave(oSource, false, _szName);
    }
    // Saves the scene under the name and loads it into _roLoaded.
    void m_fn_vSaveAndLoad(Msh_Scene& _roScene, Msh_Scene& _roLoaded, const char* _szName = "groups.msh")
    {
        // The loaded scene is passed in instead of returned for two reasons: ASSERT_EQ needs a
        // function returning void, and callers set the first level or the observer on the scene
        // before it loads.
        m_fn_vecSave(_roScene, false, _szName);
        ASSERT_EQ(_roLoaded.Load(_szName), C_File_eError_OK);
    }
};

// Three instances of one reference sit at levels 0, 1 and 2 of one sector. The load subtracts the
// first level kept, but no more than the sector's highest level, so at least one level is left to
// build.
TEST_F(InstanceGroupTest, LevelsComeDownByTheFirstLevelKeptAsFarAsTheSectorsHighest)
{
    m_fn_vSaveSource();
    struct SCase
    {
        int m_iFirstLod;
        std::array<int, 3> m_aiLevels;
        int m_iNumLods;
    };
    // First level 1 turns levels 0, 1, 2 into -1, 0, 1, which leaves two levels to build. First
    // level 5 is above the sector's highest level of 2, so only 2 is subtracted: the levels become
    // -2, -1, 0 and one level remains.
    for (const SCase& roCase : {SCase{1, {-1, 0, 1}, 2}, SCase{5, {-2, -1, 0}, 1}})
    {
        SCOPED_TRACE(roCase.m_iFirstLod);
        Msh_Scene oScene(&m_oBlock);
        Msh_CInstanceGroup* poGroup = oScene.GetInstanceGroup(oScene.AddInstanceGroup("Source.msh"));
        const int iMan = poGroup->AddReference("man");
        Msh_CInstanceSector* poSector = poGroup->GetSector(poGroup->AddSector("road"));
        // Each instance is moved along x by its own level, so a position read back later tells
        // which instance it came from.
        for (int iLevel = 0; iLevel < 3; ++iLevel)
            poSector->AddInstance(fnAddLatticeInstance(*poGroup, iMan, iLevel, {static_cast<float>(iLevel), 0, 0}));
        Msh_Scene oLoaded(&m_oBlock);
        // Has to be set before the load, which does the shifting.
        oLoaded.m_iFirstLod = roCase.m_iFirstLod;
        m_fn_vSaveAndLoad(oScene, oLoaded);
        EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();

        const Msh_CInstanceGroup* poLoadedGroup = oLoaded.GetInstanceGroup(0);
        // Instances that fall below level 0 stay in the group with their negative level; they are
        // merely not built into the sector's animation.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(poLoadedGroup->GetInstance(i)->GetLevel(), roCase.m_aiLevels[i]) << i;
        // The built animation carries the sector's name, not that of the reference.
        const int iAnimation = oLoaded.FindAnimationByName("road");
        ASSERT_NE(iAnimation, -1);
        EXPECT_EQ(poLoadedGroup->GetSector(0)->GetAnimationIndex(), iAnimation);
        const Msh_CAnimation* poAnimation = oLoaded.GetAnimation(iAnimation);
        ASSERT_EQ(poAnimation->GetNumLods(), roCase.m_iNumLods);
        for (int iLod = 0; iLod < roCase.m_iNumLods; ++iLod)
        {
            Msh_CModule* poModule = poAnimation->GetLod(iLod)->GetModule(0);
            EXPECT_TRUE(poModule->IsCompressed()) << iLod;
            EXPECT_EQ(poModule->GetElementNumWedges(0, 0), 3) << iLod;
            // The instance that went to this level: the one whose level was highest minus the rest.
            const int iInstance = 3 - roCase.m_iNumLods + iLod;
            // Room for three wedges of 24 bytes each, the size of an unpacked wedge.
            std::vector<std::uint8_t> vecWedges(3 * 24);
            poModule->DecompressWedges(0, 0, vecWedges.data());
            float afPosition[3];
            // Skipping 24 bytes reaches wedge 1, the corner at (1, 0, 0) in the source, so its x
            // is 1 plus the instance's offset. With first level 1, level 0 holds instance 3 - 2 +
            // 0 = 1 and x is 2, and level 1 holds instance 2 and x is 3.
            Msh_fnGetWedgeFloats(vecWedges.data() + 24, afPosition, 3);
            // The tolerance is one 255th of the triangle's width of 1, which leaves room for the
            // rounding of packed positions.
            EXPECT_NEAR(afPosition[0], 1.0f + static_cast<float>(iInstance), 1.0f / 255.0f) << iLod;
        }
        // The sector gets a single animation instance that covers both of its levels, not one for
        // each instance or level.
        ASSERT_EQ(oLoaded.GetNumAnimationInstances(), 1);
        EXPECT_EQ(oLoaded.GetAnimationInstance(0)->GetAnimationIndex(), iAnimation);
    }
}

// The ghost is used twice, by a lattice instance and by a placed one, so both ways of building
// must cope with a reference that resolves to nothing.
TEST_F(InstanceGroupTest, UnresolvedReferencesAreReportedAndTheirInstancesSkipped)
{
    m_fn_vSaveSource();
    Msh_Scene oScene(&m_oBlock);
    Msh_CInstanceGroup* poGroup = oScene.GetInstanceGroup(oScene.AddInstanceGroup("Source.msh"));
    const int iMan = poGroup->AddReference("man");
    const int iGhost = poGroup->AddReference("ghost");
    Msh_CInstanceSector* poSector = poGroup->GetSector(poGroup->AddSector("road"));
    // The ghost goes in ahead of the man, so the sector is complete only if the build carries on
    // past an instance it skips.
    poSector->AddInstance(fnAddLatticeInstance(*poGroup, iGhost, 0));
    poSector->AddInstance(fnAddLatticeInstance(*poGroup, iMan, 0));
    fnAddPlacedInstance(*poGroup, iGhost, 3.0f);
    Msh_Scene oLoaded(&m_oBlock);
    m_fn_vSaveAndLoad(oScene, oLoaded);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("could not resolve reference ghost"));
    // One report for two instances: the complaint is made per reference, not per use.
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 1u) << m_oReports.m_fn_strAll();
    EXPECT_EQ(oLoaded.FindAnimationByName("ghost"), -1);
    EXPECT_EQ(oLoaded.GetNumAnimations(), 1);
    // This one belongs to the sector "road". The placed ghost gets none.
    EXPECT_EQ(oLoaded.GetNumAnimationInstances(), 1);
    // Three wedges are the man's triangle alone; a ghost built as a copy of something else would
    // raise the count.
    EXPECT_EQ(oLoaded.GetAnimation(0)->GetLod(0)->GetModule(0)->GetElementNumWedges(0, 0), 3);
}

// Two references share the material "mat" and two placed instances share the reference "man", so
// each kind of sharing would show up as a duplicate if it failed.
TEST_F(InstanceGroupTest, PlacedInstancesShareTheirAnimationAndMaterialsComeOverOnceByName)
{
    m_fn_vSaveSource();
    Msh_Scene oScene(&m_oBlock);
    // The scene's own texture and material hold index 0 before the load, so whatever comes from
    // the source file is added behind them.
    oScene.AddTexture("here", 0);
    oScene.GetMaterial(oScene.AddMaterial("here"))->SetTexture(0);
    Msh_CInstanceGroup* poGroup = oScene.GetInstanceGroup(oScene.AddInstanceGroup("Source.msh"));
    const int iMan = poGroup->AddReference("man");
    const int iWoman = poGroup->AddReference("woman");
    fnAddPlacedInstance(*poGroup, iMan, 5.0f);
    fnAddPlacedInstance(*poGroup, iWoman, 6.0f);
    fnAddPlacedInstance(*poGroup, iMan, 7.0f);
    Msh_Scene oLoaded(&m_oBlock);
    m_fn_vSaveAndLoad(oScene, oLoaded);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();

    // Two textures are "here" and "tex". The source's "unused" stays behind, and "tex" comes once
    // although both the man and the woman draw with it.
    ASSERT_EQ(oLoaded.GetNumTextures(), 2);
    EXPECT_STREQ(oLoaded.GetTexture(1)->GetName(), "tex");
    EXPECT_STREQ(oLoaded.GetTexture(1)->GetFile(0), "tex.tga");
    ASSERT_EQ(oLoaded.GetNumMaterials(), 2);
    EXPECT_STREQ(oLoaded.GetMaterial(1)->GetName(), "mat");
    EXPECT_EQ(oLoaded.GetMaterial(1)->GetTexture(), 1);
    const int iManAnimation = oLoaded.FindAnimationByName("man");
    const int iWomanAnimation = oLoaded.FindAnimationByName("woman");
    ASSERT_NE(iManAnimation, -1);
    ASSERT_NE(iWomanAnimation, -1);
    EXPECT_EQ(oLoaded.GetNumAnimations(), 2);
    for (const int iAnimation : {iManAnimation, iWomanAnimation})
        EXPECT_EQ(oLoaded.GetAnimation(iAnimation)->GetLod(0)->GetModule(0)->GetMaterial(0), 1);
    ASSERT_EQ(oLoaded.GetNumAnimationInstances(), 3);
    // Animation instances follow the order of the group's instances, and the third points back at
    // the man's animation instead of at a second copy.
    const std::array<std::pair<int, float>, 3> aoExpected = {
        std::pair{iManAnimation, 5.0f}, std::pair{iWomanAnimation, 6.0f}, std::pair{iManAnimation, 7.0f}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(oLoaded.GetAnimationInstance(i)->GetAnimationIndex(), aoExpected[i].first) << i;
        EXPECT_EQ(oLoaded.GetAnimationInstance(i)->GetMatrix()[12], aoExpected[i].second) << i;
    }
    // The placed copies are prelit by the default light (no normals: their colours stay).
    EXPECT_FALSE(oLoaded.GetAnimation(iManAnimation)->GetLod(0)->GetModule(0)->IsCompressed());
}

// Checks the stored form twice, first by walking the chunks of the saved bytes, then by loading
// the groups back and saving them again.
TEST_F(InstanceGroupTest, GroupsSaveTheirSectorsReferencesAndInstancesAndLoadThemBack)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_CInstanceGroup* poGroup = oScene.GetInstanceGroup(oScene.AddInstanceGroup("Source.msh"));
    const int iMan = poGroup->AddReference("man");
    poGroup->AddReference("woman");
    Msh_CInstanceSector* poSector = poGroup->GetSector(poGroup->AddSector("road"));
    poGroup->AddSector("empty");
    poSector->AddInstance(fnAddLatticeInstance(*poGroup, iMan, 2, {4, 5, 6}));
    // Reference 1 is "woman", the second one added above.
    fnAddPlacedInstance(*poGroup, 1, 9.0f);
    // A group without instances writes no chunk 17, a sector without instances no chunk 49.
    Msh_CInstanceGroup* poBare = oScene.GetInstanceGroup(oScene.AddInstanceGroup("Bare.msh"));
    poBare->AddReference("man");
    poBare->AddSector("nothing");

    const TPicBytes vecFile = m_fn_vecSave(oScene);
    const SChunkView oSection = fnChildren(vecFile, fnChunkAt(vecFile, 0)).at(0);
    ASSERT_EQ(oSection.m_uiId, 9u);
    const std::vector<SChunkView> vecGroups = fnChildren(vecFile, oSection);
    ASSERT_EQ(vecGroups.size(), 2u);
    EXPECT_EQ(vecGroups[0].m_strDescription, "Source.msh");
    // Sectors come first in chunk 19, then references in 18 and instances in 17. The lookups below
    // rely on this order: at(0) takes the sectors and at(2) the instances.
    EXPECT_EQ(fnChildIds(vecFile, vecGroups[0]), (std::vector<std::uint32_t>{19, 18, 17}));
    EXPECT_EQ(fnChildIds(vecFile, vecGroups[1]), (std::vector<std::uint32_t>{19, 18}));
    const std::vector<SChunkView> vecSectors = fnChildren(vecFile, fnChildren(vecFile, vecGroups[0]).at(0));
    EXPECT_EQ(fnChildIds(vecFile, vecSectors.at(0)), (std::vector<std::uint32_t>{49}));
    EXPECT_TRUE(fnChildIds(vecFile, vecSectors.at(1)).empty());
    const std::vector<SChunkView> vecInstances = fnChildren(vecFile, fnChildren(vecFile, vecGroups[0]).at(2));
    // Both kinds of instance start with 38 and end with 35, the reference index. A lattice
    // instance has 34, 36 and 37 between them, a placed one 33. Chunk 34 brings the lattice itself
    // and must precede its box in 36, as the damaged groups below show.
    EXPECT_EQ(fnChildIds(vecFile, vecInstances.at(0)), (std::vector<std::uint32_t>{38, 34, 36, 37, 35}));
    EXPECT_EQ(fnChildIds(vecFile, vecInstances.at(1)), (std::vector<std::uint32_t>{38, 33, 35}));

    Msh_Scene oLoaded(&m_oBlock);
    // LoadAsStored reads the groups without building them: no Source.msh is saved in this test,
    // and still nothing is reported. The level also stays at 2.
    ASSERT_EQ(oLoaded.LoadAsStored("saved.msh"), C_File_eError_OK);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
    ASSERT_EQ(oLoaded.GetNumInstanceGroups(), 2);
    EXPECT_EQ(oLoaded.FindInstanceGroup("Bare.msh"), 1);
    const Msh_CInstanceGroup* poLoaded = oLoaded.GetInstanceGroup(0);
    EXPECT_EQ(poLoaded->FindReference("woman"), 1);
    EXPECT_EQ(poLoaded->FindSector("empty"), 1);
    ASSERT_EQ(poLoaded->GetSector(0)->GetNumInstances(), 1);
    const Msh_CInstance* poLattice = poLoaded->GetInstance(poLoaded->GetSector(0)->GetInstance(0));
    ASSERT_EQ(poLattice->GetType(), Msh_EInstanceType_LATTICE);
    EXPECT_EQ(poLattice->GetLevel(), 2);
    EXPECT_EQ(poLattice->GetLattice()->GetPoint(1, 1, 1), Basic_CVector(5, 6, 7));
    EXPECT_EQ(poLattice->GetLattice()->GetBoundingBox()[4], 1.0f);
    const Msh_CInstance* poPlaced = poLoaded->GetInstance(1);
    EXPECT_EQ(poPlaced->GetType(), Msh_EInstanceType_MATRIX);
    EXPECT_EQ(poPlaced->GetReferenceIndex(), 1);
    EXPECT_EQ(poPlaced->GetMatrix()[12], 9.0f);
    // Saving what was loaded gives the same bytes, so the round trip keeps the order and the
    // content of the groups.
    EXPECT_EQ(m_fn_vecSave(oLoaded, false, "again.msh"), vecFile);
}

TEST_F(InstanceGroupTest, DamagedGroupsAreReportedAndWhatIsWrongLeftOut)
{
    CChunkBytes oBytes;
    // The group has no file name, which makes it the scene's own. This scene holds no animations,
    // so the reference "man" cannot be resolved either.
    oBytes.m_fn_roOpenItem(9, 16, nullptr);
    // A sector naming instances 0 and 5 of 2.
    oBytes.m_fn_roOpen(19).m_fn_roArray(1).m_fn_roOpen(48, "s");
    // Chunk 17 below holds three instances, so index 0 is kept and index 5 is dropped.
    oBytes.m_fn_roOpen(49).m_fn_roArray(2).m_fn_roWord(0).m_fn_roWord(5).m_fn_roArrayEnd().m_fn_roClose();
    oBytes.m_fn_roClose().m_fn_roArrayEnd().m_fn_roClose();
    oBytes.m_fn_roOpen(18).m_fn_roArray(1).m_fn_roOpen(48, "man").m_fn_roClose().m_fn_roArrayEnd().m_fn_roClose();
    oBytes.m_fn_roOpen(17).m_fn_roArray(3);
    // A lattice of a million points holding one; a reference 7 of 1; a box before any lattice.
    oBytes.m_fn_roOpen(32).m_fn_roOpen(34).m_fn_roWord(100).m_fn_roWord(100).m_fn_roWord(100).m_fn_roFloats({1, 2, 3});
    oBytes.m_fn_roClose().m_fn_roIntChunk(35, 0).m_fn_roClose();
    oBytes.m_fn_roOpen(32).m_fn_roIntChunk(35, 7).m_fn_roClose();
    oBytes.m_fn_roOpen(32).m_fn_roOpen(36).m_fn_roFloats({1, 2, 3}).m_fn_roClose().m_fn_roIntChunk(35, 0).m_fn_roClose();
    oBytes.m_fn_roArrayEnd().m_fn_roClose();
    Msh_Scene oScene(&m_oBlock);
    // Damage inside a group does not fail the load; it still returns OK and the faults appear as
    // reports.
    ASSERT_EQ(m_fn_eLoadBytes(oScene, oBytes.m_fn_vecCloseItem()), C_File_eError_OK);
    for (const char* szReport : {"a lattice of 100 x 100 x 100 points disagrees with its chunk",
                                 "instance 1 refers to reference 7 of 1", "wrong type",
                                 "sector s: 1 instance indices beyond the group's 3 instances are dropped",
                                 "could not resolve reference man"})
        EXPECT_TRUE(m_oReports.m_fn_bSaw(szReport)) << szReport << "\n" << m_oReports.m_fn_strAll();
    const Msh_CInstanceGroup* poGroup = oScene.GetInstanceGroup(0);
    EXPECT_EQ(poGroup->GetFileName(), nullptr);
    // The instance keeps its slot with type NULL instead of being removed, so the indices of the
    // instances after it, and those in sectors, still hold.
    EXPECT_EQ(poGroup->GetInstance(0)->GetType(), Msh_EInstanceType_NULL);
    // A reference index out of range becomes -1, which stands for no reference.
    EXPECT_EQ(poGroup->GetInstance(1)->GetReferenceIndex(), -1);
    ASSERT_EQ(poGroup->GetSector(0)->GetNumInstances(), 1);
    EXPECT_EQ(poGroup->GetSector(0)->GetInstance(0), 0);
}

// The first part loads a scene whose group file does not exist, the second loads files whose
// groups lead back to a file still being loaded. In both the scene's own animations must survive.
TEST_F(InstanceGroupTest, MissingGroupFilesAndFilesAlreadyBeingLoadedAreReportedAndTheSceneLoads)
{
    // A group whose file is missing: reported, its sector still counted by the observer.
    {
        Msh_Scene oScene(&m_oBlock);
        fnAddGroupTriangle(oScene, "tree", 0, 0.0f);
        Msh_CInstanceGroup* poGroup = oScene.GetInstanceGroup(oScene.AddInstanceGroup("Missing.msh"));
        poGroup->AddSector("nowhere");
        CGroupProgress oProgress;
        // The mode makes the observer count sectors and has to be set before the load starts.
        oProgress.m_iMode = MSH_PROGRESS_INSTANCE_SECTORS;
        Msh_Scene oLoaded(&m_oBlock);
        oLoaded.m_poProgress = &oProgress;
        m_fn_vSaveAndLoad(oScene, oLoaded);
        EXPECT_TRUE(m_oReports.m_fn_bSaw("dir: file:Missing.msh not found"));
        EXPECT_EQ(oLoaded.GetNumAnimations(), 1);
        EXPECT_EQ(oLoaded.GetNumAnimationInstances(), 1);
        // The sector is announced and stepped even though nothing can be built for it, so a
        // progress display still reaches its total.
        EXPECT_EQ(oProgress.m_iTotal, 1);
        EXPECT_EQ(oProgress.m_iSteps, 1);
    }
    // A file whose group names itself, and A whose group names B whose group names A.
    struct SCase
    {
        std::vector<std::pair<const char*, const char*>> m_vecFiles; // file, its group's file
        const char* m_szReport;
    };
    // The first file of each case is the one loaded. In the second case A.msh opens B.msh, whose
    // group asks for A.msh again, so the report names A.msh and not B.msh.
    const SCase aoCases[] = {
        {{{"Self.msh", "Self.msh"}}, "group file Self.msh is already being loaded"},
        {{{"A.msh", "B.msh"}, {"B.msh", "A.msh"}}, "group file A.msh is already being loaded"},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szReport);
        // The missing file above and the previous case left reports behind, and the count below
        // expects exactly one.
        m_oReports.m_fn_vClear();
        for (const auto& [szFile, szGroupFile] : roCase.m_vecFiles)
        {
            Msh_Scene oScene(&m_oBlock);
            fnAddGroupTriangle(oScene, "man", 0, 0.0f);
            Msh_CInstanceGroup* poGroup = oScene.GetInstanceGroup(oScene.AddInstanceGroup(szGroupFile));
            fnAddPlacedInstance(*poGroup, poGroup->AddReference("man"), 1.0f);
            m_fn_vecSave(oScene, false, szFile);
        }
        Msh_Scene oLoaded(&m_oBlock);
        ASSERT_EQ(oLoaded.Load(roCase.m_vecFiles[0].first), C_File_eError_OK);
        EXPECT_TRUE(m_oReports.m_fn_bSaw(roCase.m_szReport)) << m_oReports.m_fn_strAll();
        // The group that is refused also has the reference "man", yet this adds no second report.
        EXPECT_EQ(m_oReports.m_fn_uiCount(), 1u) << m_oReports.m_fn_strAll();
        EXPECT_EQ(oLoaded.GetNumAnimations(), 1);
    }
}

// Groups are matched by file name: the two "g.msh" groups are joined, while "h.msh" is new to the
// scene and is added whole.
TEST_F(InstanceGroupTest, MergedGroupsTakeTheOthersSectorsReferencesAndInstances)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_CInstanceGroup* poGroup = oScene.GetInstanceGroup(oScene.AddInstanceGroup("g.msh"));
    const int iMan = poGroup->AddReference("man");
    Msh_CInstanceSector* poSector = poGroup->GetSector(poGroup->AddSector("s1"));
    poSector->AddInstance(fnAddLatticeInstance(*poGroup, iMan, 0));
    poSector->AddInstance(fnAddLatticeInstance(*poGroup, iMan, 1));

    Msh_Scene oOther(&m_oBlock);
    Msh_CInstanceGroup* poOther = oOther.GetInstanceGroup(oOther.AddInstanceGroup("g.msh"));
    // The other group lists "woman" before "man", the reverse of what the merged group ends up
    // with, so copied reference indices are right only if they are translated by name.
    poOther->AddReference("woman");
    const int iOtherMan = poOther->AddReference("man");
    const int iPlaced = fnAddPlacedInstance(*poOther, iOtherMan, 4.0f);
    // A level of 3 is used by no other instance here, so finding it after the merge shows that the
    // level was copied.
    poOther->GetInstance(iPlaced)->SetLevel(3);
    const int iBent = fnAddLatticeInstance(*poOther, 0, 0, {0, 7, 0});
    poOther->GetSector(poOther->AddSector("s1"))->AddInstance(iPlaced);
    poOther->GetSector(poOther->AddSector("s2"))->AddInstance(iBent);
    oOther.AddInstanceGroup("h.msh");

    oScene.Merge(oOther);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
    ASSERT_EQ(oScene.GetNumInstanceGroups(), 2);
    EXPECT_STREQ(oScene.GetInstanceGroup(1)->GetFileName(), "h.msh");
    // Two instances of its own plus two copied. The pointer poGroup was taken before the merge
    // added a second group, so this relies on groups staying at their address.
    ASSERT_EQ(poGroup->GetNumInstances(), 4);
    EXPECT_EQ(poGroup->GetNumReferences(), 2);
    EXPECT_EQ(poGroup->FindReference("woman"), 1);
    ASSERT_EQ(poGroup->GetNumSectors(), 2);
    // s1 was here: it keeps its own instances; s2 names the copied instance after this group's.
    EXPECT_EQ(poGroup->GetSector(0)->GetNumInstances(), 2);
    ASSERT_EQ(poGroup->GetSector(1)->GetNumInstances(), 1);
    // The other group's instance 1 moves up by the two instances already here: 2 + 1 = 3.
    EXPECT_EQ(poGroup->GetSector(1)->GetInstance(0), 3);
    const Msh_CInstance* poCopiedPlaced = poGroup->GetInstance(2);
    EXPECT_EQ(poCopiedPlaced->GetType(), Msh_EInstanceType_MATRIX);
    // "man" was reference 1 in the other group and is 0 here; the bent instance goes the other
    // way, from 0 to 1.
    EXPECT_EQ(poCopiedPlaced->GetReferenceIndex(), iMan);
    EXPECT_EQ(poCopiedPlaced->GetLevel(), 3);
    EXPECT_EQ(poCopiedPlaced->GetMatrix()[12], 4.0f);
    const Msh_CInstance* poCopiedBent = poGroup->GetInstance(3);
    ASSERT_EQ(poCopiedBent->GetType(), Msh_EInstanceType_LATTICE);
    EXPECT_EQ(poCopiedBent->GetReferenceIndex(), 1);
    // Point (0, 1, 0) moved by 7 along y. The axis below is the step from (0, 7, 0) to (0, 8, 0),
    // so the axes come over with the points.
    EXPECT_EQ(poCopiedBent->GetLattice()->GetPoint(0, 1, 0), Basic_CVector(0, 8, 0));
    EXPECT_EQ(poCopiedBent->GetLattice()->GetAxisY(0, 0, 0), Basic_CVector(0, 1, 0));
}

TEST_F(InstanceGroupTest, ACrowdOfAThousandInstancesLoadsAsTenPackedSectors)
{
    m_fn_vSaveSource("PeopleAnims.msh");
    Msh_Scene oScene(&m_oBlock);
    // A group of the scene's own comes second in the file but the crowd is built first.
    oScene.AddInstanceGroup(nullptr);
    Msh_CInstanceGroup* poGroup = oScene.GetInstanceGroup(oScene.AddInstanceGroup("PeopleAnims.msh"));
    const int iMan = poGroup->AddReference("man");
    for (int s = 0; s < 10; ++s)
    {
        Msh_CInstanceSector* poSector = poGroup->GetSector(poGroup->AddSector(("stand" + std::to_string(s)).c_str()));
        // Triangles stand 2 apart along x and sectors 10 apart along y, so none overlap and each
        // sector has its own bounds.
        for (int i = 0; i < 100; ++i)
            poSector->AddInstance(
                fnAddLatticeInstance(*poGroup, iMan, 0, {2.0f * static_cast<float>(i), 10.0f * static_cast<float>(s), 0}));
    }
    CGroupProgress oProgress;
    oProgress.m_iMode = MSH_PROGRESS_INSTANCE_SECTORS;
    Msh_Scene oLoaded(&m_oBlock);
    oLoaded.m_poProgress = &oProgress;
    m_fn_vSaveAndLoad(oScene, oLoaded, "crowd.msh");
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
    // The group without a file name has no sectors and adds nothing to the total.
    EXPECT_EQ(oProgress.m_iTotal, 10);
    EXPECT_EQ(oProgress.m_iSteps, 10);
    // This group was added second but is at index 0 after saving and loading, ahead of the one
    // without a file name.
    EXPECT_STREQ(oLoaded.GetInstanceGroup(0)->GetFileName(), "PeopleAnims.msh");

    ASSERT_EQ(oLoaded.GetNumAnimations(), 10);
    ASSERT_EQ(oLoaded.GetNumAnimationInstances(), 10);
    for (int s = 0; s < 10; ++s)
    {
        SCOPED_TRACE(s);
        const Msh_CAnimation* poAnimation = oLoaded.GetAnimation(s);
        EXPECT_EQ(std::string(poAnimation->GetName()), "stand" + std::to_string(s));
        // Animations and their instances both follow the order of the sectors.
        EXPECT_EQ(oLoaded.GetAnimationInstance(s)->GetAnimationIndex(), s);
        ASSERT_EQ(poAnimation->GetNumLods(), 1);
        const Msh_CAnimationLod* poLod = poAnimation->GetLod(0);
        Msh_CModule* poModule = poLod->GetModule(0);
        EXPECT_TRUE(poModule->IsCompressed());
        // The hundred triangles of one material make one element.
        ASSERT_EQ(poModule->GetNumElements(), 1);
        // 100 triangles of three wedges each.
        EXPECT_EQ(poModule->GetElementNumWedges(0, 0), 300);
        EXPECT_EQ(poModule->GetMaterial(0), oLoaded.FindMaterial("mat"));
        const float fY = 10.0f * static_cast<float>(s);
        EXPECT_EQ((std::array<float, 3>{poLod->GetMin()[0], poLod->GetMin()[1], poLod->GetMin()[2]}),
                  (std::array<float, 3>{0.0f, fY, 0.0f}));
        EXPECT_EQ((std::array<float, 3>{poLod->GetMax()[0], poLod->GetMax()[1], poLod->GetMax()[2]}),
                  (std::array<float, 3>{199.0f, fY + 1.0f, 0.0f}));
    }
    // The size is that of the largest single module, 300 wedges of 24 bytes or 7200 bytes, and not
    // the sum over the ten sectors.
    EXPECT_EQ(oLoaded.GetMaxDecompressedSize(), 300 * 24);
}

} // namespace
