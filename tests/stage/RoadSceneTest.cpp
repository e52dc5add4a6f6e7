// What the road network's scene build asks of the roads: marking textures by road type and id,
// the scene parts and their flags, the roundabouts' road types and the fitting of their outlines.
#include "stage/RoadNetwork.h"

#include "StageTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The road's id modulo three picks one of three marking textures, and the road type picks the set.
// The town flag is compared only for type 0: the same id 30 gives N_marquage10_d in town and
// N_marquage01_d outside.
TEST(RoadScene, MarkingTexturesByRoadTypeAndId)
{
    struct SCase
    {
        int m_iType;
        bool m_bTown;
        const char* m_aszNames[3];
    };
    const SCase aoCases[] = {
        {0, true, {"N_marquage10_d", "N_marquage06_d", "N_marquage18_d"}},
        {0, false, {"N_marquage01_d", "N_marquage19_d", "N_marquage03_d"}},
        {1, false, {"N_marquage10_d", "N_marquage06_d", "N_marquage18_d"}},
        {2, true, {"N_marquage06_d", "N_marquage12_d", "N_marquage16_d"}},
        {3, false, {"N_marquage06_d", "N_marquage12_d", "N_marquage14_d"}},
    };
    // Ids 30, 31 and 32 leave remainders 0, 1 and 2, so each row is read through all its three
    // names.
    for (const SCase& roCase : aoCases)
        for (int iId = 30; iId < 33; ++iId)
        {
            Scene_TPointer<CRoad> spRoad = new CRoad();
            spRoad->fnSetID(iId);
            spRoad->fnSetRoadType(roCase.m_iType);
            // Null is a real answer of this method, the one a river gets below, so the test stops
            // here before the name is compared.
            ASSERT_NE(spRoad->fnGetMarkingName(roCase.m_bTown), nullptr);
            EXPECT_STREQ(spRoad->fnGetMarkingName(roCase.m_bTown), roCase.m_aszNames[iId % 3]) << roCase.m_iType << " " << iId;
        }
    Scene_TPointer<CRoad> spLocal = new CRoad();
    // 7 % 3 is 1, so type 2 gives the second name of its set. Setting type 4 on the same road
    // afterwards changes the answer, so the name follows the current type.
    spLocal->fnSetID(7);
    spLocal->fnSetRoadType(2);
    EXPECT_STREQ(spLocal->fnGetMarkingName(false), "N_marquage12_d");
    spLocal->fnSetRoadType(4);
    EXPECT_EQ(spLocal->fnGetMarkingName(false), nullptr) << "a river has no markings";
}

// All 49 ordered pairs of types 0 to 6 are tried. Both types must be 0 or 1, so (1, 0) is a pair
// while (1, 2) and (2, 1) are not.
TEST(RoadScene, RoundaboutsJoinNationalesAndDepartementalesOnly)
{
    for (int iFirst = 0; iFirst < 7; ++iFirst)
        for (int iSecond = 0; iSecond < 7; ++iSecond)
            EXPECT_EQ(CRoadNetwork::IsRoundaboutPair(iFirst, iSecond), iFirst <= 1 && iSecond <= 1) << iFirst << " " << iSecond;
}

TEST(RoadScene, ScenePartsAreNamedAndFlaggedPartsHidden)
{
    CReports oReports;
    CRoadNetwork oNetwork;
    // The order is the part index the network uses, so index 6 is "border". The loop below reads
    // one name for each part, so a part added to the network needs its name here too.
    const char* const aszNames[] = {"road",   "city",   "village", "street",  "city_village_street", "landscape_transition",
                                    "border", "sprint", "monument"};
    for (int i = 0; i < CRoadNetwork::s_iNumSceneParts; ++i)
    {
        Scene_TPointer<Scene_CNode> spPart = oNetwork.GetScenePart(i, false);
        ASSERT_TRUE(spPart);
        EXPECT_EQ(spPart->GetName(), aszNames[i]);
        EXPECT_EQ(oNetwork.GetScenePart(i, false), spPart) << "one node a part";
    }
    // Once flagged, the part is withheld from a caller passing false but still given to one
    // passing true. AttachToPart reaches the flagged node as well.
    oNetwork.SetScenePartFlag(6, true);
    EXPECT_FALSE(oNetwork.GetScenePart(6, false));
    Scene_TPointer<Scene_CNode> spBorder = oNetwork.GetScenePart(6, true);
    ASSERT_TRUE(spBorder);
    Scene_TPointer<Scene_CNode> spObject = new Scene_CNode();
    oNetwork.AttachToPart(6, spObject.get());
    EXPECT_EQ(spObject->GetParent(), spBorder.get());
    // Asking for a flagged part without wanting it is an ordinary null and raises nothing. An
    // index outside the parts also gives null but raises one report, hence exactly two after 9 and
    // -1.
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
    EXPECT_FALSE(oNetwork.GetScenePart(9, true));
    EXPECT_FALSE(oNetwork.GetScenePart(-1, true));
    EXPECT_EQ(oReports.m_fn_uiCount(), 2u);
}

TEST(RoadScene, RoundaboutOutlinesFitTheRoadWidths)
{
    CReports oReports;
    const CRoadNetwork::RoundaboutOutline oTemplate = {{{{4.0f, 10.0f, 0}, {1.0f, 5.0f, 0}}}, {{{-4.0f, -2.0f, 0}, {0.5f, 3.5f, 0}}}};
    // The fitting changes the outline in place, so each call starts from a fresh copy of the
    // template. The result is flattened as x, y of each point in record order; z is left out.
    const auto fnFitted = [&oTemplate](float _fWidth1, float _fWidth2, int _iKind) {
        CRoadNetwork::RoundaboutOutline oOutline = oTemplate;
        CRoadNetwork::FitRoundaboutSpline(oOutline, _fWidth1, _fWidth2, _iKind);
        std::vector<float> vecValues;
        for (const auto& raRecord : oOutline)
            for (const Scene_CPoint3& roPoint : raRecord)
                vecValues.insert(vecValues.end(), {roPoint.x, roPoint.y});
        return vecValues;
    };
    const auto fnExpectNear = [](const std::vector<float>& _vecGot, const std::vector<float>& _vecExpected, int _iKind) {
        // The size check guards the indexing below. A failed ASSERT leaves only this lambda, so
        // the later fits are still compared.
        ASSERT_EQ(_vecGot.size(), _vecExpected.size());
        for (std::size_t i = 0; i < _vecGot.size(); ++i)
            EXPECT_NEAR(_vecGot[i], _vecExpected[i], 1e-5f) << "kind " << _iKind << " value " << i;
    };
    // Kind 0: x by w1 / 7; y by a share from w1 / 7 (|y| at most w1 / 2) to 1 (at the first |y|).
    fnExpectNear(fnFitted(14.0f, 3.0f, 0), {8.0f, 10.0f, 2.0f, 10.0f, -8.0f, -4.0f, 1.0f, 7.0f}, 0);
    // Kinds 1 and 2: x by w1 against the last record's first |x|, y by w2 against the first |y|.
    const float fNarrow = 2.0f / 7.0f;
    for (const int iKind : {1, 2})
        fnExpectNear(fnFitted(2.0f, 14.0f, iKind), {4.0f, 10.0f, fNarrow, 10.0f, -4.0f, -4.0f, 0.5f * fNarrow, 7.0f}, iKind);
    // Kind 3 leaves the outline as the template has it, whatever the widths.
    fnExpectNear(fnFitted(2.0f, 14.0f, 3), {4.0f, 10.0f, 1.0f, 5.0f, -4.0f, -2.0f, 0.5f, 3.5f}, 3);
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
}

} // namespace
