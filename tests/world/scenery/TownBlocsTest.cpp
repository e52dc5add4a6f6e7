// Town blocs: the city files' weighted lists and choices, village slope limits and choices,
// corner variants, isolated buildings, the listings and a kit missing on disk.
#include "SceneryTestSupport.h"

#include "stage/IsolatedBuilding.h"
#include "stage/StageData.h"
#include "world/scenery/BlocManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

namespace {

// A bloc with an optional integer attribute and one box-like shape of that depth along y.
Scene_CNode* fnTownBloc(const std::string& _strName, const char* _szAttribute = nullptr, int _iValue = 0, float _fDepth = 1.0f)
{
    // The single triangle spans 0 to _fDepth along y, so a depth of 0 gives a shape without any
    // extent there. Without an attribute name the bloc carries no extra data, which is a different
    // case from a value of 0.
    auto* poBloc = new Scene_CNode();
    poBloc->SetName(_strName);
    if (_szAttribute != nullptr)
        poBloc->AddExtraData(new Scene_CIntegerExtraData(_szAttribute, _iValue));
    auto* poData = new Scene_CTriShapeData();
    poData->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, _fDepth, 1}});
    poData->SetTriangles({{0, 1, 2}});
    auto* poShape = new Scene_CTriShape(poData);
    poShape->SetName(_strName + "_shape");
    poBloc->AttachChild(poShape);
    return poBloc;
}

// A village bloc whose building node holds a shape _fDepth deep (placed _fAt along y).
Scene_CNode* fnVillageBloc(const std::string& _strName, float _fDepth, const std::int32_t* _piSlopeMax = nullptr)
{
    // The slope limit comes as a pointer so that a bloc without the attribute can be told from one
    // with any given number.
    auto* poBloc = new Scene_CNode();
    poBloc->SetName(_strName);
    if (_piSlopeMax != nullptr)
        poBloc->AddExtraData(new Scene_CIntegerExtraData("slope_max", *_piSlopeMax));
    Scene_CNode* poHouse = fnTownBloc(_strName + "_house", nullptr, 0, _fDepth);
    // The extra data marks the node as the building. A bloc made by fnTownBloc alone has no such
    // mark and serves as the open village bloc.
    poHouse->AddExtraData(new Scene_CExtraData("building"));
    // A shape 10 deep then lies from y = 3 to y = 13, so its depth differs from its far edge.
    poHouse->SetTranslate({0, 3, 0});
    poBloc->AttachChild(poHouse);
    return poBloc;
}

// CBlocManager keeps its created blocs and city map lists for the whole program, so this fixture
// clears them around each test. A manager is a local of the test body and is already destroyed
// when TearDown runs, while the recorded reports are a member and outlast both.
class TownBlocs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fnUseWorkingFolderAsData();
        CBlocManager::InitResources("cache", "config");
        // Lists stored by an earlier test would otherwise be answered in place of this test's
        // folders.
        CBlocManager::ReleaseCityMaps();
    }
    void TearDown() override
    {
        CBlocManager::GetCreatedBlocs().clear();
        CBlocManager::ReleaseCityMaps();
        StageBuilder_Release();
    }
    // The same city library in the kit's three city files.
    static void s_fn_vWriteCityFiles(const std::string& _strKit, const std::vector<Scene_TPointer<Scene_CNode>>& _vecBlocs)
    {
        // Every file gets clones under a root of its own, so the blocs passed in stay unattached
        // and can serve all three files. For the kit plain and n = 1 the path is
        // Blocs/Cities/plain/bloc_buildings1_plain.nif.
        for (int n = 1; n <= 3; ++n)
        {
            Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
            for (const Scene_TPointer<Scene_CNode>& rspBloc : _vecBlocs)
                spRoot->AttachChild(rspBloc->Clone());
            fnWriteLibraryRoot("Blocs/Cities/" + _strKit + "/bloc_buildings" + std::to_string(n) + "_" + _strKit + ".nif", spRoot.get());
        }
    }
    // A manager without the road, border and street libraries (their reports counted out).
    std::unique_ptr<CBlocManager> m_fn_poManager()
    {
        auto poManager = std::make_unique<CBlocManager>(nullptr);
        // The count is taken after the constructor has run, so its reports about absent libraries
        // fall below the mark.
        m_uiReportsBefore = m_oReports.m_fn_uiCount();
        return poManager;
    }
    // Reports since the last mark. A test that expects further reports while loading sets
    // m_uiReportsBefore again afterwards. Without a manager the mark is 0 and every report of the
    // test counts.
    std::size_t m_fn_uiNewReports() const { return m_oReports.m_fn_uiCount() - m_uiReportsBefore; }

    std::size_t m_uiReportsBefore = 0;

    SceneryReports m_oReports;
};

// The weight halves with each priority step from 16 down to 1, and priorities outside 0 to 4 count
// as the nearest end: -3 gives 16, 9 gives 1. No attribute weighs the same as priority 0.
TEST_F(TownBlocs, PriorityWeights)
{
    const std::pair<int, int> aoCases[] = {{-3, 16}, {0, 16}, {1, 8}, {2, 4}, {3, 2}, {4, 1}, {9, 1}};
    for (const auto& [iPriority, iWeight] : aoCases)
    {
        Scene_TPointer<Scene_CNode> spBloc = fnTownBloc("b", "priority", iPriority);
        EXPECT_EQ(CBlocManager::GetPriorityWeight(*spBloc), iWeight) << iPriority;
    }
    Scene_TPointer<Scene_CNode> spPlain = fnTownBloc("b");
    EXPECT_EQ(CBlocManager::GetPriorityWeight(*spPlain), 16);
}

TEST_F(TownBlocs, CityFilesWeighBuildingsBySizeAndPriority)
{
    // The larger building is written first on purpose: the checks below find the smaller one in
    // front, so the order in the file does not decide the order in the list.
    s_fn_vWriteCityFiles("plain", {fnTownBloc("building2_tall", "priority", 1), fnTownBloc("building1_small")});
    std::unique_ptr<CBlocManager> poManager = m_fn_poManager();
    CBlocManager& oManager = *poManager;
    oManager.LoadTownLibraries("plain");
    // The kit has no village library: its report is counted out.
    m_uiReportsBefore = m_oReports.m_fn_uiCount();
    for (int iFile = 0; iFile < 3; ++iFile)
    {
        const CBlocManager::CityBlocFile& roFile = oManager.GetCityFile(iFile);
        ASSERT_EQ(roFile.m_vecCounts.size(), 8u);
        // Counts are held per size, with size 1 at index 0. The small building without priority
        // takes 16 entries and the tall one with priority 1 takes 8, which makes 24 entries in
        // all, with 0 to 15 small and 16 to 23 tall.
        EXPECT_EQ(roFile.m_vecCounts[0], 16);
        EXPECT_EQ(roFile.m_vecCounts[1], 8);
        EXPECT_EQ(roFile.m_vecCounts[2], 0);
        ASSERT_EQ(roFile.m_vecWeightedBuildings.size(), 24u);
        EXPECT_EQ(roFile.m_vecWeightedBuildings[15]->GetName(), "building1_small");
        EXPECT_EQ(roFile.m_vecWeightedBuildings[16]->GetName(), "building2_tall");
        // The size read from the name building2_tall is stored on the bloc as extra data.
        const auto* poSize = dynamic_cast<const Scene_CIntegerExtraData*>(roFile.m_vecWeightedBuildings[16]->GetExtraData("building size"));
        ASSERT_NE(poSize, nullptr);
        EXPECT_EQ(poSize->GetValue(), 2);
    }
    // Each file holds its own copy of the small building, so the answer equals the avoided pointer
    // only when the same copy is drawn. That is left to chance, hence the count over 150 rounds
    // instead of a check in each.
    int iAvoidedAnswered = 0;
    for (int iCitySize = 3; iCitySize <= 5; ++iCitySize)
        for (int iDraw = 0; iDraw < 50; ++iDraw)
        {
            // A largest size of 1 limits the draw to the first 16 entries, which are all the small
            // building.
            Scene_CNode* poSmall = oManager.ChooseBuilding(nullptr, iCitySize, 1, 0.0f);
            ASSERT_NE(poSmall, nullptr);
            EXPECT_EQ(poSmall->GetName(), "building1_small");
            // A size past 8 counts as 8; the bloc to avoid is not answered while there is another
            // (the files hold copies: the one avoided is one file's).
            EXPECT_NE(oManager.ChooseBuilding(nullptr, iCitySize, 12, 0.0f), nullptr);
            // Up to size 2 a file offers 8 tall entries among 24. Drawing the small one 64 times
            // in a row has a chance of about (2/3)^64, some 5 in a million million, so the check
            // does not fail by luck.
            EXPECT_NE(oManager.ChooseBuilding(poSmall, iCitySize, 2, 0.0f), poSmall);
            // With one candidate equal to the one to avoid, it is answered after 64 draws.
            Scene_CNode* poOnly = oManager.ChooseBuilding(poSmall, iCitySize, 1, 0.0f);
            EXPECT_EQ(poOnly->GetName(), "building1_small");
            iAvoidedAnswered += poOnly == poSmall ? 1 : 0;
        }
    EXPECT_GT(iAvoidedAnswered, 0);
    // Checked before the wrong size is asked for, since that call raises a report of its own.
    EXPECT_EQ(m_fn_uiNewReports(), 0u);
    EXPECT_EQ(oManager.ChooseBuilding(nullptr, 6, 1, 0.0f), nullptr);
    EXPECT_TRUE(m_oReports.m_fn_bRaised("wrong city size"));
    EXPECT_EQ(oManager.ChooseBuilding(nullptr, 4, 0, 0.0f), nullptr) << "no size drawn from";
}

TEST_F(TownBlocs, VillageBlocsGetSlopeLimitsAndCornerVariants)
{
    // Limits are whole hundredths of a slope: 12 here stands against a slope of 0.12 in the
    // choices below. One value lies under the 20 worked out for a house 10 deep, the other above
    // it.
    const std::int32_t iSmall = 12;
    const std::int32_t iLarge = 40;
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    spRoot->AttachChild(fnVillageBloc("village_deep", 10.0f));
    spRoot->AttachChild(fnVillageBloc("village_steep", 10.0f, &iSmall));
    spRoot->AttachChild(fnVillageBloc("village_kept", 10.0f, &iLarge));
    spRoot->AttachChild(fnVillageBloc("village_flat", 0.0f, &iLarge));
    spRoot->AttachChild(fnTownBloc("village_open"));
    Scene_CNode* poCorner = fnTownBloc("corner45_primaire_1");
    spRoot->AttachChild(poCorner);
    spRoot->AttachChild(fnTownBloc("corner90_secondaire_1"));
    fnWriteLibraryRoot("Blocs/Villages/hills/bloc_village_hills.nif", spRoot.get());

    std::unique_ptr<CBlocManager> poManager = m_fn_poManager();
    CBlocManager& oManager = *poManager;
    oManager.LoadTownLibraries("hills");
    // The kit has no city files: their reports are counted out.
    m_uiReportsBefore = m_oReports.m_fn_uiCount();
    const CBlocManager::BlocIndex& roIndex = oManager.m_oVillageIndex;
    // Searches by name because the index key is shorter than the name: corner45_primaire_1 is
    // filed under corner45_primaire. A bloc without the attribute gives -1 and a bloc not found
    // gives -2, so a lost bloc cannot pass for an open one.
    const auto fnSlopeMax = [&roIndex](const std::string& _strName) -> int {
        for (const auto& [rstrKey, rspBloc] : roIndex)
            if (rspBloc->GetName() == _strName)
            {
                const auto* poData = dynamic_cast<const Scene_CIntegerExtraData*>(rspBloc->GetExtraData("slope_max"));
                return poData != nullptr ? poData->GetValue() : -1;
            }
        return -2;
    };
    // The smaller of the worked-out limit and the bloc's own wins: 10 deep gives 20, so 12 stays
    // and 40 drops to 20. A depth of 0 gives no limit to compare with, and a bloc without a
    // building node gets no attribute at all.
    EXPECT_EQ(fnSlopeMax("village_deep"), 20);
    EXPECT_EQ(fnSlopeMax("village_steep"), 12) << "a smaller limit is kept";
    EXPECT_EQ(fnSlopeMax("village_kept"), 20);
    EXPECT_EQ(fnSlopeMax("village_flat"), 40) << "a building without depth leaves the limit";
    EXPECT_EQ(fnSlopeMax("village_open"), -1);
    // The manager's limit is the largest one left on any bloc, the 40 of village_flat, as a
    // fraction.
    EXPECT_FLOAT_EQ(oManager.m_fVillageSlopeLimit, 0.4f);
    // None of the five village blocs has a priority, so each takes the full 16 entries, 80 in all.
    // The corners are not among them.
    EXPECT_EQ(oManager.m_vecVillageWeights.size(), 5u * 16u);

    // Corners: the bloc under its N name, a clone under S turned by its angle towards the right;
    // the old key gone.
    EXPECT_EQ(roIndex.count("corner45_primaire"), 0u);
    ASSERT_EQ(roIndex.count("corner45N_primaire"), 1u);
    ASSERT_EQ(roIndex.count("corner45S_primaire"), 1u);
    EXPECT_EQ(roIndex.find("corner45N_primaire")->second->GetName(), "corner45N_primaire");
    Scene_CNode* poSouth = roIndex.find("corner45S_primaire")->second.get();
    EXPECT_EQ(poSouth->GetName(), "corner45S_primaire");
    // Flattening gave the turn to the bloc's shape.
    const Scene_CMatrix3 oTurn = Scene_CMatrix3::s_fn_oRotationZ(-std::numbers::pi_v<float> / 4.0f);
    // Both rotations are applied to the same vector and the results compared within a tolerance,
    // as flattening may leave rounding in the matrix.
    const Scene_CPoint3 oTurned = poSouth->GetAt(0)->GetRotate() * Scene_CPoint3(1, 0, 0);
    const Scene_CPoint3 oExpected = oTurn * Scene_CPoint3(1, 0, 0);
    EXPECT_NEAR(oTurned.x, oExpected.x, 1e-6f);
    EXPECT_NEAR(oTurned.y, oExpected.y, 1e-6f);
    EXPECT_EQ(roIndex.count("corner90S_secondaire"), 1u);
    // One clone for each of the two corners. The N variants are the loaded blocs themselves under
    // a new name and are not counted as created.
    EXPECT_EQ(CBlocManager::GetCreatedBlocs().size(), 2u);
    EXPECT_EQ(oManager.ChooseCornerBloc("corner45S_primaire", 1), poSouth);

    // Choices: a slope of 0.3 leaves out the blocs limited to 0.12 and 0.2 (not the steepest-
    // tolerant ones nor the open one).
    for (int iDraw = 0; iDraw < 100; ++iDraw)
    {
        // Three of the five equally weighted blocs are barred at this slope, so a choice that
        // ignored the limit would hardly get through 100 draws unnoticed.
        Scene_CNode* poChosen = oManager.ChooseBuilding(nullptr, 2, 8, 0.3f);
        ASSERT_NE(poChosen, nullptr);
        EXPECT_TRUE(poChosen->GetName() == "village_flat" || poChosen->GetName() == "village_open") << poChosen->GetName();
    }
    EXPECT_EQ(m_fn_uiNewReports(), 0u);
}

TEST_F(TownBlocs, TheOnlyVillageCandidateIsAnsweredEvenWhenAvoided)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    spRoot->AttachChild(fnTownBloc("village_only"));
    fnWriteLibraryRoot("Blocs/Villages/one/bloc_village_one.nif", spRoot.get());
    std::unique_ptr<CBlocManager> poManager = m_fn_poManager();
    CBlocManager& oManager = *poManager;
    oManager.LoadTownLibraries("one");
    Scene_CNode* poOnly = oManager.ChooseBuilding(nullptr, 0, 1, 0.0f);
    ASSERT_NE(poOnly, nullptr);
    // Avoiding a bloc is a wish, not a condition: with no other candidate it is answered all the
    // same. The bloc has no slope limit, so even a slope of 5 does not rule it out.
    EXPECT_EQ(oManager.ChooseBuilding(poOnly, 1, 1, 5.0f), poOnly);
}

TEST_F(TownBlocs, AMissingKitLeavesEmptyLibrariesAndChoosersReport)
{
    std::unique_ptr<CBlocManager> poManager = m_fn_poManager();
    CBlocManager& oManager = *poManager;
    oManager.LoadTownLibraries("nowhere");
    // The log line tells that the loading step is over, not that files were found: it appears here
    // for a kit that has none.
    EXPECT_TRUE(m_oReports.m_fn_bLogged("loading Blocs/Villages/ ok"));
    EXPECT_TRUE(m_oReports.m_fn_bLogged("loading Blocs/Cities/bloc_buildings 3/3 ok"));
    // Sizes 1 and 2 go to the village libraries, 4 and 5 to the city ones, and each chooser raises
    // its own message. The result is null in all four cases, so callers have to check it.
    EXPECT_EQ(oManager.ChooseBuilding(nullptr, 1, 8, 0.0f), nullptr);
    EXPECT_TRUE(m_oReports.m_fn_bRaised("failed to choose village building"));
    EXPECT_EQ(oManager.ChooseBuilding(nullptr, 5, 8, 0.0f), nullptr);
    EXPECT_TRUE(m_oReports.m_fn_bRaised("failed to choose building"));
    EXPECT_EQ(oManager.ChooseCornerBloc("corner90N_primaire", 2), nullptr);
    EXPECT_TRUE(m_oReports.m_fn_bRaised("failed to choose village corner"));
    EXPECT_EQ(oManager.ChooseCornerBloc("corner90N", 4), nullptr);
    EXPECT_TRUE(m_oReports.m_fn_bRaised("failed to choose building corner"));
}

TEST_F(TownBlocs, TheStageKitIsLoadedOnlyWhenTownsAreBuilt)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    spRoot->AttachChild(fnTownBloc("village_only"));
    fnWriteLibraryRoot("Blocs/Villages/coast/bloc_village_coast.nif", spRoot.get());
    CStageData oStage;
    oStage.fnSetKit("coast");
    // The generate option is shared by the whole program. It is saved here and put back at the
    // end, and the loop uses EXPECT rather than ASSERT so that a failed check cannot skip the
    // restoring.
    const int iBefore = StageBuilder_GetGenerateOption(StageBuilder_eGenerate_City);
    for (const int iCity : {0, 1})
    {
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_City, iCity);
        // The option must be set before the manager is built, as the constructor is what loads the
        // stage's kit. With the option at 0 the index stays empty, with 1 it holds the one village
        // bloc, so the option's value is also the expected count.
        CBlocManager oManager(&oStage);
        EXPECT_EQ(oManager.m_oVillageIndex.count("village_"), static_cast<std::size_t>(iCity));
    }
    StageBuilder_SetGenerateOption(StageBuilder_eGenerate_City, iBefore);
}

TEST_F(TownBlocs, CornerTwinsComeFromTheStreetsOfTheTownSize)
{
    fnWriteLibrary("Blocs/Roads/bloc_streets.nif", {"street", "corner90_town", "corner45_town"});
    fnWriteLibrary("Blocs/Roads/bloc_streets_villages.nif", {"street", "corner90_village"});
    CBlocManager oManager(nullptr);
    // Size 4 takes its corner from bloc_streets and size 2 from bloc_streets_villages. The border
    // lies between 2 and 3, as the comparison with size 3 shows.
    Scene_CNode* poTown = oManager.GetCornerLodBloc(4, "corner90N");
    ASSERT_NE(poTown, nullptr);
    EXPECT_EQ(poTown->GetName(), "corner90N");
    EXPECT_EQ(oManager.GetStreetIndex().count("corner45S"), 1u);
    // The road kind at the end of the key is dropped for the search: corner90S_primaire finds
    // corner90S.
    Scene_CNode* poVillage = oManager.GetCornerLodBloc(2, "corner90S_primaire");
    ASSERT_NE(poVillage, nullptr);
    EXPECT_EQ(poVillage->GetName(), "corner90S");
    EXPECT_NE(poVillage, oManager.GetCornerLodBloc(3, "corner90S"));
    // The village streets have no 45 degree corner. The town streets do, but they are not used as
    // a substitute.
    EXPECT_EQ(oManager.GetCornerLodBloc(2, "corner45N_primaire"), nullptr);
    EXPECT_EQ(CBlocManager::GetCreatedBlocs().size(), 0u) << "the street libraries keep their corners";
}

TEST_F(TownBlocs, AnIsolatedBuildingLoadsOnceAndAMissingOneIsTriedAgain)
{
    Scene_TPointer<Scene_CNode> spChalet = fnTownBloc("chalet");
    fnWriteLibraryRoot("Blocs/IsolatedBuildings/Chalet/chalet_01.nif", spChalet.get());
    std::unique_ptr<CBlocManager> poManager = m_fn_poManager();
    CBlocManager& oManager = *poManager;
    Scene_CNode* poFirst = oManager.LoadIsolatedBuilding("Chalet\\chalet_01");
    ASSERT_NE(poFirst, nullptr);
    EXPECT_EQ(poFirst->GetAt(0)->AsGeometry()->GetShaderName(), "FixedFunction");
    // With the file gone a second read could only fail, so getting the same pointer again proves
    // that the bloc was kept.
    std::filesystem::remove("Blocs/IsolatedBuildings/Chalet/chalet_01.nif");
    EXPECT_EQ(oManager.LoadIsolatedBuilding("Chalet\\chalet_01"), poFirst) << "kept, not read again";

    // A failed load is not remembered: once the file exists, the same name loads. Storing the null
    // would keep a building added later from ever appearing.
    EXPECT_EQ(oManager.LoadIsolatedBuilding("Tent\\tent"), nullptr);
    fnWriteLibraryRoot("Blocs/IsolatedBuildings/Tent/tent.nif", spChalet.get());
    EXPECT_NE(oManager.LoadIsolatedBuilding("Tent\\tent"), nullptr);
}

TEST_F(TownBlocs, ListingsSortIgnoringCaseAndReportBadIndexes)
{
    for (const char* szFile : {"Podium_Commun_Small.nif", "podium_b.nif", "Podium_A.nif", "readme.txt"})
        fnWriteDataFile(std::string("Blocs/Podiums/") + szFile, "x");
    // The old entry shows that the list is replaced, not added to.
    std::vector<std::string> vecPodiums{"stale"};
    CBlocManager::ListPodiums(vecPodiums);
    // Sorting by character code would put podium_b.nif last, since small letters follow capitals.
    // Files of another type, such as readme.txt, are left out.
    EXPECT_EQ(vecPodiums, (std::vector<std::string>{"Podium_A.nif", "podium_b.nif", "Podium_Commun_Small.nif"}));

    for (const char* szFile : {"Tent/b.nif", "Tent/A.nif", "chalet/c.nif", "chalet/notes.xml"})
        fnWriteDataFile(std::string("Blocs/IsolatedBuildings/") + szFile, "x");
    std::vector<std::string> vecBuildings;
    CBlocManager::ListIsolatedBuildings(vecBuildings);
    // Entries are folder and file joined by a backslash, the form LoadIsolatedBuilding takes apart
    // from the ending. The folder sorts first, again ignoring case, so chalet comes before Tent.
    EXPECT_EQ(vecBuildings, (std::vector<std::string>{"chalet\\c.nif", "Tent\\A.nif", "Tent\\b.nif"}));

    const BlocFileList oList(StageBuilder_GetDataPath() + "Blocs\\Podiums\\*.nif", 0);
    EXPECT_EQ(oList.GetCount(), 3);
    EXPECT_GT(oList.GetLatestTime(), 0);
    EXPECT_EQ(oList.GetFilename(2), "Podium_Commun_Small.nif");
    // Valid indexes run from 0 to 2. An index equal to the count and a negative one both give an
    // empty name, each with its own report.
    EXPECT_EQ(oList.GetFilename(3), "");
    EXPECT_TRUE(m_oReports.m_fn_bRaised("File index 3<3"));
    EXPECT_EQ(oList.GetFilename(-1), "");
    EXPECT_TRUE(m_oReports.m_fn_bRaised("Wrong File index -1"));
    // A second argument of 1 lists the folders, where 0 above listed files.
    EXPECT_EQ(BlocFileList(StageBuilder_GetDataPath() + "Blocs/*", 1).m_vecFilenames,
              (std::vector<std::string>{"IsolatedBuildings", "Podiums"}));
}

TEST_F(TownBlocs, CityMapsAreListedOnceForTheProgram)
{
    fnWriteDataFile("Blocs/CityMap/Small/b.xml", "<map/>");
    fnWriteDataFile("Blocs/CityMap/Small/A.xml", "<map/>");
    fnWriteDataFile("Blocs/CityMap/any.xml", "<map/>");
    // Size 3 reads the folder Small and size 0 the CityMap folder itself, without the files of its
    // subfolders. Size 5 has no folder here and size 6 is no city size; both give an empty list.
    EXPECT_EQ(CBlocManager::GetCityMaps(3), (std::vector<std::string>{"A.xml", "b.xml"}));
    EXPECT_EQ(CBlocManager::GetCityMaps(0), (std::vector<std::string>{"any.xml"}));
    EXPECT_TRUE(CBlocManager::GetCityMaps(5).empty());
    EXPECT_TRUE(CBlocManager::GetCityMaps(6).empty());
    fnWriteDataFile("Blocs/CityMap/Small/c.xml", "<map/>");
    // The file c.xml was written after the first reading, so a count of 2 shows that the disk is
    // not read again until ReleaseCityMaps is called.
    EXPECT_EQ(CBlocManager::GetCityMaps(3).size(), 2u) << "the stored list";
}

TEST_F(TownBlocs, IsolatedConfigurationNamesTheLeaningFolders)
{
    // The element names are the folder names, and what an element contains makes no difference.
    // Case does matter: Tent is not found under tent and so counts as vertical.
    fnWriteDataFile("Blocs/IsolatedBuildings/IsolatedConfig.xml", "<config><not_vertical><tent/><chalet>text</chalet></not_vertical></config>");
    StageBuilder_ReleaseIsolatedConfig();
    EXPECT_FALSE(StageBuilder_IsVerticalBuilding("tent"));
    EXPECT_FALSE(StageBuilder_IsVerticalBuilding("chalet"));
    EXPECT_TRUE(StageBuilder_IsVerticalBuilding("Tent"));
    EXPECT_TRUE(StageBuilder_IsVerticalBuilding("station"));

    fnWriteDataFile("Blocs/IsolatedBuildings/IsolatedConfig.xml", "<config><not_vertical><tent/>");
    // Needed for the changed file to be read at all, as the configuration is kept after the first
    // question.
    StageBuilder_ReleaseIsolatedConfig();
    EXPECT_TRUE(StageBuilder_IsVerticalBuilding("tent")) << "a malformed file lists nothing";
    // No manager is built in this test, so the count starts at zero and also shows that the
    // well-formed file raised nothing. Asking again leaves it at 1: the failed reading is
    // remembered as well.
    EXPECT_EQ(m_fn_uiNewReports(), 1u);
    EXPECT_TRUE(StageBuilder_IsVerticalBuilding("tent"));
    EXPECT_EQ(m_fn_uiNewReports(), 1u) << "read once";
    // Drops the kept configuration so that later tests do not get answers from this test's file.
    StageBuilder_ReleaseIsolatedConfig();
}

} // namespace
