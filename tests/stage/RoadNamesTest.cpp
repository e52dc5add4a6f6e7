// The word tables of roads and special pieces, and the marking name of a road.
#include "stage/Monument.h"
#include "stage/Road.h"
#include "stage/RoadNames.h"

#include "StageTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The tests pin down the word tables, the length tables and the marking names of roads, so that a
// changed, missing or swapped entry fails. This helper joins a table into one line with single
// spaces and takes the array by reference, so its size comes from the type and an added entry
// changes the text. Positions matter because other code uses the kind as index.
template <std::size_t N>
std::string fnJoin(const char* const (&_aszWords)[N])
{
    std::string strText;
    for (const char* szWord : _aszWords)
        strText += std::string(strText.empty() ? "" : " ") + szWord;
    return strText;
}

} // namespace

TEST(RoadNames, TheTablesHoldTheirWordsInKindOrder)
{
    EXPECT_EQ(fnJoin(g_RoadTypeNames), "Nationale Departementale Locale Speciale SmallRiver MediumRiver LargeRiver");
    EXPECT_EQ(fnJoin(g_RoadTypeDisplayNames), "Nationale Departementale Locale Speciale Small River Medium River Large River");
    EXPECT_EQ(fnJoin(g_IntersectionTypeNames), "X T T");
    EXPECT_EQ(fnJoin(g_IntersectionShapeNames), "SW W NW N NE E SE");
    EXPECT_EQ(fnJoin(g_RoadTypePrefixes), "N_ D_ L_ S1_ S2_");
    EXPECT_EQ(fnJoin(g_MarkingNames1), "marquage01 marquage02 marquage08 marquage04 marquage05 marquage07 marquage19");
    EXPECT_EQ(fnJoin(g_MarkingNames2), "marquage10 marquage10 marquage10 marquage20 marquage06 marquage06 marquage06");
    EXPECT_EQ(fnJoin(g_MarkingNames3), "marquage11 marquage13 marquage15 marquage17 marquage20 marquage22 marquage04");
    EXPECT_STREQ(g_RoundaboutSuffix, "_RondPoint_A");
    // The left operand is a std::string, so the names are appended one after another with no
    // separator.
    EXPECT_EQ(std::string(g_TransitionMaterialName) + g_AsphaltMaterialName + g_BankMaterialName + g_TownBankMaterialName,
              "transitionasphalteberge" "berge_ville");

    // Display names in Windows-1252; file names plain.
    EXPECT_STREQ(g_MonumentNames[2], "Champs Elys\xe9" "es");
    EXPECT_STREQ(g_MonumentNames[3], "Compi\xe8" "gne");
    EXPECT_EQ(fnJoin(g_MonumentFileNames), "none Bruges ChampsElysees Compiegne Liege Noirmoutier Velodrome");
    EXPECT_STREQ(g_BridgeNames[5], "AvalancheBarrier_Left");
    EXPECT_STREQ(g_BridgeFileNames[5], "Paravalanche");
    EXPECT_STREQ(g_BridgeNames[17], "Bridge_River7_60");
    EXPECT_STREQ(g_BridgeFileNames[11], "Bridge003_160m");

    // One length table serves the road geometry for all 18 kinds.
    const float afLengths[] = {0, 60, 80, 60, 60, 60, 128, 120, 80, 80, 80, 160, 80, 120, 80, 120, 80, 60};
    for (int i = 0; i < STAGE_NUM_BRIDGE_KINDS; ++i)
        EXPECT_EQ(Road_fnGetBridgeAndTunnelLength(i), afLengths[i]) << i;
    const float afMonuments[] = {0, 268, 840, 320, 500, 320, 192};
    const int aiRoadTypes[] = {0, 1, 0, 1, 0, 0, 1};
    for (int i = 0; i < STAGE_NUM_MONUMENTS; ++i)
    {
        EXPECT_EQ(Road_fnGetTopViewMonumentLength(i), afMonuments[i]) << i;
        EXPECT_EQ(Stage_fnGetMonument(i)->m_iRoadType, aiRoadTypes[i]) << i;
    }
    CReports oReports;
    // Valid kinds are 0 to 17, so 18 is the first one outside; it is reported and has length 0.
    EXPECT_EQ(Road_fnGetBridgeAndTunnelLength(18), 0.0f);
    EXPECT_TRUE(oReports.m_fn_bRaised("unknown bridge and tunnel kind 18"));
}

// The same id gives different names in and out of town: type 0 with id 7 has marquage06 in town
// and marquage19 outside. Types 4 and 6, small and large river in the type table, have no marking
// and return null.
TEST(RoadNames, TheMarkingOfARoadFollowsItsTypeAndId)
{
    struct SCase
    {
        int m_iType;
        int m_iID;
        bool m_bTown;
        const char* m_szName; // null: none
    };
    const SCase aoCases[] = {
        {0, 7, true, "N_marquage06_d"},  {0, 7, false, "N_marquage19_d"}, {0, 9, true, "N_marquage10_d"},
        {1, 8, false, "N_marquage18_d"}, {2, 5, false, "N_marquage16_d"}, {3, 3, true, "N_marquage06_d"},
        {4, 7, false, nullptr},          {6, 7, true, nullptr},
    };
    for (const SCase& roCase : aoCases)
    {
        Scene_TPointer<CRoad> spRoad = new CRoad();
        // The base 3000000 is a multiple of 2, 3, 4, 5 and 6 and keeps remainders for those
        // divisors, but not for 7, where it leaves 3.
        spRoad->fnSetRoadType(roCase.m_iType);
        // Far above the ids other tests hand out, with the same remainder.
        spRoad->fnSetID(3000000 + roCase.m_iID);
        const char* szName = spRoad->fnGetMarkingName(roCase.m_bTown);
        if (roCase.m_szName == nullptr)
        {
            EXPECT_EQ(szName, nullptr) << roCase.m_iType;
        }
        else
        {
            EXPECT_STREQ(szName, roCase.m_szName) << roCase.m_iType << " " << roCase.m_iID;
        }
        // Gives the id back before the next row, which may ask for the same one: the first two
        // rows both use 3000007.
        spRoad->fnSetID(0);
    }
}
