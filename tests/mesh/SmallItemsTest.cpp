// Lights, attributes, sets, curves and animation instances, and their payloads.
#include "MeshTestSupport.h"

#include "mesh/AnimationInstance.h"
#include "mesh/Attribute.h"
#include "mesh/Curve.h"
#include "mesh/Light.h"
#include "mesh/Set.h"

namespace {

using SmallItemsTest = MeshFixture;

// Each type is saved, loaded into a second scene and saved again. Equal bytes from both saves show
// that nothing the file holds is lost or changed on the way.
TEST_F(SmallItemsTest, ALightWritesThePlacesItsTypeUses)
{
    struct SCase
    {
        const char* m_szCase;
        int m_iType;
        std::vector<std::uint32_t> m_vecIds;
    };
    // Type 1 leaves out 163 and type 3 leaves out 162, while type 2 writes both. The order of the
    // ids is checked as well as their presence.
    const SCase aoCases[] = {
        {"point", 1, {161, 162, 164, 165, 166}},
        {"spot", 2, {161, 162, 163, 164, 165, 166}},
        {"directional", 3, {161, 163, 164, 165, 166}},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szCase);
        Msh_Scene oScene(&m_oBlock);
        Msh_CLight* poLight = oScene.GetLight(oScene.AddLight("sun"));
        // All values are set whatever the type, so a child missing from the file is due to the
        // type and not to an unset value.
        poLight->SetType(roCase.m_iType);
        poLight->SetDirection(1.0f, -0.6f, 0.0f);
        poLight->SetPosition(5.0f, 6.0f, 7.0f);
        poLight->SetAmbient(0.5f, 0.5f, 0.5f);
        poLight->SetDiffuse(1.0f, 0.9f, 0.8f);
        poLight->SetSpecular(0.1f, 0.2f, 0.3f);
        const TPicBytes vecSaved = m_fn_vecSave(oScene);
        const SChunkView oItem = fnFirstItem(vecSaved);
        EXPECT_EQ(oItem.m_uiId, 160u);
        EXPECT_EQ(oItem.m_strDescription, "sun");
        EXPECT_EQ(fnChildIds(vecSaved, oItem), roCase.m_vecIds);

        Msh_Scene oLoaded(&m_oBlock);
        ASSERT_EQ(m_fn_eLoadBytes(oLoaded, vecSaved), C_File_eError_OK);
        ASSERT_EQ(oLoaded.GetNumLights(), 1);
        const Msh_CLight* poLoaded = oLoaded.GetLight(0);
        EXPECT_EQ(poLoaded->GetType(), roCase.m_iType);
        EXPECT_EQ(poLoaded->GetDiffuse()[2], 0.8f);
        // The point light was given a direction of 1, but the file has no place for it, so the
        // loaded light reads 0.
        EXPECT_EQ(poLoaded->GetDirection()[0], roCase.m_iType == 1 ? 0.0f : 1.0f);
        EXPECT_EQ(m_fn_vecSave(oLoaded, false, "again.msh"), vecSaved);
    }
    // The check stands after the loop and covers the saves and loads of all three types.
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
}

TEST_F(SmallItemsTest, ACopiedLightKeepsItsOwnName)
{
    Msh_Scene oScene(&m_oBlock);
    // These lights are built directly with a scene pointer instead of through AddLight, so the
    // test owns them and the scene does not list them.
    Msh_CLight oSource(&oScene);
    oSource.SetName("source");
    oSource.SetType(2);
    oSource.SetAmbient(1, 2, 3);
    Msh_CLight oNamed(&oScene);
    oNamed.SetName("mine");
    // The copy replaces the type and colours but not a name that is already set. A light without a
    // name takes the source's, as oUnnamed shows below.
    oNamed.CopyFrom(oSource);
    EXPECT_STREQ(oNamed.GetName(), "mine");
    EXPECT_EQ(oNamed.GetType(), 2);
    EXPECT_EQ(oNamed.GetAmbient()[2], 3.0f);
    EXPECT_EQ(oNamed.GetScene(), &oScene);
    Msh_CLight oUnnamed(&oScene);
    oUnnamed.CopyFrom(oSource);
    EXPECT_STREQ(oUnnamed.GetName(), "source");
}

TEST_F(SmallItemsTest, AttributesWriteOneChildForTheirValueAndOneForTheirNote)
{
    struct SCase
    {
        const char* m_szCase;
        void (*m_fnFill)(Msh_CAttribute&);
        std::vector<std::uint32_t> m_vecIds;
        const char* m_szFirstDescription;
        std::size_t m_uiFirstBytes;
    };
    // A number is stored as 4 bytes of data, whereas a string is stored as the child's description
    // with no data at all. The note follows the value as a second child, and an attribute without
    // a value writes no children.
    const SCase aoCases[] = {
        {"int", [](Msh_CAttribute& _ro) { _ro.SetInt(42); }, {225}, nullptr, 4},
        {"float", [](Msh_CAttribute& _ro) { _ro.SetFloat(0.5f); }, {226}, nullptr, 4},
        {"string", [](Msh_CAttribute& _ro) { _ro.SetString("text"); }, {224}, "text", 0},
        {"string and note",
         [](Msh_CAttribute& _ro) {
             _ro.SetString("text");
             _ro.SetNote("why");
         },
         {224, 227},
         "text",
         0},
        {"no value", [](Msh_CAttribute&) {}, {}, nullptr, 0},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szCase);
        Msh_Scene oScene(&m_oBlock);
        Msh_CAttribute* poAttribute = oScene.GetAttribute(oScene.AddAttribute("attr"));
        roCase.m_fnFill(*poAttribute);
        const TPicBytes vecSaved = m_fn_vecSave(oScene);
        const SChunkView oItem = fnFirstItem(vecSaved);
        EXPECT_EQ(oItem.m_uiId, 228u);
        EXPECT_EQ(oItem.m_strDescription, "attr");
        EXPECT_EQ(fnChildIds(vecSaved, oItem), roCase.m_vecIds);
        // The case without a value has no child 0 to look at.
        if (!roCase.m_vecIds.empty())
        {
            const SChunkView oValue = fnChildren(vecSaved, oItem)[0];
            EXPECT_EQ(oValue.m_fn_vecData(vecSaved).size(), roCase.m_uiFirstBytes);
            // Null in the table means that the description is not checked, as for the numbers.
            if (roCase.m_szFirstDescription != nullptr)
            {
                EXPECT_EQ(oValue.m_strDescription, roCase.m_szFirstDescription);
            }
        }
        Msh_Scene oLoaded(&m_oBlock);
        ASSERT_EQ(m_fn_eLoadBytes(oLoaded, vecSaved), C_File_eError_OK);
        // The comparison is by content, since the two attributes belong to different scenes. It
        // also covers the attribute with no value, which must load back as such.
        EXPECT_TRUE(*oLoaded.GetAttribute(0) == *poAttribute);
        EXPECT_EQ(m_fn_vecSave(oLoaded, false, "again.msh"), vecSaved);
    }
}

// Name and value can each be set once; later attempts are reported and change nothing.
TEST_F(SmallItemsTest, AnAttributeKeepsItsFirstNameAndValue)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_CAttribute oAttribute(&oScene);
    // A refused null name does not use up the single chance to name the attribute, so "first" is
    // still accepted afterwards.
    oAttribute.SetName(nullptr);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("attribute name is null"));
    EXPECT_EQ(oAttribute.GetName(), nullptr);
    oAttribute.SetName("first");
    oAttribute.SetName("second");
    EXPECT_TRUE(m_oReports.m_fn_bSaw("attribute first has already a name"));
    EXPECT_STREQ(oAttribute.GetName(), "first");
    oAttribute.SetInt(3);
    // The type is fixed by the first value, so the string is dropped and the integer 3 survives.
    oAttribute.SetString("late");
    EXPECT_TRUE(m_oReports.m_fn_bSaw("attribute first has already a type"));
    EXPECT_EQ(oAttribute.GetType(), Msh_EAttributeType_INT);
    EXPECT_EQ(oAttribute.GetInt(), 3);
    // Reading as the wrong type gives that type's empty value, "" or 0.0, and does not convert the
    // 3.
    EXPECT_STREQ(oAttribute.GetString(), "");
    EXPECT_TRUE(m_oReports.m_fn_bSaw("attribute first is not a string"));
    EXPECT_EQ(oAttribute.GetFloat(), 0.0f);
}

TEST_F(SmallItemsTest, SetsAppendTheNodesOfTheSetsTheyCopy)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_CSet oSource(&oScene);
    oSource.SetName("source");
    oSource.AddNode("a");
    oSource.AddNode("b");
    Msh_CSet oSet(&oScene);
    oSet.SetName("set");
    oSet.AddNode("a");
    // Nodes are appended without removing duplicates: one "a" plus "a" and "b" makes three nodes.
    // The set keeps its own name.
    oSet.CopyFrom(oSource);
    ASSERT_EQ(oSet.GetNumNodes(), 3);
    EXPECT_STREQ(oSet.GetName(), "set");
    EXPECT_STREQ(oSet.GetNode(0), "a");
    EXPECT_STREQ(oSet.GetNode(1), "a");
    EXPECT_STREQ(oSet.GetNode(2), "b");
    // Three nodes already reserve 32 slots, so index 3 lies within the capacity but past the
    // count. The next check shows that the count is the limit.
    EXPECT_EQ(oSet.GetNodeCapacity(), 32);
    // A bad index gives an empty string and a report, not null, so the result can still be used as
    // text.
    EXPECT_STREQ(oSet.GetNode(3), "");
    EXPECT_TRUE(m_oReports.m_fn_bSaw("node index 3 out of range 3"));
    oSet.SetName(nullptr);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("name null"));
    EXPECT_STREQ(oSet.GetName(), "set");

    // Saved as an array of node chunks described by their names.
    Msh_Scene oFile(&m_oBlock);
    // The added set is empty but named, so the copy brings in the three nodes and leaves "nodes"
    // as the name.
    oFile.GetSet(oFile.AddSet("nodes"))->CopyFrom(oSet);
    const TPicBytes vecSaved = m_fn_vecSave(oFile);
    const SChunkView oItem = fnFirstItem(vecSaved);
    EXPECT_EQ(oItem.m_uiId, 48u);
    // There is one child for each node, and the duplicate "a" is written twice.
    EXPECT_EQ(fnChildIds(vecSaved, oItem), (std::vector<std::uint32_t>{49, 49, 49}));
    EXPECT_EQ(fnChildren(vecSaved, oItem)[2].m_strDescription, "b");
    Msh_Scene oLoaded(&m_oBlock);
    ASSERT_EQ(m_fn_eLoadBytes(oLoaded, vecSaved), C_File_eError_OK);
    EXPECT_TRUE(*oLoaded.GetSet(0) == *oFile.GetSet(0));
}

TEST_F(SmallItemsTest, CurvesHoldPointsAndAttributesWithEmptyValuesForMissingOnes)
{
    Msh_Scene oScene(&m_oBlock);
    Msh_CCurve* poCurve = oScene.GetCurve(oScene.AddCurve("road"));
    // A missing attribute cannot be told from one that holds "" or 0 by its value alone.
    EXPECT_STREQ(poCurve->GetStringAttribute("missing"), "");
    EXPECT_EQ(poCurve->GetIntAttribute("missing"), 0);
    EXPECT_EQ(poCurve->GetFloatAttribute("missing"), 0.0f);
    poCurve->SetKind(7);
    // The number of points has to be set first, because GetControlVertex gives access only to
    // points that exist, here 0 and 1.
    poCurve->SetNumControlVertices(2);
    // The returned pointer leads into the curve itself, so this write changes the third component
    // of the last point and later goes into the file.
    poCurve->GetControlVertex(1)[2] = 9.0f;
    // Unlike the attribute getters, a bad point index gives null, which must be checked before it
    // is indexed.
    EXPECT_EQ(poCurve->GetControlVertex(2), nullptr);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("control vertex 2 out of range 2"));
    poCurve->GetAttributes().AddFloatAttribute("width", 2.5f);
    poCurve->GetAttributes().AddStringAttribute("surface", "cobbles");
    EXPECT_EQ(poCurve->GetFloatAttribute("width"), 2.5f);

    const TPicBytes vecSaved = m_fn_vecSave(oScene);
    EXPECT_EQ(fnChildIds(vecSaved, fnFirstItem(vecSaved)), (std::vector<std::uint32_t>{65, 66, 67}));
    Msh_Scene oLoaded(&m_oBlock);
    ASSERT_EQ(m_fn_eLoadBytes(oLoaded, vecSaved), C_File_eError_OK);
    // The comparison runs against the live curve in oScene, which has not changed since it was
    // saved.
    EXPECT_TRUE(*oLoaded.GetCurve(0) == *poCurve);
    EXPECT_STREQ(oLoaded.GetCurve(0)->GetStringAttribute("surface"), "cobbles");

    // A copy takes the name and the attributes, not the kind nor the points.
    Msh_CCurve oCopy(&oScene);
    oCopy.CopyFrom(*poCurve);
    EXPECT_STREQ(oCopy.GetName(), "road");
    EXPECT_EQ(oCopy.GetNumAttributes(), 2);
    EXPECT_EQ(oCopy.GetKind(), 0);
    EXPECT_EQ(oCopy.GetNumControlVertices(), 0);

    // A curve without points is reported and written with none.
    Msh_Scene oBare(&m_oBlock);
    oBare.AddCurve("bare");
    // Saving asks for point 0 even when the curve has none, which is where the report of 0 out of
    // range 0 comes from.
    m_fn_vecSave(oBare, false, "bare.msh");
    EXPECT_TRUE(m_oReports.m_fn_bSaw("control vertex 0 out of range 0"));
}

TEST(MeshAnimationInstanceTest, ANewInstanceHasNoAnimationAndTheIdentity)
{
    // An instance can be made without a scene. Its index starts at -1 because 0 could be a real
    // animation.
    Msh_CAnimationInstance oInstance(nullptr);
    EXPECT_EQ(oInstance.GetAnimationIndex(), -1);
    const float afIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The values are compared exactly. The identity is the same by rows and by columns, so this
    // check says nothing about the matrix layout.
    EXPECT_TRUE(std::equal(afIdentity, afIdentity + 16, oInstance.GetMatrix()));
}

} // namespace
