// The bloc libraries the build writes into the run folder: they load without a report and hold
// every naming prefix and every advertising face.
#include "SceneryTestSupport.h"

#include "world/scenery/BlocManager.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(GameBlocLibraries, LoadWholeWithEveryPrefixAndAdvertisingFace)
{
    StageBuilder_SetDataPath(std::string(VZV_GAME_DIR) + "/");
    CBlocManager::InitResources("cache", "config");
    SceneryReports oReports;
    {
        CBlocManager oManager(nullptr);
        EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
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
        for (const CBlocManager::BlocIndex* poIndex : {&oManager.GetStreetIndex(), &oManager.GetVillageStreetIndex()})
        {
            const std::set<std::string> setStreet = fnKeys(*poIndex);
            for (const std::string& rstrPrefix : CBlocManager::GetStreetPrefixes(false))
                EXPECT_EQ(setStreet.count(rstrPrefix), 1u) << rstrPrefix;
            EXPECT_EQ(setStreet.count("default"), 0u);
        }
        EXPECT_EQ(setRoad.count("default"), 0u);
        EXPECT_EQ(setSprint.count("default"), 0u);
        EXPECT_TRUE(oManager.m_spBorderRoot);
        EXPECT_TRUE(oManager.m_spFinishLineRoot);

        const std::pair<const char*, const char*> aoAds[] = {
            {"Depart_a", "Vazuvav_Ad_14_Banner"}, {"Depart_b", "Vazuvav_Ad_09_Banner"}, {"Depart_c", "Vazuvav_Ad_10_Banner"},
            {"Depart_d", "Vazuvav_Ad_13_Banner"}, {"Depart_a", "Vazuvav_Ad_09_Banner"}, {"Depart_b", "Vazuvav_Ad_13_Banner"},
            {"Depart_c", "Vazuvav_Ad_11_Banner"}, {"Depart_d", "Vazuvav_Ad_12_Banner"}, {"departCLM_a", "Vazuvav_Ad_07_Logo"},
            {"departCLM_a", "Vazuvav_Ad_08_Logo"}, {"departCLM_b", "Vazuvav_Ad_17_Board"}, {"departCLM_c", "Vazuvav_Ad_19_Board"},
            {"departCLM_d", "Vazuvav_Ad_18_Board"},
        };
        for (const auto& [szNode, szTexture] : aoAds)
        {
            Scene_CNode* poBloc = nullptr;
            for (const auto& [strKey, spBloc] : oManager.GetSprintIndex())
                if (spBloc->GetName() == szNode)
                    poBloc = spBloc.get();
            ASSERT_NE(poBloc, nullptr) << szNode;
            Scene_CObject* poFace = poBloc->GetObjectByName(szTexture);
            ASSERT_NE(poFace, nullptr) << szNode << " " << szTexture;
            ASSERT_NE(poFace->AsGeometry(), nullptr);
            EXPECT_EQ(poFace->AsGeometry()->GetVertexCount(), 4) << szTexture;
        }
        // The asphalt glows opaque, through the shared palette's texture.
        Scene_TPointer<Scene_CNode> spNationale = oManager.GetPaveBloc(0, false);
        ASSERT_TRUE(spNationale);
        Scene_CObject* poRoad = spNationale->GetObjectByName("N_route");
        ASSERT_NE(poRoad, nullptr);
        EXPECT_EQ(poRoad->GetProperty(Scene_CProperty::eAlpha), nullptr);
        const auto* poTexturing = dynamic_cast<const Scene_CTexturingProperty*>(poRoad->GetProperty(Scene_CProperty::eTexturing));
        ASSERT_NE(poTexturing, nullptr);
        ASSERT_NE(poTexturing->GetMap(Scene_CTexturingProperty::eGlow), nullptr);
        const auto* poTexture = dynamic_cast<const Scene_CSourceTexture*>(poTexturing->GetMap(Scene_CTexturingProperty::eBase)->m_spTexture.get());
        ASSERT_NE(poTexture, nullptr);
        EXPECT_FALSE(poTexture->GetFoundFile().empty());
    }
    StageBuilder_Release();
}

} // namespace
