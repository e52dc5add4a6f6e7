// Town variants of road blocs: clones made once and listed, quarter names, town asphalt and
// markings, the copy of country banks, transitions, and the split of banks into quarters.
#include "SceneryTestSupport.h"

#include "world/scenery/BlocManager.h"

#include <gtest/gtest.h>

namespace {

// A negative _iShaderMap selects the base map, any other value that shader map slot. Null covers
// three cases: no texturing property, no such map, or a texture that is not a source texture. The
// object itself must not be null.
Scene_CSourceTexture* fnTextureOf(const Scene_CObject* _poObject, int _iShaderMap = -1)
{
    const auto* poTexturing = dynamic_cast<const Scene_CTexturingProperty*>(_poObject->GetProperty(Scene_CProperty::eTexturing));
    if (poTexturing == nullptr)
        return nullptr;
    const Scene_CTextureMap* poMap = _iShaderMap < 0 ? poTexturing->GetMap(Scene_CTexturingProperty::eBase) : poTexturing->GetShaderMap(_iShaderMap);
    return poMap != nullptr ? dynamic_cast<Scene_CSourceTexture*>(poMap->m_spTexture.get()) : nullptr;
}

// Only the end of the path is compared, so a folder put in front of it does not matter. A null
// texture counts as no match, which turns a missing map into a failed check instead of a crash.
bool fnNamesTexture(const Scene_CSourceTexture* _poTexture, const std::string& _strEnd)
{
    return _poTexture != nullptr && _poTexture->GetFile().ends_with(_strEnd);
}

// A strip of two triangles from (x0, y0) to (x1, y1), with a material and a base texture.
Scene_CTriShape* fnShape(const std::string& _strName, const std::string& _strMaterial, float _fX0, float _fY0, float _fX1, float _fY1,
                         const std::string& _strMarking = {})
{
    auto* poData = new Scene_CTriShapeData();
    poData->SetVertices({{_fX0, _fY0, 0}, {_fX1, _fY0, 0}, {_fX1, _fY1, 0}, {_fX0, _fY1, 0}}, {}, {},
                        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}});
    // The two triangles share the diagonal from vertex 0 to vertex 2. Splitting the strip
    // therefore forces those two vertices to be duplicated.
    poData->SetTriangles({{0, 1, 2}, {0, 2, 3}});
    auto* poShape = new Scene_CTriShape(poData);
    poShape->SetName(_strName);
    poShape->SetMaterialName(_strMaterial);
    auto* poTexturing = new Scene_CTexturingProperty();
    Scene_CTextureMap oBase;
    oBase.m_spTexture = StageBuilder_LoadTexture("Blocs/Textures/country.tga").get();
    // The UV set and the clamp mode are set explicitly so that a test can check that they survive
    // when a pass swaps the texture.
    oBase.m_uiUVSet = 1;
    oBase.m_eClamp = Scene_CTextureMap::eClampSWrapT;
    poTexturing->SetMap(Scene_CTexturingProperty::eBase, oBase);
    if (!_strMarking.empty())
    {
        // Markings live in shader map slot 3, apart from the base map, so asphalt and markings can
        // be replaced independently.
        Scene_CTextureMap oMarking;
        oMarking.m_spTexture = StageBuilder_LoadTexture("Blocs/Roads/" + _strMarking).get();
        oMarking.m_uiUVSet = 3;
        poTexturing->SetShaderMap(3, oMarking);
    }
    poShape->AttachProperty(poTexturing);
    return poShape;
}

// Builds one country bloc, Nationale, under a root node. The variant functions look blocs up below
// that root and attach the clones they make to it, so each test needs a tree of its own.
class RoadVariants : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The data folder is set before the shapes are built, because fnShape loads its textures
        // while building them.
        fnUseWorkingFolderAsData();
        m_spRoot = new Scene_CNode();
        auto* poBloc = new Scene_CNode();
        poBloc->SetName("Nationale");
        auto* poMain = new Scene_CNode();
        poMain->SetName("main");
        poMain->AttachChild(fnShape("N_route", "N_asphalte", -3.5f, 0, 3.5f, 10, "N_marquage05_d.dds"));
        poMain->AttachChild(fnShape("N_trans", "N_transition", -3.5f, 10, 3.5f, 12));
        poBloc->AttachChild(poMain);
        auto* poLeft = new Scene_CNode();
        poLeft->SetName("N_ga");
        // The bank shapes are centred on their own node, from -1 to 1, and only the node is
        // shifted. The left bank thus spans -5.5 to -3.5 and meets the road's edge at -3.5; the
        // right one mirrors it.
        poLeft->SetTranslate({-4.5f, 0, 0});
        poLeft->AttachChild(fnShape("N_berge_ga", "N_berge_ga", -1, 0, 1, 10));
        poBloc->AttachChild(poLeft);
        auto* poRight = new Scene_CNode();
        poRight->SetName("N_dr");
        poRight->SetTranslate({4.5f, 0, 0});
        poRight->AttachChild(fnShape("N_berge_dr", "N_berge_dr", -1, 0, 1, 10));
        poBloc->AttachChild(poRight);
        m_spRoot->AttachChild(poBloc);
        // The list of created blocs is reached through a static call and is not part of the
        // fixture, so it is emptied here too. The tests count its entries from zero.
        CBlocManager::GetCreatedBlocs().clear();
    }
    void TearDown() override
    {
        // The list is emptied before StageBuilder is released, so its entries do not stay behind
        // for the next test.
        CBlocManager::GetCreatedBlocs().clear();
        StageBuilder_Release();
    }
    // Searches below the given node at any depth, which the tests need because the shapes sit
    // under main, N_ga and N_dr. The result goes straight into fnTextureOf, which dereferences it,
    // so the name has to exist.
    Scene_CObject* m_fn_poFind(Scene_CNode* _poBloc, const std::string& _strName) { return _poBloc->GetObjectByName(_strName); }

    Scene_TPointer<Scene_CNode> m_spRoot;
    SceneryReports m_oReports;
};

// The two flags stand for a town on the left and on the right. Both give _city, the right alone
// _rightcity, and neither returns the country bloc itself without cloning.
TEST_F(RoadVariants, ATownVariantIsClonedOnceNamedAttachedAndListed)
{
    Scene_TPointer<Scene_CNode> spFirst = CBlocManager::FindRoadBloc(m_spRoot.get(), "Nationale", true, true);
    ASSERT_TRUE(spFirst);
    EXPECT_EQ(spFirst->GetName(), "Nationale_city");
    EXPECT_EQ(spFirst->GetParent(), m_spRoot.get());
    EXPECT_EQ(CBlocManager::GetCreatedBlocs().size(), 1u);
    // The lookup by the variant's name comes before cloning. This works only because the first
    // call named the clone and attached it to the root.
    EXPECT_EQ(CBlocManager::FindRoadBloc(m_spRoot.get(), "Nationale", true, true), spFirst);
    EXPECT_EQ(CBlocManager::GetCreatedBlocs().size(), 1u) << "found by name the second time";
    // The country bloc keeps its textures: the clone's properties were copied before the change.
    EXPECT_TRUE(fnNamesTexture(fnTextureOf(m_fn_poFind(m_spRoot->GetChildByName("Nationale")->AsNode(), "N_route")), "country.tga"));
    // The road surface in the clone now has the town asphalt of the N family, while the check
    // above finds the source unchanged.
    EXPECT_TRUE(fnNamesTexture(fnTextureOf(m_fn_poFind(spFirst.get(), "N_route")), "Blocs/Roads/N2_asphalte_ville_d.dds"));

    EXPECT_EQ(CBlocManager::FindRoadBloc(m_spRoot.get(), "Nationale", false, true)->GetName(), "Nationale_rightcity");
    EXPECT_EQ(CBlocManager::FindRoadBloc(m_spRoot.get(), "Nationale", false, false).get(), m_spRoot->GetChildByName("Nationale"));
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u);

    // An unknown bloc gives a null pointer and a report, so callers have to check the result
    // before using it.
    EXPECT_FALSE(CBlocManager::FindRoadBloc(m_spRoot.get(), "Locale", true, false));
    EXPECT_TRUE(m_oReports.m_fn_bRaised("bloc Locale not found"));
}

// The four flags are, in order, L0, L1, R0 and R1, and the variant's name lists those that are
// set. For example true, false, false, true becomes _L0_R1, and true, true, true, false becomes
// _L0_L1_R0.
TEST_F(RoadVariants, QuarterFlagsNameTheVariant)
{
    // The two extremes need no quarters: all flags set leads to the plain _city variant, and none
    // set returns the country bloc.
    EXPECT_EQ(CBlocManager::FindQuarterBloc(m_spRoot.get(), "Nationale", true, true, true, true, 1)->GetName(), "Nationale_city");
    EXPECT_EQ(CBlocManager::FindQuarterBloc(m_spRoot.get(), "Nationale", false, false, false, false, 1).get(),
              m_spRoot->GetChildByName("Nationale"));
    Scene_TPointer<Scene_CNode> spQuarter = CBlocManager::FindQuarterBloc(m_spRoot.get(), "Nationale", true, false, false, true, 1);
    ASSERT_TRUE(spQuarter);
    EXPECT_EQ(spQuarter->GetName(), "Nationale_L0_R1");
    // The first real quarter variant also leaves an intermediate bloc, _quarter, under the root.
    // The later variant reuses it, which is why the final count is four and not five.
    EXPECT_NE(m_spRoot->GetChildByName("Nationale_quarter"), nullptr);
    EXPECT_EQ(CBlocManager::FindQuarterBloc(m_spRoot.get(), "Nationale", true, false, false, true, 1), spQuarter);
    EXPECT_EQ(CBlocManager::FindQuarterBloc(m_spRoot.get(), "Nationale", true, true, true, false, 1)->GetName(), "Nationale_L0_L1_R0");
    // City, quarter base, two quarter variants.
    EXPECT_EQ(CBlocManager::GetCreatedBlocs().size(), 4u);
}

// With a town on the left only, the left bank changes its base texture, the right bank stays
// country, and the road between them takes town markings.
TEST_F(RoadVariants, ALeftTownTakesTownAsphaltOnItsLeftBankAndTownMarkings)
{
    Scene_TPointer<Scene_CNode> spLeft = CBlocManager::FindRoadBloc(m_spRoot.get(), "Nationale", true, false);
    ASSERT_TRUE(spLeft);
    EXPECT_EQ(spLeft->GetName(), "Nationale_leftcity");
    Scene_CObject* poLeftBank = m_fn_poFind(spLeft.get(), "N_berge_ga");
    EXPECT_TRUE(fnNamesTexture(fnTextureOf(poLeftBank), "Blocs/Roads/N2_asphalte_ville_d.dds"));
    const auto* poTexturing = dynamic_cast<const Scene_CTexturingProperty*>(poLeftBank->GetProperty(Scene_CProperty::eTexturing));
    // Only the texture of the map is exchanged: the UV set and the clamp mode given by fnShape
    // must remain, or the new asphalt would be laid out differently.
    EXPECT_EQ(poTexturing->GetMap(Scene_CTexturingProperty::eBase)->m_uiUVSet, 1u);
    EXPECT_EQ(poTexturing->GetMap(Scene_CTexturingProperty::eBase)->m_eClamp, Scene_CTextureMap::eClampSWrapT);
    EXPECT_TRUE(fnNamesTexture(fnTextureOf(m_fn_poFind(spLeft.get(), "N_berge_dr")), "country.tga"));
    Scene_CObject* poRoad = m_fn_poFind(spLeft.get(), "N_route");
    // The road was built with N_marquage05, for which the town counterpart is 06. Its UV set 3 is
    // kept as well.
    EXPECT_TRUE(fnNamesTexture(fnTextureOf(poRoad, 3), "Blocs/Roads/N_marquage06_d.dds"));
    EXPECT_EQ(dynamic_cast<const Scene_CTexturingProperty*>(poRoad->GetProperty(Scene_CProperty::eTexturing))->GetShaderMap(3)->m_uiUVSet, 3u);
}

TEST_F(RoadVariants, MarkingsFollowTheTownTable)
{
    struct SCase
    {
        const char* m_szCountry;
        const char* m_szTown;
    };
    // Numbers without a counterpart keep their file, as N_marquage03 does. The prefix counts too:
    // D_marquage05 stays, although N_marquage05 becomes 06 in the left town test.
    const SCase aoCases[] = {{"N_marquage01_d.dds", "N_marquage10_d.dds"}, {"N_marquage04_d.dds", "N_marquage20_d.dds"},
                             {"N_marquage19_d.dds", "N_marquage06_d.dds"}, {"N_marquage03_d.dds", "N_marquage03_d.dds"},
                             {"D_marquage05_d.dds", "D_marquage05_d.dds"}};
    for (const SCase& roCase : aoCases)
    {
        Scene_TPointer<Scene_CNode> spBloc = new Scene_CNode();
        spBloc->AttachChild(fnShape("road", "D_asphalte", -3, 0, 3, 10, roCase.m_szCountry));
        CBlocManager::SetupRoadTextures(spBloc.get(), true, true, false, false, false, false);
        EXPECT_TRUE(fnNamesTexture(fnTextureOf(spBloc->GetAt(0), 3), std::string("Blocs/Roads/") + roCase.m_szTown)) << roCase.m_szCountry;
        // The letter that starts the material name selects the asphalt family: D_asphalte leads to
        // D2, as the N materials lead to N2.
        EXPECT_TRUE(fnNamesTexture(fnTextureOf(spBloc->GetAt(0)), "Blocs/Roads/D2_asphalte_ville_d.dds"));
    }
    // A bank named by neither side is reported and stays country.
    Scene_TPointer<Scene_CNode> spBloc = new Scene_CNode();
    spBloc->AttachChild(fnShape("bank", "S1_berge", -3, 0, 3, 10));
    // With only one side in town, the bank's side has to be read from its material name. S1_berge
    // does not tell it.
    CBlocManager::SetupRoadTextures(spBloc.get(), true, false, false, false, false, false);
    EXPECT_TRUE(m_oReports.m_fn_bRaised("wrong material name"));
    EXPECT_TRUE(fnNamesTexture(fnTextureOf(spBloc->GetAt(0)), "country.tga"));
}

TEST_F(RoadVariants, CountryBanksAreCopiedByTheirSides)
{
    Scene_CNode* poCountry = m_spRoot->GetChildByName("Nationale")->AsNode();
    struct SCase
    {
        bool m_bLeft;
        bool m_bRight;
        bool m_bQuarters;
        std::vector<std::string> m_vecCopied;
    };
    // Without quarters both banks are copied, whatever the side flags say. With all four quarters
    // set, a bank is copied only when its own side is not in town: left town copies the right
    // bank, and both sides in town copy nothing.
    const SCase aoCases[] = {{true, false, true, {"N_berge_dr"}},
                             {true, false, false, {"N_berge_ga", "N_berge_dr"}},
                             {true, true, false, {"N_berge_ga", "N_berge_dr"}},
                             {false, true, true, {"N_berge_ga"}},
                             {true, true, true, {}}};
    for (const SCase& roCase : aoCases)
    {
        Scene_TPointer<Scene_CNode> spTarget = new Scene_CNode();
        // One value feeds all four quarter flags, so mixed quarters are not covered by these rows.
        const bool bQ = roCase.m_bQuarters;
        CBlocManager::SetupRiverBanks(poCountry, spTarget.get(), roCase.m_bLeft, roCase.m_bRight, bQ, bQ, bQ, bQ);
        // The names are gathered in child order, so the comparison also fixes the order: left bank
        // first, then right.
        std::vector<std::string> vecCopied;
        for (int i = 0; i < spTarget->GetChildCount(); ++i)
            vecCopied.push_back(spTarget->GetAt(i)->GetName());
        EXPECT_EQ(vecCopied, roCase.m_vecCopied) << roCase.m_bLeft << roCase.m_bRight << roCase.m_bQuarters;
    }
    // A copy has data of its own and stands where the node holding its source stands.
    Scene_TPointer<Scene_CNode> spTarget = new Scene_CNode();
    CBlocManager::SetupRiverBanks(poCountry, spTarget.get(), false, false, false, false, false, false);
    ASSERT_EQ(spTarget->GetChildCount(), 2);
    const auto* poCopy = spTarget->GetAt(1)->AsGeometry();
    const auto* poSource = m_fn_poFind(poCountry, "N_berge_dr")->AsGeometry();
    // The pointers must differ while the contents are equal, so that later edits to the copy's
    // vertices leave the country bloc alone.
    EXPECT_NE(poCopy->GetModelData(), poSource->GetModelData());
    EXPECT_EQ(*poCopy->GetModelData(), *poSource->GetModelData());
    // The copy hangs directly below the target, without the N_dr node that shifted its source. It
    // has to take over that node's 4.5, or the bank would land in the middle of the road.
    EXPECT_EQ(poCopy->GetTranslate(), Scene_CPoint3(4.5f, 0, 0));
}

TEST_F(RoadVariants, TransitionsAreRemovedOrKeptAlone)
{
    for (const bool bKeepOnly : {false, true})
    {
        // SetupTransitions removes shapes from the bloc it is given, so each round works on a new
        // clone and the fixture's bloc stays whole.
        Scene_TPointer<Scene_CObject> spCopy = m_spRoot->GetChildByName("Nationale")->Clone();
        auto* poBloc = spCopy->AsNode();
        // This shape has neither name nor material. It must be treated as an ordinary shape: kept
        // when transitions are removed, dropped when only they are kept.
        poBloc->AttachChild(new Scene_CTriShape());
        CBlocManager::SetupTransitions(poBloc, bKeepOnly);
        std::vector<std::string> vecLeft;
        // Only geometry is listed, because the grouping nodes are not what this test is about. The
        // empty string in the expected list is the unnamed shape.
        poBloc->Walk([&vecLeft](Scene_CObject& _roObject) {
            if (_roObject.AsGeometry() != nullptr)
                vecLeft.push_back(_roObject.GetName());
            return true;
        });
        const std::vector<std::string> vecExpected = bKeepOnly ? std::vector<std::string>{"N_trans"}
                                                               : std::vector<std::string>{"N_route", "N_berge_ga", "N_berge_dr", ""};
        EXPECT_EQ(vecLeft, vecExpected);
    }
}

TEST_F(RoadVariants, BanksSplitIntoQuarters)
{
    Scene_TPointer<Scene_CNode> spBloc = new Scene_CNode();
    auto* poHolder = new Scene_CNode();
    // Wholly on the right, below the west-east line: one quarter, renamed and moved.
    Scene_TPointer<Scene_CTriShape> spWhole = fnShape("right", "N_berge_dr", 1, -5, 2, -1);
    // A capital letter in the resulting name means the positive side of that axis, a small one the
    // negative side. This strip has x from 1 to 2 and y from -5 to -1, hence berge_Xy.
    poHolder->AttachChild(spWhole.get());
    // Across x = 0, above the line: two quarters.
    poHolder->AttachChild(fnShape("across", "N_berge_ga", -2, 1, 3, 4));
    spBloc->AttachChild(poHolder);
    StageBuilder_SplitRiverBanks(spBloc.get(), 1);
    // The banks leave the node that held them and go directly below the bloc, which therefore has
    // four children: the emptied holder at index 0 and three pieces.
    EXPECT_EQ(poHolder->GetChildCount(), 0);
    ASSERT_EQ(spBloc->GetChildCount(), 4);
    // A bank lying within one quarter is not copied; the same object is moved. spWhole holds a
    // reference of its own, so the pointer stays valid throughout the move.
    EXPECT_EQ(spBloc->GetAt(1), spWhole.get());
    EXPECT_EQ(spWhole->GetName(), "berge_Xy");
    // The strip's triangles (0 1 2: sx 4 > 0, 0 2 3: sx -1): right and left above the line.
    EXPECT_EQ(spBloc->GetAt(2)->GetName(), "berge_XY");
    // The sum of the corners' x values decides the side. Triangle 0 1 2 has -2 + 3 + 3 = 4, so it
    // goes right; triangle 0 2 3 has -2 + 3 - 2 = -1, so it goes left. No triangle is cut at x =
    // 0.
    EXPECT_EQ(spBloc->GetAt(3)->GetName(), "berge_xY");
    EXPECT_EQ(spBloc->GetAt(2)->AsGeometry()->GetVertexCount(), 3);
    // No report may exist yet, so the one checked at the end can only come from the second split.
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u);

    Scene_TPointer<Scene_CNode> spNorth = new Scene_CNode();
    spNorth->AttachChild(fnShape("b", "N_berge_ga", 1, 1, 2, 2));
    // The value 3 as second argument is answered with a report, unlike the 1 used above.
    StageBuilder_SplitRiverBanks(spNorth.get(), 3);
    EXPECT_TRUE(m_oReports.m_fn_bRaised("not coded?"));
}

TEST(ExtractTriangles, KeepsTheUsedVerticesInOrderAndReindexes)
{
    auto* poData = new Scene_CTriShapeData();
    poData->SetVertices({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
                        {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}, {4, 0, 0, 1}},
                        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}});
    // Binormals and tangents are filled too, since every vertex array has to shrink together with
    // the positions to stay aligned.
    poData->m_vecBinormals.assign(5, {1, 0, 0});
    poData->m_vecTangents.assign(5, {0, 1, 0});
    poData->SetTriangles({{0, 1, 2}, {4, 3, 1}, {2, 3, 4}});
    Scene_TPointer<Scene_CTriShape> spShape = new Scene_CTriShape(poData);
    spShape->SetName("shape");
    spShape->SetTranslate({1, 2, 3});
    // The list holds triangle indices, not vertex indices: 1 selects the triangle 4 3 1.
    Scene_TPointer<Scene_CTriShape> spPart = StageBuilder_ExtractTriangles(spShape.get(), {1});
    ASSERT_TRUE(spPart);
    const Scene_CTriShapeData* poPart = spPart->GetTriData();
    ASSERT_NE(poPart, nullptr);
    EXPECT_NE(poPart, poData);
    EXPECT_EQ(poPart->m_vecPositions, (std::vector<Scene_CPoint3>{{1, 0, 0}, {3, 0, 0}, {4, 0, 0}}));
    // The used vertices 1, 3 and 4 keep their ascending order and are numbered 0, 1 and 2. The
    // triangle 4 3 1 therefore becomes 2 1 0, which keeps its winding.
    EXPECT_EQ(poPart->GetTriangles(), (std::vector<std::array<std::uint16_t, 3>>{{2, 1, 0}}));
    EXPECT_EQ(poPart->m_vecColors.size(), 3u);
    // Entry 1 of the part was vertex 3 of the source, so its red is 3; likewise entry 2 was vertex
    // 4 and has u = 4.
    EXPECT_EQ(poPart->m_vecColors[1].r, 3.0f);
    EXPECT_EQ(poPart->m_vecUVSets.at(0).at(2).u, 4.0f);
    EXPECT_EQ(poPart->m_vecBinormals.size(), 3u);
    EXPECT_EQ(poPart->m_vecTangents.size(), 3u);
    EXPECT_EQ(spPart->GetName(), "shape");
    // The positions are copied untransformed, so the part needs the source's translation to appear
    // in the same place.
    EXPECT_EQ(spPart->GetTranslate(), Scene_CPoint3(1, 2, 3));
    EXPECT_EQ(poData->GetVertexCount(), 5) << "the source keeps its data";
}

} // namespace
