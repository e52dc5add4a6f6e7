// The bloc libraries the build writes into the run folder: they load without a report and hold
// every naming prefix and every advertising face.
#include "SceneryTestSupport.h"

#include "stage/IsolatedBuilding.h"
#include "world/scenery/BlocManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

TEST(GameBlocLibraries, LoadWholeWithEveryPrefixAndAdvertisingFace)
{
    // The data path and the cache resources are set before the first manager is made.
    // StageBuilder_Release comes last, after the inner scope has destroyed the manager.
    StageBuilder_SetDataPath(std::string(VZV_GAME_DIR) + "/");
    CBlocManager::InitResources("cache", "config");
    // The log capture starts before the manager exists, so whatever its constructor reports while
    // loading is counted too.
    SceneryReports oReports;
    {
        CBlocManager oManager(nullptr);
        EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
        // Collects the distinct keys of an index. The set folds repeated keys into one, so count()
        // in the checks below answers 1 for a key that is there and 0 for one that is not, however
        // many blocs share it.
        auto fnKeys = [](const CBlocManager::BlocIndex& _roIndex) {
            std::set<std::string> setKeys;
            for (const auto& [strKey, spBloc] : _roIndex)
                setKeys.insert(strKey);
            return setKeys;
        };
        const std::set<std::string> setRoad = fnKeys(oManager.GetRoadIndex());
        for (const std::string& rstrPrefix : CBlocManager::GetRoadPrefixes())
            EXPECT_EQ(setRoad.count(rstrPrefix), 1u) << rstrPrefix;
        const std::set<std::string> setSprint = fnKeys(oManager.GetSprintIndex());
        for (const std::string& rstrPrefix : CBlocManager::GetSprintPrefixes())
            EXPECT_EQ(setSprint.count(rstrPrefix), 1u) << rstrPrefix;
        // Taking the two indexes by pointer runs the same checks on both without copying either.
        for (const CBlocManager::BlocIndex* poIndex : {&oManager.GetStreetIndex(), &oManager.GetVillageStreetIndex()})
        {
            // The corners were made into their two-sided variants.
            const std::set<std::string> setStreet = fnKeys(*poIndex);
            for (const std::string& rstrPrefix : CBlocManager::GetStreetPrefixes(true))
                EXPECT_EQ(setStreet.count(rstrPrefix), 1u) << rstrPrefix;
            // Finding each prefix would not show that other keys crept in, so the absence of
            // "default" is checked on its own, here and for the road and sprint indexes below.
            EXPECT_EQ(setStreet.count("default"), 0u);
        }
        EXPECT_EQ(setRoad.count("default"), 0u);
        EXPECT_EQ(setSprint.count("default"), 0u);
        EXPECT_TRUE(oManager.m_spBorderRoot);
        EXPECT_TRUE(oManager.m_spFinishLineRoot);

        // Each row pairs the name of a sprint bloc with the name of a face inside it. A bloc may
        // come more than once: Depart_a must hold both the 14 and the 09 banner.
        const std::pair<const char*, const char*> aoAds[] = {
            {"Depart_a", "Vazuvav_Ad_14_Banner"}, {"Depart_b", "Vazuvav_Ad_09_Banner"}, {"Depart_c", "Vazuvav_Ad_10_Banner"},
            {"Depart_d", "Vazuvav_Ad_13_Banner"}, {"Depart_a", "Vazuvav_Ad_09_Banner"}, {"Depart_b", "Vazuvav_Ad_13_Banner"},
            {"Depart_c", "Vazuvav_Ad_11_Banner"}, {"Depart_d", "Vazuvav_Ad_12_Banner"}, {"departCLM_a", "Vazuvav_Ad_07_Logo"},
            {"departCLM_a", "Vazuvav_Ad_08_Logo"}, {"departCLM_b", "Vazuvav_Ad_17_Board"}, {"departCLM_c", "Vazuvav_Ad_19_Board"},
            {"departCLM_d", "Vazuvav_Ad_18_Board"},
        };
        for (const auto& [szNode, szTexture] : aoAds)
        {
            // The index is searched by the node's own name and not by its key, so each entry is
            // walked. The loop does not stop at a match, so the last bloc of that name would win.
            // The plain pointer stays good because the manager's index still holds the bloc.
            Scene_CNode* poBloc = nullptr;
            for (const auto& [strKey, spBloc] : oManager.GetSprintIndex())
                if (spBloc->GetName() == szNode)
                    poBloc = spBloc.get();
            // A fatal assertion leaves the test here, so the lookup on the next line does not run
            // on a null bloc.
            ASSERT_NE(poBloc, nullptr) << szNode;
            // The face is looked up as an object of the bloc, under the same string as its
            // texture.
            Scene_CObject* poFace = poBloc->GetObjectByName(szTexture);
            ASSERT_NE(poFace, nullptr) << szNode << " " << szTexture;
            ASSERT_NE(poFace->AsGeometry(), nullptr);
            // Four vertices mean a single quad, so the picture is not cut up over a finer mesh.
            EXPECT_EQ(poFace->AsGeometry()->GetVertexCount(), 4) << szTexture;
        }
        // The asphalt glows opaque, through the shared palette's texture.
        Scene_TPointer<Scene_CNode> spNationale = oManager.GetPaveBloc(0, false);
        ASSERT_TRUE(spNationale);
        Scene_CObject* poRoad = spNationale->GetObjectByName("N_route");
        ASSERT_NE(poRoad, nullptr);
        // Without an alpha property on the shape there is no blending set up for it, which is what
        // makes the road opaque.
        EXPECT_EQ(poRoad->GetProperty(Scene_CProperty::eAlpha), nullptr);
        // The cast gives null both when the property is missing and when it has another type, so
        // one assertion covers the two cases.
        const auto* poTexturing = dynamic_cast<const Scene_CTexturingProperty*>(poRoad->GetProperty(Scene_CProperty::eTexturing));
        ASSERT_NE(poTexturing, nullptr);
        ASSERT_NE(poTexturing->GetMap(Scene_CTexturingProperty::eGlow), nullptr);
        const auto* poTexture = dynamic_cast<const Scene_CSourceTexture*>(poTexturing->GetMap(Scene_CTexturingProperty::eBase)->m_spTexture.get());
        ASSERT_NE(poTexture, nullptr);
        // A name alone would not prove that the picture exists; a non-empty found file shows that
        // the texture was resolved to one.
        EXPECT_FALSE(poTexture->GetFoundFile().empty());
    }
    StageBuilder_Release();
}

TEST(GameBlocLibraries, EveryKitDressesTownsOfEverySize)
{
    StageBuilder_SetDataPath(std::string(VZV_GAME_DIR) + "/");
    CBlocManager::InitResources("cache", "config");
    SceneryReports oReports;
    // Each kit gets a fresh manager, so blocs loaded into one manager's indexes cannot make the
    // checks of the next kit pass.
    for (const char* szKit : {"plain", "mediterranean", "alpine"})
    {
        SCOPED_TRACE(szKit);
        CBlocManager oManager(nullptr);
        oManager.LoadTownLibraries(szKit);
        EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
        // Several blocs share the one key "village_", and count() gives their number: at least
        // eight for each kit.
        EXPECT_GE(oManager.m_oVillageIndex.count("village_"), 8u);
        EXPECT_GT(oManager.m_fVillageSlopeLimit, 0.0f);
        // At size 2 the corner names carry a road suffix, _primaire or _secondaire. The names
        // without a suffix are asked for further down, from size 3 on.
        for (const char* szCorner : {"corner90N_primaire", "corner45S_primaire", "corner135N_secondaire", "corner90S_secondaire"})
            EXPECT_NE(oManager.ChooseCornerBloc(szCorner, 2), nullptr) << szCorner;
        for (int iFile = 0; iFile < CBlocManager::s_iNumCityFiles; ++iFile)
        {
            const CBlocManager::CityBlocFile& roFile = oManager.GetCityFile(iFile);
            // The length must be certain before the loop below indexes the vector, hence the fatal
            // assertion.
            ASSERT_EQ(roFile.m_vecCounts.size(), 8u);
            // Slot iSize - 1 belongs to size iSize: size 1 reads slot 0 and size 5 reads slot 4.
            // The last three of the eight slots may be zero.
            for (int iSize = 1; iSize <= 5; ++iSize)
                EXPECT_GT(roFile.m_vecCounts[static_cast<std::size_t>(iSize - 1)], 0) << "file " << iFile + 1 << " size " << iSize;
        }
        // Size 0 is included, so ChooseBuilding has to answer below the smallest size that the
        // counts above cover.
        for (int iCitySize = 0; iCitySize <= 5; ++iCitySize)
        {
            // Counts the draws that gave a building. Comparing the sum once with 1000 still fails
            // on a single null answer, but prints one line for a city size and not up to a
            // thousand.
            int iAnswered = 0;
            for (int iDraw = 0; iDraw < 1000; ++iDraw)
                iAnswered += oManager.ChooseBuilding(nullptr, iCitySize, 8, 0.0f) != nullptr ? 1 : 0;
            EXPECT_EQ(iAnswered, 1000) << "city size " << iCitySize;
            // Only sizes 3, 4 and 5 are asked for the corner names without a suffix.
            if (iCitySize >= 3)
            {
                for (const char* szCorner : {"corner90N", "corner45S", "corner135N"})
                    EXPECT_NE(oManager.ChooseCornerBloc(szCorner, iCitySize), nullptr) << szCorner;
            }
        }
        // The count is checked a second time because the draws and corner choices could raise
        // reports after a clean load.
        EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
    }
    // This list belongs to the class and not to a manager, so it outlives each manager of the
    // loop. It is emptied before the stage builder is released.
    CBlocManager::GetCreatedBlocs().clear();
    StageBuilder_Release();
}

TEST(GameBlocLibraries, PodiumsAndIsolatedBuildingsOfEveryFamily)
{
    StageBuilder_SetDataPath(std::string(VZV_GAME_DIR) + "/");
    CBlocManager::InitResources("cache", "config");
    SceneryReports oReports;
    std::vector<std::string> vecPodiums;
    CBlocManager::ListPodiums(vecPodiums);
    // Comparing whole vectors fixes the order of the list as well as its names, and an extra
    // podium file fails the test too.
    EXPECT_EQ(vecPodiums, (std::vector<std::string>{"Podium_Commun_Large01.nif", "Podium_Commun_Large02.nif", "Podium_Commun_Small.nif"}));
    for (const std::string& rstrPodium : vecPodiums)
    {
        // LoadLibrary is called on the class, so the podiums are loaded with no manager alive.
        Scene_TPointer<Scene_CObject> spPodium = CBlocManager::LoadLibrary("Blocs\\Podiums\\" + rstrPodium);
        ASSERT_TRUE(spPodium) << rstrPodium;
        Scene_CObject* poFace = spPodium->GetObjectByName("Vazuvav_Ad_IGA");
        ASSERT_NE(poFace, nullptr) << rstrPodium;
        EXPECT_EQ(poFace->AsGeometry()->GetVertexCount(), 4);
        // Cutting four characters removes ".nif": "Podium_Commun_Small.nif" has 23 characters and
        // leaves the 19 of "Podium_Commun_Small", which must be the name of a node.
        EXPECT_NE(spPodium->GetObjectByName(rstrPodium.substr(0, rstrPodium.size() - 4)), nullptr) << "the podium's node";
        // The ceremony's places and its six camera points, each before the podium's front (+x),
        // short of the houses across a finish street (the podium stands at 85 % of its 7 of
        // asphalt, its front to the far side, whose pavement is 6 away), and looking at the
        // winner's place.
        spPodium->Update(0.0f);
        for (const char* szPlace : {"PodiumCyclisteDummy", "PodiumHotesseDummy01", "PodiumHotesseDummy02"})
            EXPECT_NE(spPodium->GetObjectByName(szPlace), nullptr) << rstrPodium << " " << szPlace;
        const Scene_CObject* poWinner = spPodium->GetObjectByName("PodiumCyclisteDummy");
        ASSERT_NE(poWinner, nullptr);
        for (int i = 1; i <= 6; ++i)
        {
            const Scene_CObject* poPoint = spPodium->GetObjectByName("PodiumCamera" + std::to_string(i));
            ASSERT_NE(poPoint, nullptr) << rstrPodium << " " << i;
            // The places are compared by the world positions that the Update above computed. With
            // the winner at x = 1, a camera point would have to lie beyond 4 and, by the next
            // check, no further than 5.5.
            EXPECT_GT(poPoint->GetWorldTranslate().x, poWinner->GetWorldTranslate().x + 3.0f) << rstrPodium << " " << i;
            EXPECT_LE(poPoint->GetWorldTranslate().x, 5.5f) << rstrPodium << " " << i;
            // The vector runs from the camera point to a spot 0.7 above the winner's place.
            Scene_CPoint3 oToWinner = poWinner->GetWorldTranslate() + Scene_CPoint3(0.0f, 0.0f, 0.7f) - poPoint->GetWorldTranslate();
            oToWinner.Unitize();
            // The view direction is the negated third column of the rotation. With both vectors of
            // length one the dot product is the cosine of the angle between them, so 0.98 allows
            // about 11.5 degrees. Without Unitize the result would grow with the distance.
            EXPECT_GT((-poPoint->GetWorldRotate().GetColumn(2)).Dot(oToWinner), 0.98f) << rstrPodium << " " << i;
        }
    }
    std::vector<std::string> vecBuildings;
    CBlocManager::ListIsolatedBuildings(vecBuildings);
    std::set<std::string> setFamilies;
    {
        CBlocManager oManager(nullptr);
        for (const std::string& rstrBuilding : vecBuildings)
        {
            // The family is the folder before the first backslash. A name without one would be
            // inserted whole and show up as an unknown family in the comparison below.
            setFamilies.insert(rstrBuilding.substr(0, rstrBuilding.find('\\')));
            // LoadIsolatedBuilding takes the name without its four-character extension.
            EXPECT_NE(oManager.LoadIsolatedBuilding(rstrBuilding.substr(0, rstrBuilding.size() - 4)), nullptr) << rstrBuilding;
        }
    }
    // The sets must be equal, so a family that is missing and one that is new both fail. The order
    // written here does not matter.
    EXPECT_EQ(setFamilies, (std::set<std::string>{"CampingCar", "Chalet", "Football", "Haybayle", "LondonBuildings", "Momument", "Oil", "Ruins",
                                                  "Station", "Tennis", "Tent", "Wood", "Houses"}));
    EXPECT_FALSE(StageBuilder_IsVerticalBuilding("tent"));
    EXPECT_TRUE(StageBuilder_IsVerticalBuilding("chalet"));
    // The town road textures and markings are there for the town variants.
    for (const char* szLetter : {"N", "D", "L", "S"})
        for (const char* szMap : {"_d", "_n", "_s"})
            EXPECT_TRUE(std::filesystem::exists(std::string(VZV_GAME_DIR) + "/Blocs/Roads/" + szLetter + "2_asphalte_ville" + szMap + ".dds"));
    for (int i = 1; i <= 20; ++i)
    {
        char szName[32];
        // The number is padded to two digits, so 1 gives N_marquage01_d.dds and 20 gives
        // N_marquage20_d.dds. Both have 18 characters and fit the buffer with their terminator.
        std::snprintf(szName, sizeof(szName), "N_marquage%02d_d.dds", i);
        EXPECT_TRUE(std::filesystem::exists(std::string(VZV_GAME_DIR) + "/Blocs/Roads/" + szName)) << szName;
    }
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
    StageBuilder_Release();
}

TEST(GameBlocLibraries, EveryStageFileNamesAKitTheLibrariesHold)
{
    // The group captures what stands between the quotes: <kit name="alpine" gives alpine. The name
    // has to be the first attribute, one space after the tag's name.
    const std::regex oKit("<kit name=\"([^\"]*)\"");
    int iStages = 0;
    // The iterator does not go into subfolders, and the test below passes over entries with
    // another extension.
    for (const std::filesystem::directory_entry& roEntry : std::filesystem::directory_iterator(std::string(VZV_GAME_DIR) + "/TQ_Stages"))
    {
        if (roEntry.path().extension() != ".xml")
            continue;
        std::ifstream oFile(roEntry.path());
        std::stringstream oText;
        oText << oFile.rdbuf();
        // The text needs a variable of its own because oMatch keeps iterators into it; a temporary
        // string would be gone before the group is read.
        const std::string strText = oText.str();
        std::smatch oMatch;
        // A search, not a full match, finds the element anywhere in the text and takes the first
        // one.
        ASSERT_TRUE(std::regex_search(strText, oMatch, oKit)) << roEntry.path();
        const std::string strKit = oMatch[1];
        // For the kit alpine this asks for Blocs/Villages/alpine/bloc_village_alpine.nif.
        EXPECT_TRUE(std::filesystem::exists(std::string(VZV_GAME_DIR) + "/Blocs/Villages/" + strKit + "/bloc_village_" + strKit + ".nif"))
            << roEntry.path() << " " << strKit;
        // The kit must also have its three city files, bloc_buildings1 to bloc_buildings3, each
        // with the kit's name at the end.
        for (int n = 1; n <= 3; ++n)
            EXPECT_TRUE(std::filesystem::exists(std::string(VZV_GAME_DIR) + "/Blocs/Cities/" + strKit + "/bloc_buildings" + std::to_string(n) +
                                                "_" + strKit + ".nif"))
                << roEntry.path();
        ++iStages;
    }
    // With an empty folder the loop would check nothing and pass, so a least number of stage files
    // is required.
    EXPECT_GT(iStages, 100);
}

} // namespace
