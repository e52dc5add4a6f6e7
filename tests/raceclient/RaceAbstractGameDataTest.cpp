// What the client race object reads of the game's databases over the tutorial's small world:
// whether the stage opens its race, the riders of interest of the best moments, and the marker
// of the tutorial's second mission.
#include "ClientRaceFixture.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int g_iNumFavouriteColumns = 16;

// The tutorial's world copied into the test's folder, with the stage's favourites table (one
// row, every favourite 0) that the world leaves out.
std::string fnTutorialWorldWithFavourites()
{
    const fs::path oWorld = fs::current_path() / "tutorial_world";
    fs::copy(TUTORIAL_DB, oWorld, fs::copy_options::recursive);
    std::ofstream oTable(oWorld / "DYN_stage_favorite.txt");
    std::string strTypes = "0:int";
    std::string strNames = "_IDstage_favorite";
    std::string strRow = "1";
    for (int c = 1; c <= g_iNumFavouriteColumns; ++c)
    {
        strTypes += "\t" + std::to_string(c) + ":int";
        strNames += "\t_fkIDcyclist_favorite_" + std::to_string(c);
        strRow += "\t0";
    }
    oTable << strTypes << "\n" << strNames << "\n" << strRow << "\n";
    std::ofstream(oWorld / "_database.txt", std::ios::app) << "53\tDYN_stage_favorite\n";
    return oWorld.string();
}

class ClientGameDataTest : public ClientRaceTest
{
protected:
    ClientGameDataTest() : ClientRaceTest(fnTutorialWorldWithFavourites()), m_oLocal(TUTORIAL_LOCAL_DB) {}

    // The client's rider of a database id.
    static IRC2_CCyclist* s_fn_poRider(const IRC2_CRace_Abstract& _roClient, int _iID)
    {
        for (int i = 0; i < _roClient.m_fn_iGetNumCyclists(); ++i)
            if (_roClient.m_fn_poGetCyclist(i)->m_fn_iGetID() == _iID)
                return _roClient.m_fn_poGetCyclist(i);
        return nullptr;
    }
    void m_fn_vSetFavourite(int _iColumn, int _iID)
    {
        DBS_CAccessor(&m_fn_roDatabase(), DYN_stage_favorite_fkIDcyclist_favorite_1 + _iColumn - 1).iSet(EROW_Index, 0, _iID);
    }

    CLocalDatabase m_oLocal;
};

} // namespace

TEST_F(ClientGameDataTest, TheFirstStageFlagSaysWhetherTheStageOpensItsRace)
{
    m_fn_roMakeServer();
    struct SCase
    {
        const char* m_szName;
        int m_iRaceOfStage;
        int m_iFirstStageOfRace;
        int m_bFirstStage;
    };
    // Stage 1 belongs to race 20.
    const SCase aoCases[] = {
        {"the race's first stage", 20, 1, 1},
        {"a later stage", 20, 2, 0},
        {"a stage of no race the database holds", 99, 1, 0},
    };
    // The tutorial's world leaves out the pictures' flags, the replay wanted and the season's
    // ranking: nothing to say of them; only the race the database lacks is reported.
    const CRaceReports oReports;
    for (const SCase& roCase : aoCases)
    {
        DBS_CAccessor(&m_fn_roDatabase(), STA_stage_fkIDrace).iSet(EROW_Key, 1, roCase.m_iRaceOfStage);
        DBS_CAccessor(&m_fn_roDatabase(), STA_race_fkIDfirst_stage).iSet(EROW_Key, 20, roCase.m_iFirstStageOfRace);
        const IRC2_CRace_Abstract& roClient = m_fn_roMakeClient(1, &m_oStubServer);
        EXPECT_EQ(roClient.m_fn_bIsFirstStage(), roCase.m_bFirstStage) << roCase.m_szName;
        m_poClient.reset();
    }
    EXPECT_EQ(oReports.m_fn_uiCountAll(), oReports.m_fn_uiCount("no row of key 99 "));
}

TEST_F(ClientGameDataTest, TheRidersOfInterestAreTheFavouritesInTheRaceInPelotonOrder)
{
    m_fn_roMakeServer();
    {
        const IRC2_CRace_Abstract& roClient = m_fn_roMakeClient(1, &m_oStubServer);
        ASSERT_EQ(roClient.m_fn_iGetNumCyclists(), 4);
        EXPECT_TRUE(roClient.m_fn_roGetRidersOfInterest().empty());
        m_poClient.reset();
    }
    // The favourites in the reverse of the peloton's order, a rider of no race among them, and
    // a rider in the column after the fifteen the client reads.
    const int iFirst = m_poServer->m_fn_roGetNormalCyclistManager().m_fn_poGetCyclist(0)->m_fn_iGetID();
    const int iThird = m_poServer->m_fn_roGetNormalCyclistManager().m_fn_poGetCyclist(2)->m_fn_iGetID();
    const int iFourth = m_poServer->m_fn_roGetNormalCyclistManager().m_fn_poGetCyclist(3)->m_fn_iGetID();
    const int iSecond = m_poServer->m_fn_roGetNormalCyclistManager().m_fn_poGetCyclist(1)->m_fn_iGetID();
    m_fn_vSetFavourite(1, iFourth);
    m_fn_vSetFavourite(2, 77777);
    m_fn_vSetFavourite(7, iThird);
    m_fn_vSetFavourite(15, iFirst);
    m_fn_vSetFavourite(16, iSecond);
    const IRC2_CRace_Abstract& roClient = m_fn_roMakeClient(1, &m_oStubServer);
    const std::vector<IRC2_CCyclist*> apoExpected = {s_fn_poRider(roClient, iFirst), s_fn_poRider(roClient, iThird),
                                                     s_fn_poRider(roClient, iFourth)};
    EXPECT_EQ(roClient.m_fn_roGetRidersOfInterest(), apoExpected);
}

TEST_F(ClientGameDataTest, InTheSecondTutorialMissionTheAttackerCarriesTheTutorialMarkerAlone)
{
    m_fn_roMakeServer();
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient(1, &m_oStubServer);
    IRC2_CCyclist* poAttacker = s_fn_poRider(roClient, IRC2_CRace_Abstract::s_iTutorialAttackerID);
    IRC2_CCyclist* poTeamRider = s_fn_poRider(roClient, 13);
    ASSERT_NE(poAttacker, nullptr);
    ASSERT_NE(poTeamRider, nullptr);
    // The attacker is followed and selected, rider 13 rides for the user.
    roClient.m_fn_roGetCameraManager().m_fn_vSetFollowedCyclist(poAttacker);
    roClient.m_fn_roGetSelection().insert(poAttacker);
    roClient.m_fn_vSetUserTeamCyclists({poTeamRider});
    roClient.m_fn_iOnFrame(0.1f);
    struct SCase
    {
        const char* m_szName;
        int m_iGameMode;
        int m_iCurrentEntry;
        int m_iAttackerMask;
    };
    // The local database's entries: 1 "Mission_1", 2 "Mission_2", 3 "Mission_3".
    const int iShown = IRC2_CRace_Abstract::s_iMarkerSelected | IRC2_CRace_Abstract::s_iMarkerFollowed;
    const SCase aoCases[] = {
        {"the second mission", 6, 2, IRC2_CRace_Abstract::s_iMarkerTutorial},
        {"the first mission", 6, 1, iShown},
        {"an entry the local database does not hold", 6, 9, iShown},
        {"a career named like the mission", 1, 2, iShown},
    };
    for (const SCase& roCase : aoCases)
    {
        DBS_CAccessor(&m_fn_roDatabase(), GAM_config_gene_i_game_mode).iSet(EROW_Index, 0, roCase.m_iGameMode);
        m_oLocal.m_fn_vSetCurrentSlot(roCase.m_iCurrentEntry);
        roClient.m_fn_iOnFrame(0.1f);
        EXPECT_EQ(poAttacker->m_fn_iGetMarkerMask(), roCase.m_iAttackerMask) << roCase.m_szName;
        EXPECT_EQ(poTeamRider->m_fn_iGetMarkerMask(), IRC2_CRace_Abstract::s_iMarkerUserTeam) << roCase.m_szName;
    }
}
