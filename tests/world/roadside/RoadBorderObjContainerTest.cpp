// Border template containers: loading a file (generic objects, weather, kits, bad input),
// binding the objects to library models by name, and the per-road selection (frequencies,
// groups, ranks, priorities, draws).
#include "core/tools/Random.h"
#include "scene/Geometry.h"
#include "support/LogCapture.h"
#include "world/roadside/RoadBorderData.h"
#include "world/roadside/RoadBorderObjContainer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// Runs template containers on small XML files and made-up libraries instead of the game's own. The
// usual path is m_fn_bLoad, then m_fn_vLink, then a RoadBorderObjSelection that draws the objects
// for one road; an object that found no model at linking is not selected, so linking has to come
// before the draw. Each selection stands for one road and keeps its draw. The random tests repeat
// this over many roads, using the generator that SetUp seeds and TearDown releases.
class RoadBorderObjContainerTest : public ::testing::Test
{
protected:
    void SetUp() override { RoadBorderObjContainer_InitRandom(); }
    void TearDown() override { RoadBorderObjContainer_ReleaseRandom(); }

    // Writes the objects into a file of the test's folder and loads it into container _iKind.
    bool m_fn_bLoad(const std::string& _strBody, int _iKind = 0, const char* _szKit = nullptr)
    {
        // The kind is part of the file name, so a test can load several kinds without one
        // overwriting another.
        const std::string strPath = "borders" + std::to_string(_iKind) + ".xml";
        // The stream is a temporary that is destroyed at the end of the statement, which flushes
        // and closes the file before LoadXml opens it.
        std::ofstream(strPath) << "<border_blocks>" << _strBody << "</border_blocks>";
        return m_aoContainers[_iKind].LoadXml(strPath.c_str(), _szKit, &m_oData);
    }
    // A library root holding a node for every name (a geometry for names starting "shape").
    void m_fn_vLink(const std::vector<std::string>& _vecNames, int _iKind = 0)
    {
        m_spRoot = new Scene_CNode();
        for (const std::string& strName : _vecNames)
        {
            // A geometry is a scene object but not a node, which lets a test check that linking
            // passes over such children even when the name fits.
            Scene_CObject* poChild = strName.rfind("shape", 0) == 0 ? static_cast<Scene_CObject*>(new Scene_CGeometry()) : new Scene_CNode();
            poChild->SetName(strName);
            m_spRoot->AttachChild(poChild);
        }
        m_aoContainers[_iKind].LinkModels(m_spRoot.get(), &m_oData);
    }
    std::set<std::string> m_fn_setSelected(const RoadBorderRankedStage& _roStage) const
    {
        std::set<std::string> setNames;
        for (const auto& [strName, spObject] : _roStage.m_oTemplateMap)
            setNames.insert(strName);
        return setNames;
    }
    bool m_fn_bRaised(const std::string& _strMessage) const { return m_oLog.m_fn_bContains("ASSERT ! " + _strMessage); }

    LogCapture m_oLog;
    RoadBorderData m_oData;
    RoadBorderObjContainer m_aoContainers[eRoadBorderKind_Count];
    Scene_TPointer<Scene_CNode> m_spRoot;
};

// An object with the required tags; the tags of _strMore come first, so they win over these.
std::string fnObject(const std::string& _strName, const std::string& _strModel, const std::string& _strMore = "")
{
    // A street frequency of 1 keeps the object on every road, so a test that does not override it
    // sees no chance in whether the object appears.
    return "<object>" + _strMore + "<name>" + _strName + "</name><model_name>" + _strModel +
           "</model_name><size>1</size><priority>1</priority><frequency_street>1</frequency_street><placement>uniform</placement></object>";
}

} // namespace

TEST_F(RoadBorderObjContainerTest, LoadsGenericObjectsWeatherAndKitsDroppingOnlyBadObjects)
{
    // One file with good and bad entries mixed, loaded in good weather with the kit "plain". The
    // bad entries stand before "barrier", so finding "barrier" afterwards proves that reading went
    // on past them.
    ASSERT_TRUE(m_fn_bLoad("<generic_object name=\"fence\"><model_name>fence</model_name><size>2</size><constraint>one_side</constraint></generic_object>"
                           "<generic_object name=\"named\"><name>oops</name></generic_object>"
                           "<object inherit=\"fence\"><name>fence_a</name><priority>2</priority><frequency_street>1</frequency_street>"
                           "<placement>continuous</placement><constraint>hard_turn</constraint></object>"
                           "<object inherit=\"named\">" "<name>b</name></object>"
                           "<object inherit=\"wall\"><name>c</name></object>" +
                           fnObject("rain_tent", "tent", "<constraint>weather_bad</constraint>") + fnObject("sun_tent", "tent", "<constraint>weather_good</constraint>") +
                           fnObject("alpine_sign", "sign", "<exclusive_kit>alpine</exclusive_kit>") + fnObject("bad", "x", "<placement>everywhere</placement>") +
                           "<unknown_element/>" + fnObject("barrier", "barrier"),
                           0, "plain"));
    const RoadBorderObjectMap& roObjects = m_aoContainers[0].GetObjects();
    std::set<std::string> setNames;
    for (const auto& [strName, spObject] : roObjects)
        setNames.insert(strName);
    // "b" and "c" fall out because their generic object is unknown, "named" having been refused
    // for its name tag. "rain_tent" needs bad weather, "alpine_sign" another kit, and "bad" has an
    // invalid placement. The unknown element is simply skipped.
    EXPECT_EQ(setNames, (std::set<std::string>{"barrier", "fence_a", "sun_tent"}));
    const RoadBorderObject& roFence = *roObjects.at("fence_a");
    // Constraints add up: one_side comes from the generic object and hard_turn from the object
    // itself. The size of 2 is inherited, as "fence_a" gives none.
    EXPECT_EQ(roFence.m_uiConstraints, RoadBorderObject::eConstraint_OneSide | RoadBorderObject::eConstraint_HardTurn);
    EXPECT_FLOAT_EQ(roFence.m_fSize, 2.0f);
    EXPECT_TRUE(m_fn_bRaised("Border blocks Xml error : Generic objects can not have a \"name\" tag"));
    EXPECT_TRUE(m_fn_bRaised("Border blocks Xml error : Unknown generic object \"named\""));
    EXPECT_TRUE(m_fn_bRaised("Border blocks Xml error : Unknown generic object \"wall\""));
    EXPECT_TRUE(m_fn_bRaised("Border blocks Xml error : Unknown value \"everywhere\" for tag \"placement\" in object bad"));

    // In bad weather the other tent stands; without a kit the alpine sign too.
    m_oData.m_bGoodWeather = false;
    ASSERT_TRUE(m_fn_bLoad(fnObject("rain_tent", "tent", "<constraint>weather_bad</constraint>") +
                           fnObject("sun_tent", "tent", "<constraint>weather_good</constraint>") + fnObject("alpine_sign", "sign", "<exclusive_kit>alpine</exclusive_kit>")));
    // The new load has replaced the old objects: only "rain_tent" and "alpine_sign" are left, and
    // nothing remains of the first file.
    EXPECT_EQ(m_aoContainers[0].GetObjects().size(), 2u);
    EXPECT_EQ(m_aoContainers[0].GetObjects().count("rain_tent"), 1u);
}

TEST_F(RoadBorderObjContainerTest, BadFilesLeaveTheContainerEmpty)
{
    // The container is filled first so that a refused file can be seen to empty it, not merely to
    // add nothing.
    ASSERT_TRUE(m_fn_bLoad(fnObject("barrier", "barrier")));
    ASSERT_EQ(m_aoContainers[0].GetObjects().size(), 1u);
    const std::string strFull = "<border_blocks>" + fnObject("barrier", "barrier") + "</border_blocks>";
    struct SCase
    {
        const char* m_szLabel;
        std::string m_strText;
        bool m_bLoads;
    };
    // The first three texts are refused: a wrong root, a document cut in the middle and an empty
    // file. The last is long but well formed, so it loads, and it yields no objects because it
    // holds only text.
    const SCase aoCases[] = {
        {"other root", "<borders>" + fnObject("barrier", "barrier") + "</borders>", false},
        {"cut", strFull.substr(0, strFull.size() / 2), false},
        {"empty", "", false},
        {"huge", "<border_blocks>" + std::string(200000, ' ') + std::string(2000, 'x') + "</border_blocks>", true},
    };
    for (const SCase& roCase : aoCases)
    {
        std::ofstream("bad.xml") << roCase.m_strText;
        // The return value tells a refused file from one without objects; the container is empty
        // in both cases.
        EXPECT_EQ(m_aoContainers[0].LoadXml("bad.xml", nullptr, &m_oData), roCase.m_bLoads) << roCase.m_szLabel;
        EXPECT_TRUE(m_aoContainers[0].GetObjects().empty()) << roCase.m_szLabel;
    }
    EXPECT_FALSE(m_aoContainers[0].LoadXml("missing.xml", nullptr, &m_oData));
}

TEST_F(RoadBorderObjContainerTest, LinksSkinsBeginAndEndPiecesByName)
{
    ASSERT_TRUE(m_fn_bLoad(fnObject("barrier", "barrier", "<begin_object>barrier_begin</begin_object><end_object>barrier_end</end_object>") +
                           fnObject("sign", "sign") + fnObject("ghost", "ghost") + fnObject("shape", "shape")));
    // "sign" matches its model name exactly, "other" matches no object, and nothing is offered for
    // "ghost".
    m_fn_vLink({"barrier01", "barrier02", "barrier_begin02", "barrier_end01", "sign", "shape01", "other"});
    const RoadBorderModelMap& roModels = m_aoContainers[0].GetModels();
    // A multiset, so a skin that was linked twice would show up as a surplus entry.
    std::multiset<std::string> setSkins;
    for (auto [it, itEnd] = roModels.equal_range("barrier"); it != itEnd; ++it)
    {
        // "barrier_begin02" and "barrier_end01" begin with the model name too: skins "_begin02" and "_end01".
        setSkins.insert(it->second->m_strSkinName);
        const std::string& strSkin = it->second->m_strSkinName;
        // Begin and end pieces are paired by skin: "barrier_begin02" belongs to "barrier02" and
        // "barrier_end01" to "barrier01". The entries "_begin02" and "_end01" get neither, since
        // no node is named for such a pair.
        EXPECT_EQ(it->second->m_spBeginModel.get() != nullptr, strSkin == "02") << strSkin;
        EXPECT_EQ(it->second->m_spEndModel.get() != nullptr, strSkin == "01") << strSkin;
        if (strSkin == "02")
        {
            EXPECT_EQ(it->second->m_spBeginModel->GetName(), "barrier_begin02");
        }
        EXPECT_EQ(it->second->m_strNodeName, "barrier" + strSkin);
    }
    EXPECT_EQ(setSkins, (std::multiset<std::string>{"01", "02", "_begin02", "_end01"}));
    EXPECT_EQ(roModels.count("sign"), 1u);
    EXPECT_EQ(roModels.find("sign")->second->m_strSkinName, "");
    EXPECT_EQ(roModels.count("shape"), 0u); // not a node
    EXPECT_EQ(roModels.count("ghost"), 0u);

    RoadBorderObjSelection oSelection(m_aoContainers);
    const RoadBorderRankedStage* poStage = oSelection.Select(eRoadBorderKind_Field);
    ASSERT_NE(poStage, nullptr);
    // "ghost" and "shape" were loaded but have no model, so the selection leaves them out.
    EXPECT_EQ(m_fn_setSelected(*poStage), (std::set<std::string>{"barrier", "sign"}));
    // "max" skins per street (the default) keeps every skin.
    EXPECT_EQ(poStage->m_oModelMap.count("barrier"), 4u);
}

TEST_F(RoadBorderObjContainerTest, AudienceSkinsTakeTheirModelIds)
{
    ASSERT_TRUE(m_fn_bLoad(fnObject("fans", "Spectateur_BT_A", "<placement>audience</placement>")));
    m_fn_vLink({"Spectateur_BT_A_type0", "Spectateur_BT_A_type1"});
    std::set<std::uint32_t> setIds;
    for (const auto& [strName, spTemplate] : m_aoContainers[0].GetModels())
    {
        setIds.insert(spTemplate->m_uiAudienceModelId);
        // Asking again with a known skin name returns the id given at linking. The null model does
        // no harm here, because the entry for that name already exists.
        EXPECT_EQ(m_oData.GetAudienceObjectID(spTemplate->m_strSkinName, nullptr), spTemplate->m_uiAudienceModelId);
    }
    EXPECT_EQ(setIds.size(), 2u);
}

TEST_F(RoadBorderObjContainerTest, SelectionKeepsFrequentObjectsAndOnePerGroup)
{
    // Eight objects, each with one rule to test: frequency 0, no skins per street, a shared group,
    // a limit of two skins and a side to choose. "always" is the plain one to compare with.
    ASSERT_TRUE(m_fn_bLoad(fnObject("always", "always") + fnObject("never", "never", "<frequency_street>0</frequency_street>") +
                           fnObject("off", "off", "<skins_per_street>0</skins_per_street>") + fnObject("g1", "g1", "<group>tents</group>") +
                           fnObject("g2", "g2", "<group>tents</group>") + fnObject("g3", "g3", "<group>tents</group>") +
                           fnObject("two", "two", "<skins_per_street>2</skins_per_street>") + fnObject("side", "side", "<constraint>one_side</constraint>")));
    m_fn_vLink({"always", "never", "off", "g1", "g2", "g3", "two01", "two02", "two03", "two04", "side"});
    std::set<std::string> setSurvivors;
    std::set<int> setSides;
    for (int iRoad = 0; iRoad < 60; ++iRoad)
    {
        RoadBorderObjSelection oSelection(m_aoContainers);
        const RoadBorderRankedStage* poStage = oSelection.Select(eRoadBorderKind_Field);
        ASSERT_NE(poStage, nullptr);
        const std::set<std::string> setNames = m_fn_setSelected(*poStage);
        EXPECT_EQ(setNames.count("always"), 1u);
        EXPECT_EQ(setNames.count("off"), 0u);
        // Just one of the three tents survives on each road, and the model map agrees with that
        // further down.
        EXPECT_EQ(setNames.count("g1") + setNames.count("g2") + setNames.count("g3"), 1u);
        for (const char* szGroup : {"g1", "g2", "g3"})
            if (setNames.count(szGroup) != 0)
                setSurvivors.insert(szGroup);
        // Four skins are linked, but the object allows two per street, so two of the four remain
        // for this road.
        EXPECT_EQ(poStage->m_oModelMap.count("two"), 2u);
        EXPECT_EQ(poStage->m_oModelMap.count("g1") + poStage->m_oModelMap.count("g2") + poStage->m_oModelMap.count("g3"), 1u);
        // A one-sided object gets its side, 1 or 2, when the selection is drawn; over the 60 roads
        // both have to occur.
        setSides.insert(poStage->m_oTemplateMap.at("side")->m_iChosenSide);
        // The current kind is given back as drawn.
        EXPECT_EQ(oSelection.Select(eRoadBorderKind_Field), poStage);
        EXPECT_EQ(m_fn_setSelected(*poStage), setNames);
    }
    // Each tent has to win at least once. If the choice is even, the chance that a given one never
    // wins in 60 roads is (2/3)^60, about 3 in 10^11.
    EXPECT_EQ(setSurvivors.size(), 3u);
    EXPECT_EQ(setSides, (std::set<int>{1, 2}));
}

TEST_F(RoadBorderObjContainerTest, RanksFollowTheWeightsTheKindHasRoomFor)
{
    // The edge weight ("bord") belongs to rank 0 and the numbered weights follow one higher:
    // affinity_rang_0 is rank 1, affinity_rang_1 is rank 2 and affinity_rang_3 is rank 4. "mixed"
    // can therefore land on 1 or 4.
    const std::string strBody = fnObject("rank2", "rank2", "<affinity_rang_1>1</affinity_rang_1>") + fnObject("unranked", "unranked") +
                                fnObject("edge", "edge", "<affinity_rang_bord>1</affinity_rang_bord>") +
                                fnObject("mixed", "mixed", "<affinity_rang_0>1</affinity_rang_0><affinity_rang_3>3</affinity_rang_3>") +
                                fnObject("negative", "negative", "<affinity_rang_bord>-1</affinity_rang_bord><affinity_rang_0>1.5</affinity_rang_0>");
    ASSERT_TRUE(m_fn_bLoad(strBody, eRoadBorderKind_Village));
    ASSERT_TRUE(m_fn_bLoad(strBody, eRoadBorderKind_Field));
    m_fn_vLink({"rank2", "unranked", "edge", "mixed", "negative"}, eRoadBorderKind_Village);
    m_fn_vLink({"rank2", "unranked", "edge", "mixed", "negative"}, eRoadBorderKind_Field);

    RoadBorderObjSelection oSelection(m_aoContainers);
    const RoadBorderRankedStage* poVillage = oSelection.Select(eRoadBorderKind_Village);
    ASSERT_NE(poVillage, nullptr);
    EXPECT_EQ(poVillage->m_uiNumRang, 1u);
    // Weights only beyond the village's one rank drop the object (a negative edge weight counts
    // as none); all zero keep it unranked.
    EXPECT_EQ(m_fn_setSelected(*poVillage), (std::set<std::string>{"edge", "unranked"}));
    // -1 means that the object is selected but has no rank, which is different from having been
    // dropped.
    EXPECT_EQ(RoadBorderObjContainer::FindTemplateIndex(*poVillage, "unranked"), -1);
    EXPECT_EQ(RoadBorderObjContainer::FindTemplateIndex(*poVillage, "edge"), 0);

    std::map<int, int> mapMixedRanks;
    for (int iRoad = 0; iRoad < 200; ++iRoad)
    {
        RoadBorderObjSelection oRoad(m_aoContainers);
        const RoadBorderRankedStage* poField = oRoad.Select(eRoadBorderKind_Field);
        ASSERT_NE(poField, nullptr);
        EXPECT_EQ(poField->m_uiNumRang, 5u);
        // With a single weight there is nothing to draw, so the rank is the same on every road.
        EXPECT_EQ(RoadBorderObjContainer::FindTemplateIndex(*poField, "rank2"), 2);
        ++mapMixedRanks[RoadBorderObjContainer::FindTemplateIndex(*poField, "mixed")];
    }
    // The size is checked before the lookups below, because operator[] would add a missing rank to
    // the map and falsify it.
    EXPECT_EQ(mapMixedRanks.size(), 2u);
    // Weights of 1 and 3 lead to about 50 and 150 of the 200 roads. The limit of 20 for the rarer
    // rank leaves wide room for chance.
    EXPECT_GT(mapMixedRanks[4], mapMixedRanks[1]);
    EXPECT_GT(mapMixedRanks[1], 20);
}

TEST_F(RoadBorderObjContainerTest, PrioritiesAreWalkedInOrderThenByName)
{
    struct SCase
    {
        std::vector<std::pair<std::string, int>> m_vecObjects;
        std::vector<std::string> m_vecOrder;
    };
    // In the first case "a" and "c" share priority 1 and come in order of name, then "b" with 2
    // and "d" with 3. The second shows that 0 comes first and that gaps between priorities are
    // stepped over. In the empty map the walk ends before it begins.
    const SCase aoCases[] = {
        {{{"d", 3}, {"c", 1}, {"b", 2}, {"a", 1}}, {"a", "c", "b", "d"}},
        {{{"a", 4}, {"b", 0}, {"c", 2}}, {"b", "c", "a"}},
        {{}, {}},
    };
    for (const SCase& roCase : aoCases)
    {
        RoadBorderObjectMap oMap;
        for (const auto& [strName, iPriority] : roCase.m_vecObjects)
        {
            Scene_TPointer<RoadBorderObject> spObject = new RoadBorderObject();
            spObject->m_iPriority = iPriority;
            oMap.emplace(strName, spObject);
        }
        std::vector<std::string> vecOrder;
        for (auto it = RoadBorderObjContainer::BeginByPriority(oMap); it != oMap.end(); it = RoadBorderObjContainer::NextByPriority(oMap, it))
            vecOrder.push_back(it->first);
        EXPECT_EQ(vecOrder, roCase.m_vecOrder);
        // Stepping on from the end stays at the end and raises a report, which is checked after
        // the loop.
        EXPECT_EQ(RoadBorderObjContainer::NextByPriority(oMap, oMap.end()), oMap.end());
    }
    EXPECT_TRUE(m_fn_bRaised("Border object error: Unvalid Iterator."));
}

TEST_F(RoadBorderObjContainerTest, RoadsDrawAnewAndTheSameSeedingDrawsTheSame)
{
    std::string strBody;
    // Twelve objects at even odds give 4096 possible sets, so two roads in a row draw the same one
    // only about once in 4096 times.
    for (int iObject = 0; iObject < 12; ++iObject)
        strBody += fnObject("o" + std::to_string(iObject), "o" + std::to_string(iObject), "<frequency_street>0.5</frequency_street>");
    ASSERT_TRUE(m_fn_bLoad(strBody));
    std::vector<std::string> vecNames;
    for (int iObject = 0; iObject < 12; ++iObject)
        vecNames.push_back("o" + std::to_string(iObject));
    m_fn_vLink(vecNames);

    // Draws four roads in a row, each with its own selection. The whole sequence is compared, so
    // the order of the draws counts as well.
    auto fnDraw = [this]
    {
        std::vector<std::set<std::string>> vecRoads;
        for (int iRoad = 0; iRoad < 4; ++iRoad)
        {
            RoadBorderObjSelection oSelection(m_aoContainers);
            vecRoads.push_back(m_fn_setSelected(*oSelection.Select(eRoadBorderKind_Field)));
        }
        return vecRoads;
    };
    const auto vecFirst = fnDraw();
    EXPECT_NE(vecFirst[0], vecFirst[1]);
    // Releasing and seeding again returns the generator to its starting point, so the next four
    // roads repeat the first four exactly.
    RoadBorderObjContainer_ReleaseRandom();
    RoadBorderObjContainer_InitRandom();
    EXPECT_EQ(fnDraw(), vecFirst);

    // Without its generator a selection reports and gives nothing.
    RoadBorderObjContainer_ReleaseRandom();
    // Creating a selection without the generator is allowed; it is the call to Select that returns
    // null. The last check also asks for the count of kinds, which is one past the last valid
    // kind.
    RoadBorderObjSelection oSelection(m_aoContainers);
    EXPECT_EQ(oSelection.Select(eRoadBorderKind_Field), nullptr);
    EXPECT_EQ(oSelection.Select(eRoadBorderKind_Count), nullptr);
}
