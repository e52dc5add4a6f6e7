// The forest description: its file, the band rates and the kit lookups; the forest constraints'
// ids and clones; the game's own description.
#include "stage/Constraints.h"
#include "stage/ForestDesc.h"

#include "StageTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>

namespace {

// Three species whose radius and shadow are both set, so the kit tests start from a sound tree
// list. They carry two seeds, one seed and none.
const char* const g_szTrees = R"(<Trees>
    <Tree Name="Beech" UKName="beech" Radius="2.5" Shadow="3" Seed1="11" Seed2="12"/>
    <Tree Name="FraserFir" Radius="1.5" Shadow="2" Seed1="21"/>
    <Tree Name="CommonOlive" Radius="2" Shadow="2.5"/>
  </Trees>)";

// DefaultKit is "Plain" whatever kits are passed in, so a test can name a default kit that does
// not exist.
std::string fnDescription(const std::string& _strKits) { return std::string("<ForestDesc DefaultKit=\"Plain\">") + g_szTrees + "<Kits>" + _strKits + "</Kits></ForestDesc>"; }

} // namespace

TEST(ForestDesc, TreesKeepTheirSizesAndSeedsAndAMissingRadiusIsReported)
{
    CReports oReports;
    ForestDesc oDesc;
    // The root's name does not matter, as <Any> loads too. Of the four entries the nameless one is
    // dropped and the two Beech entries share one slot, which leaves two trees.
    ASSERT_TRUE(oDesc.LoadXmlText(R"(<Any><Trees>
        <Tree Name="Beech" Radius="2.5" Shadow="3" Seed1="11" Seed2="-12"/>
        <Tree Radius="9"/>
        <Tree Name="Bare" Shadow="1"/>
        <Tree Name="Beech" Radius="4" Shadow="5" Seed2="7"/>
      </Trees><Other/></Any>)"));
    ASSERT_EQ(oDesc.fnGetTrees().size(), 2u);
    const ForestDesc::TreeDesc* poBeech = oDesc.GetTree("Beech");
    ASSERT_NE(poBeech, nullptr);
    // The second entry of a name replaces the first wholly.
    EXPECT_DOUBLE_EQ(poBeech->m_dRadius, 4.0);
    EXPECT_DOUBLE_EQ(poBeech->m_dShadow, 5.0);
    // The seed list holds just the seeds that are given, so a lone Seed2 ends up at index 0.
    // Nothing of the first entry's 11 and -12 survives.
    EXPECT_EQ(poBeech->m_iSeeds, std::vector<int>{7});
    // The literal is split because a hex escape takes every hex digit after it: unsplit, the "f"
    // of "fini" would become part of \xe9.
    EXPECT_TRUE(oReports.m_fn_bRaised("Radius non d\xe9" "fini"));
    EXPECT_FALSE(oReports.m_fn_bRaised("Shadow non défini"));
    // A tree without a radius is still registered, with radius 0, so a caller can meet that value.
    EXPECT_DOUBLE_EQ(oDesc.GetTree("Bare")->m_dRadius, 0.0);
    EXPECT_TRUE(oDesc.fnGetDefaultKit().empty());
}

TEST(ForestDesc, BandRatesAreCumulativeFractions)
{
    CReports oReports;
    ForestDesc oDesc;
    ASSERT_TRUE(oDesc.LoadXmlText(fnDescription(R"(
      <Kit Name="Plain" Density="30">
        <KitClimat AltitudeMin="0" AltitudeMax="800"><Tree Name="Beech"/></KitClimat>
        <KitClimat AltitudeMin="800" AltitudeMax="2000">
          <Tree Name="FraserFir" Proportion="1"/><Tree Name="Beech" Proportion="3"/><Tree Name="FraserFir" Proportion="5"/>
        </KitClimat>
        <KitClimat AltitudeMax="100"><Tree Name="CommonOlive" Proportion="0"/><Tree Name="Beech"/></KitClimat>
      </Kit>
      <Kit Name="Bare"/>)").c_str()));
    const ForestDesc::KitDesc* poKit = oDesc.GetKit("Plain");
    ASSERT_NE(poKit, nullptr);
    // Density is scaled on loading: 30 becomes 0.15, a factor of 0.005. A kit without the
    // attribute gets the same 0.15.
    EXPECT_FLOAT_EQ(poKit->m_fDensity, 0.15f);
    EXPECT_FLOAT_EQ(oDesc.GetKit("Bare")->m_fDensity, 0.15f);
    // The kit collects its species over all bands in order of first mention, each once. Bands
    // refer to them by their index in this list.
    EXPECT_EQ(poKit->m_vecTrees, (std::vector<std::string>{"Beech", "FraserFir", "CommonOlive"}));
    ASSERT_EQ(poKit->m_vecClimats.size(), 3u);

    // One tree without a proportion: always that tree.
    const ForestDesc::KitClimat& roLow = poKit->m_vecClimats[0];
    // Altitudes are scaled by 0.2: 800 becomes 160.
    EXPECT_FLOAT_EQ(roLow.m_fAltitudeMax, 160.0f);
    EXPECT_EQ(roLow.m_vecRates, std::vector<float>{1.0f});
    EXPECT_EQ(roLow.fnChoose(0.0f), 0);
    EXPECT_EQ(roLow.fnChoose(0.999f), 0);

    // A species twice in a band: the second mention is dropped; the index is shared across bands.
    const ForestDesc::KitClimat& roHigh = poKit->m_vecClimats[1];
    EXPECT_EQ(oReports.m_fn_uiCount("Tree 2x specified in a climate"), 1u);
    EXPECT_FLOAT_EQ(roHigh.m_fAltitudeMin, 160.0f);
    // FraserFir is 1 and Beech 0 in the kit's list, so the band keeps its own order but stores the
    // kit's indices.
    EXPECT_EQ(roHigh.m_vecTrees, (std::vector<int>{1, 0}));
    ASSERT_EQ(roHigh.m_vecRates.size(), 2u);
    // Proportions 1 and 3 sum to 4, giving running totals of 1/4 and 4/4. The dropped FraserFir's
    // 5 must stay out of the sum, or the first rate would be 1/9.
    EXPECT_FLOAT_EQ(roHigh.m_vecRates[0], 0.25f);
    EXPECT_FLOAT_EQ(roHigh.m_vecRates[1], 1.0f);
    // The result is the kit's tree index, not the position in the band. A draw of 0.2 lies below
    // 0.25 and takes the first entry, FraserFir. A draw equal to a rate belongs to the next entry,
    // so 0.25 gives Beech.
    EXPECT_EQ(roHigh.fnChoose(0.2f), 1);
    EXPECT_EQ(roHigh.fnChoose(0.25f), 0);

    // Every proportion 0: reported, kept at 0, never yields a tree.
    const ForestDesc::KitClimat& roEmpty = poKit->m_vecClimats[2];
    EXPECT_TRUE(oReports.m_fn_bRaised("Kit with 0 sum proportion trees"));
    // Beech has no proportion here and counts as 0, unlike in the first band, where it stands
    // alone.
    EXPECT_EQ(roEmpty.m_vecRates, (std::vector<float>{0.0f, 0.0f}));
    for (float fDraw : {0.0f, 0.5f, 0.999f})
        EXPECT_EQ(roEmpty.fnChoose(fDraw), -1) << fDraw;
}

TEST(ForestDesc, KitLookups)
{
    CReports oReports;
    ForestDesc oDesc;
    ASSERT_TRUE(oDesc.LoadXmlText(fnDescription(R"(
      <Kit Name="Zeta" Density="100"><KitCity Name="alpine"/><KitClimat><Tree Name="Baobab"/></KitClimat></Kit>
      <Kit Name="Alpha"><KitCity Name="alpine"/><KitCity Name="plain"/><KitClimat><Tree Name="FraserFir"/></KitClimat></Kit>
      <Kit><KitCity Name="nameless"/></Kit>)").c_str()));
    // The default kit's name is kept as written even though no such kit was loaded, so looking it
    // up can yield null, as below.
    EXPECT_EQ(oDesc.fnGetDefaultKit(), "Plain");
    // Both kits claim "alpine", and Alpha is returned although Zeta comes first in the file.
    EXPECT_EQ(oDesc.GetKitOfCityKit("alpine"), "Alpha");
    EXPECT_EQ(oDesc.GetKitOfCityKit("plain"), "Alpha");
    // A kit without a name is dropped together with its city entries.
    EXPECT_EQ(oDesc.GetKitOfCityKit("nameless"), "");
    EXPECT_EQ(oDesc.GetKit("Plain"), nullptr);
    EXPECT_FLOAT_EQ(oDesc.GetKit("Zeta")->m_fDensity, 0.5f);

    // A species the list lacks is reported and stays in its kit.
    EXPECT_TRUE(oReports.m_fn_bRaised("Tree 'Baobab' not registered in the tree list"));
    EXPECT_EQ(oDesc.GetKit("Zeta")->FindTree("Baobab"), 0);
    // Beech is in the tree list but not in this kit. FindTree searches the kit alone, returns -1
    // and raises the report checked next.
    EXPECT_EQ(oDesc.GetKit("Zeta")->FindTree("Beech"), -1);
    EXPECT_TRUE(oReports.m_fn_bRaised("tree Beech not found"));

    int iKit = -1;
    int iTree = -1;
    ASSERT_TRUE(oDesc.GetKitOfTree("Baobab", iKit, iTree));
    // Zeta is first in the file yet has index 1: the index follows the kits' name order, not the
    // file's.
    EXPECT_EQ(iKit, 1);
    EXPECT_EQ(iTree, 0);
    EXPECT_FALSE(oDesc.GetKitOfTree("Beech", iKit, iTree));
}

TEST(ForestDesc, AnUnreadableFileGivesAnEmptyDescription)
{
    ForestDesc oDesc;
    // A good load comes first, so that the failed one has trees, kits and a city entry to clear.
    ASSERT_TRUE(oDesc.LoadXmlText(fnDescription(R"(<Kit Name="Plain"><KitCity Name="plain"/></Kit>)").c_str()));
    // The temporary stream closes at the end of the statement, so the truncated file is on disk
    // before it is read.
    std::ofstream("cut.xml") << "<ForestDesc DefaultKit=\"Plain\"><Trees><Tree Name=\"Beech\"";
    for (const char* szPath : {"missing.xml", "cut.xml"})
    {
        // A new collector for each path, so the report for the missing file cannot stand in for
        // the one about the cut file.
        CReports oReports;
        EXPECT_FALSE(oDesc.LoadXml(szPath)) << szPath;
        EXPECT_TRUE(oReports.m_fn_bRaised("Unable to read the forest description")) << szPath;
        EXPECT_TRUE(oDesc.fnGetTrees().empty());
        EXPECT_TRUE(oDesc.fnGetKits().empty());
        EXPECT_TRUE(oDesc.fnGetDefaultKit().empty());
        EXPECT_EQ(oDesc.GetKitOfCityKit("plain"), "");
    }
}

TEST(ForestDesc, NumbersAreReadTheSameWhateverTheLocaleAndItIsRestored)
{
    std::ofstream("forest.xml") << fnDescription(R"(<Kit Name="Plain"><KitClimat><Tree Name="Beech"/></KitClimat></Kit>)");
    // A locale writing decimal commas, when the machine has one.
    const char* szComma = nullptr;
    // setlocale returns null and changes nothing when a locale is not installed. With none of the
    // four, the test goes on under the current locale.
    for (const char* szLocale : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"})
        if (std::setlocale(LC_NUMERIC, szLocale) != nullptr)
        {
            szComma = szLocale;
            break;
        }
    // A null locale only queries. The name is copied because a later setlocale call may overwrite
    // the returned buffer.
    const std::string strBefore = std::setlocale(LC_NUMERIC, nullptr);
    const ForestDesc oDesc("forest.xml");
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), strBefore);
    // The locale is process-wide, so it is reset before the ASSERT, whose early return would
    // otherwise leave decimal commas to later tests.
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_NE(oDesc.GetTree("Beech"), nullptr);
    EXPECT_DOUBLE_EQ(oDesc.GetTree("Beech")->m_dRadius, 2.5) << (szComma != nullptr ? szComma : "C");
}

TEST(ForestConstraint, IdsNeverComeBackAndClonesGetTheirOwn)
{
    CReports oReports;
    // The registry is shared by the whole process, so ids are checked relative to where it stands
    // now.
    const int iBase = CForestConstraint::s_fn_roGetRegistry().fnGetNextFreeID() - 1;
    std::vector<std::unique_ptr<CForestConstraint>> vecConstraints;
    for (int i = 1; i <= 5; ++i)
    {
        vecConstraints.push_back(std::make_unique<CForestConstraint>());
        // Construction alone gives no id; it has to be taken explicitly.
        vecConstraints.back()->fnTakeNextFreeID();
        EXPECT_EQ(vecConstraints.back()->fnGetID(), iBase + i);
    }
    EXPECT_EQ(CForestConstraint::s_fn_poFindByID(iBase + 3), vecConstraints[2].get());
    // This destroys the holder of iBase + 5. The next free id stays at iBase + 6 instead of
    // falling back.
    vecConstraints.pop_back();
    EXPECT_EQ(CForestConstraint::s_fn_roGetRegistry().fnGetNextFreeID(), iBase + 6);

    // A lookup of an id nobody holds is reported and registers nothing.
    EXPECT_EQ(CForestConstraint::s_fn_poFindByID(iBase + 5), nullptr);
    EXPECT_TRUE(oReports.m_fn_bRaised("forest constraint: can not find ID"));
    EXPECT_FALSE(CForestConstraint::s_fn_roGetRegistry().fnIsRegistered(iBase + 5));

    CForestConstraint& roSource = *vecConstraints[0];
    roSource.fnSetPosition({3.0f, 4.0f, 0.0f});
    roSource.fnSetRadius(25.0f);
    roSource.fnSetTreeType(2);
    const std::unique_ptr<CForestConstraint> poClone = roSource.fnClone();
    // The clone copies position, radius and tree type but draws a new id, so the source's registry
    // entry still points to the source.
    EXPECT_EQ(poClone->fnGetID(), iBase + 6);
    EXPECT_EQ(poClone->fnGetPosition(), roSource.fnGetPosition());
    EXPECT_FLOAT_EQ(poClone->fnGetRadius(), 25.0f);
    EXPECT_EQ(poClone->fnGetTreeType(), 2);
    EXPECT_EQ(CForestConstraint::s_fn_poFindByID(iBase + 1), &roSource);

    // A constraint without an id clones without one; destroying it touches no registered entry.
    const CForestConstraint oLoose;
    // Id 0 means none. The temporary clone is destroyed at the end of this statement, before the
    // lookup below.
    EXPECT_EQ(oLoose.fnClone()->fnGetID(), 0);
    EXPECT_EQ(CForestConstraint::s_fn_poFindByID(iBase + 1), &roSource);

    // Ids once handed out stay used: destroying every constraint does not bring them back.
    vecConstraints.clear();
    // Five constraints and one clone took six ids; the loose pair took none.
    EXPECT_EQ(CForestConstraint::s_fn_roGetRegistry().fnGetNextFreeID(), iBase + 7);
}

#ifdef FOREST_DESC_SOURCE
TEST(ForestDesc, TheGamesDescriptionServesEveryKit)
{
    CReports oReports;
    const ForestDesc oDesc(FOREST_DESC_SOURCE);
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u) << oReports.m_fn_strText();
    // Equal counts, together with the lookup of each species below, rule out extra trees in the
    // file.
    ASSERT_EQ(oDesc.fnGetTrees().size(), static_cast<std::size_t>(ForestDesc::s_iNumSpecies));
    for (const char* szSpecies : ForestDesc::s_aszSpecies)
    {
        const ForestDesc::TreeDesc* poTree = oDesc.GetTree(szSpecies);
        ASSERT_NE(poTree, nullptr) << szSpecies;
        EXPECT_GT(poTree->m_dRadius, 0.0) << szSpecies;
        EXPECT_GT(poTree->m_dShadow, 0.0) << szSpecies;
        EXPECT_EQ(poTree->m_iSeeds.size(), 2u) << szSpecies;
    }
    // Loading accepts a default kit that does not exist, so its presence is checked here.
    ASSERT_NE(oDesc.GetKit(oDesc.fnGetDefaultKit()), nullptr);
    ASSERT_NE(oDesc.GetKit("Custom"), nullptr);
    for (const char* szCityKit : {"plain", "mediterranean", "alpine"})
        EXPECT_NE(oDesc.GetKitOfCityKit(szCityKit), "") << szCityKit;

    // Altitudes in scene units: 0.2 a metre.
    for (const auto& [rstrName, roKit] : oDesc.fnGetKits())
    {
        ASSERT_FALSE(roKit.m_vecClimats.empty()) << rstrName;
        float fTop = 0.0f;
        for (const ForestDesc::KitClimat& roClimat : roKit.m_vecClimats)
        {
            // The first band must start at 0 and each later one exactly where the previous ended,
            // leaving no gap or overlap.
            EXPECT_EQ(roClimat.m_fAltitudeMin, fTop) << rstrName << ": bands follow one another";
            fTop = roClimat.m_fAltitudeMax;
            ASSERT_FALSE(roClimat.m_vecRates.empty()) << rstrName;
            // The last rate must be exactly 1, so that any draw below 1 finds a tree. A band whose
            // proportions are all 0 would end at 0 and fail here.
            EXPECT_EQ(roClimat.m_vecRates.back(), 1.0f) << rstrName;
        }
        EXPECT_GE(fTop, 1600.0f * 0.2f) << rstrName;
        EXPECT_LE(fTop, 2400.0f * 0.2f) << rstrName;
        for (const std::string& rstrTree : roKit.m_vecTrees)
            EXPECT_NE(oDesc.GetTree(rstrTree), nullptr) << rstrName << ": " << rstrTree;
    }
}
#endif

TEST(ForestDesc, AKitsZoneAreaIsReadAndANonPositiveOneKeepsTheDefault)
{
    CReports oReports;
    ForestDesc oDesc;
    ASSERT_TRUE(oDesc.LoadXmlText(fnDescription(R"(
      <Kit Name="Plain" ZoneArea="6000"><KitClimat><Tree Name="Beech"/></KitClimat></Kit>
      <Kit Name="Alpine"><KitClimat><Tree Name="Beech"/></KitClimat></Kit>
      <Kit Name="Broken" ZoneArea="-5"><KitClimat><Tree Name="Beech"/></KitClimat></Kit>)").c_str()));
    // The area is taken as written, without the scaling that altitudes and density get.
    EXPECT_FLOAT_EQ(oDesc.GetKit("Plain")->m_fZoneArea, 6000.0f);
    EXPECT_FLOAT_EQ(oDesc.GetKit("Alpine")->m_fZoneArea, 50000.0f);
    // The -5 is reported under the kit's name and the kit still loads, with the same 50000 as one
    // that gives no area.
    EXPECT_FLOAT_EQ(oDesc.GetKit("Broken")->m_fZoneArea, 50000.0f);
    EXPECT_TRUE(oReports.m_fn_bRaised("Kit Broken: ZoneArea must be positive"));
}
