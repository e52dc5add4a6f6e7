// The riders' wheels at the client's construction: each rider's wheel keys from his team's
// equipment for the stage, and one wheel buffer per key sized for the wheels using it.
#include "ClientRaceFixture.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "raceclient/world/World.h"

#include <map>
#include <string>

namespace {

// The wheel texture keys of the test: every team but one rides 900; the team under test rides
// 901 at the front and 902 at the rear on the road, 903 on both in time trials.
constexpr int s_iOthersKey = 900;
constexpr int s_iFrontKey = 901;
constexpr int s_iRearKey = 902;
constexpr int s_iTimeTrialKey = 903;

class RiderWheelsTest : public ClientRaceTest
{
protected:
    RiderWheelsTest()
    {
        DBS_CDatabaseData& roDatabase = m_fn_roDatabase();
        m_iTeam = DBS_CAccessor(&roDatabase, DYN_cyclist_fkIDteam).iGet(EROW_Index, 0);
        DBS_CAccessor(&roDatabase, STA_directory_IDdirectory).AddRow(EROW_Key, 90);
        DBS_CAccessor(&roDatabase, STA_directory_gene_sz_folder).szSet(EROW_Key, 90, "TQ_Textures/roues");
        for (int iKey : {s_iOthersKey, s_iFrontKey, s_iRearKey, s_iTimeTrialKey})
        {
            // The wheel item of the same key, and its picture.
            DBS_CAccessor(&roDatabase, STA_TGA_IDTGA).AddRow(EROW_Key, iKey);
            DBS_CAccessor(&roDatabase, STA_TGA_fkIDdirectory).iSet(EROW_Key, iKey, 90);
            DBS_CAccessor(&roDatabase, STA_TGA_gene_sz_file).szSet(EROW_Key, iKey, ("roue" + std::to_string(iKey) + ".tga").c_str());
            DBS_CAccessor(&roDatabase, STA_equipment_ID).AddRow(EROW_Key, iKey);
            DBS_CAccessor(&roDatabase, STA_equipment_fkIDwheel_texture).iSet(EROW_Key, iKey, iKey);
        }
        // The equipment sets: 70 the others', 71 the team's road set, 72 its time-trial set.
        const std::map<int, std::pair<int, int>> mapSets = {
            {70, {s_iOthersKey, s_iOthersKey}}, {71, {s_iFrontKey, s_iRearKey}}, {72, {s_iTimeTrialKey, s_iTimeTrialKey}}};
        for (const auto& [iSet, roWheels] : mapSets)
        {
            DBS_CAccessor(&roDatabase, DYN_equipment_set_IDequipment_set).AddRow(EROW_Key, iSet);
            DBS_CAccessor(&roDatabase, DYN_equipment_set_fkIDequipment_front_wheel).iSet(EROW_Key, iSet, roWheels.first);
            DBS_CAccessor(&roDatabase, DYN_equipment_set_fkIDequipment_rear_wheel).iSet(EROW_Key, iSet, roWheels.second);
        }
        DBS_CAccessor oTeams(&roDatabase, DYN_team_IDteam);
        for (int i = 0, n = oTeams.GetNumRows(); i < n; ++i)
        {
            const int iTeam = oTeams.iGet(EROW_Index, i);
            // The road list's second element is the team's: the riders choose 1 on the road.
            fnSetList(DYN_team_gene_li_equipment_road, iTeam, {70, iTeam == m_iTeam ? 71 : 70});
            fnSetList(DYN_team_gene_li_equipment_tt, iTeam, {iTeam == m_iTeam ? 72 : 70});
        }
        DBS_CAccessor(&roDatabase, DYN_cyclist_gene_i_equipment_road).iSetAllRows(1);
        DBS_CAccessor(&roDatabase, DYN_cyclist_gene_i_equipment_tt).iSetAllRows(0);
        m_fn_roMakeServer();
    }
    void fnSetList(int _iColumn, int _iKey, const std::vector<int>& _vecValues)
    {
        DBS_CAccessor oList(&m_fn_roDatabase(), _iColumn);
        oList.SetListSize(EROW_Key, _iKey, static_cast<int>(_vecValues.size()));
        for (std::size_t i = 0; i < _vecValues.size(); ++i)
            oList.iListSet(EROW_Key, _iKey, static_cast<int>(i), _vecValues[i]);
    }
    // The client of a stage of that type and relief: its wheel buffers' sizes by key.
    std::map<std::string, int> m_fn_mapMakeClient(int _iStageType, int _iRelief)
    {
        DBS_CAccessor(&m_fn_roDatabase(), STA_stage_fkIDstage_type).iSet(EROW_Key, 1, _iStageType);
        DBS_CAccessor(&m_fn_roDatabase(), STA_stage_fkIDrelief).iSet(EROW_Key, 1, _iRelief);
        IRC2_CRace_Abstract& roClient = m_fn_roMakeClient(_iStageType);
        std::map<std::string, int> mapSizes;
        for (const auto& [strKey, rupBuffer] : roClient.m_fn_roGetWorld().m_fn_roGetWheelBuffers())
            mapSizes[strKey] = rupBuffer ? rupBuffer->m_fn_iGetMaxCopies() : -1;
        return mapSizes;
    }
    // The riders of the team under test and of the others in the client.
    std::pair<int, int> m_fn_oCountRiders() const
    {
        int iTeam = 0;
        int iOthers = 0;
        for (int i = 0; i < m_poClient->m_fn_iGetNumCyclists(); ++i)
        {
            const IRC2_CTeam* poTeam = m_poClient->m_fn_poGetCyclist(i)->m_fn_poGetTeam();
            (poTeam != nullptr && poTeam->m_fn_iGetID() == m_iTeam ? iTeam : iOthers) += 1;
        }
        return {iTeam, iOthers};
    }

    int m_iTeam = 0;
};

} // namespace

TEST_F(RiderWheelsTest, EveryWheelKeyGetsOneBufferForTheWheelsUsingIt)
{
    const std::map<std::string, int> mapRoad = m_fn_mapMakeClient(1, 2);
    const auto [iTeam, iOthers] = m_fn_oCountRiders();
    ASSERT_GT(iTeam, 1);
    // One wheel each at the front and the rear; the others' set shares its key.
    const std::map<std::string, int> mapExpected = {
        {std::to_string(s_iOthersKey), 2 * iOthers}, {std::to_string(s_iFrontKey), iTeam}, {std::to_string(s_iRearKey), iTeam}};
    EXPECT_EQ(mapRoad, mapExpected);
    for (int i = 0; i < m_poClient->m_fn_iGetNumCyclists(); ++i)
    {
        const IRC2_CCyclist& roCyclist = *m_poClient->m_fn_poGetCyclist(i);
        const bool bTeam = roCyclist.m_fn_poGetTeam()->m_fn_iGetID() == m_iTeam;
        EXPECT_EQ(roCyclist.m_fn_iGetFrontWheelKey(), bTeam ? s_iFrontKey : s_iOthersKey) << i;
        EXPECT_EQ(roCyclist.m_fn_iGetRearWheelKey(), bTeam ? s_iRearKey : s_iOthersKey) << i;
    }
    // Hung under the wheels' root, textured after the key's picture.
    IRC2_CWorld& roWorld = m_poClient->m_fn_roGetWorld();
    EXPECT_EQ(roWorld.m_fn_poGetWheelRoot()->GetChildCount(), 3);
}

TEST_F(RiderWheelsTest, TimeTrialsTakeTheTimeTrialWheelsExceptInTheMountains)
{
    struct SCase
    {
        int m_iType;
        int m_iRelief;
        bool m_bTimeTrialWheels;
    };
    for (const SCase& roCase : {SCase{2, 2, true}, SCase{3, 1, true}, SCase{2, 4, false}, SCase{1, 4, false}})
    {
        const std::map<std::string, int> mapSizes = m_fn_mapMakeClient(roCase.m_iType, roCase.m_iRelief);
        const int iTeam = m_fn_oCountRiders().first;
        EXPECT_EQ(mapSizes.count(std::to_string(s_iTimeTrialKey)) != 0, roCase.m_bTimeTrialWheels) << roCase.m_iType << roCase.m_iRelief;
        EXPECT_EQ(mapSizes.count(std::to_string(s_iFrontKey)) != 0, !roCase.m_bTimeTrialWheels) << roCase.m_iType << roCase.m_iRelief;
        if (roCase.m_bTimeTrialWheels)
        {
            EXPECT_EQ(mapSizes.at(std::to_string(s_iTimeTrialKey)), 2 * iTeam);
        }
    }
}

TEST_F(RiderWheelsTest, AWheelShapeOfAnotherTangentMethodOrNoWheelModelMakesNoBuffer)
{
    m_oModels.m_bWheelFrames = true;
    EXPECT_TRUE(m_fn_mapMakeClient(1, 2).empty());
    m_oModels.m_bWheelFrames = false;
    m_oModels.m_setMissing = {IRC2_CWorld::s_szWheelFile};
    EXPECT_TRUE(m_fn_mapMakeClient(1, 2).empty());
    EXPECT_EQ(m_poClient->m_fn_roGetWorld().m_fn_poGetWheelRoot()->GetChildCount(), 0);
}
