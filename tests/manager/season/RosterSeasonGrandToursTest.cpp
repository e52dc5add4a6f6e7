// The grand-tour rosters of the season roster on the rosters fixture: teams 1 (country 1:
// Vuelta, Tour, Giro) and 2 (country 2: Giro, Tour, Vuelta) ride the three tours, nine riders
// a team; team 1 has eleven riders, team 2 six.
#include "RosterTestSupport.h"
#include "platform/CodePage.h"

#include "core/basic/Options.h"
#include "manager/season/GameProcess_RosterSeason.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Checks how the grand-tour fill shares a team's riders among three races. Two tests run the whole
// fill on the fixture's database and read the result back, from the stored rosters or from the
// roster log. The two others call the draw itself with hand-made candidates, which fixes the
// priority, the pool and the number of places. The draws are random, so a run seed is set before
// them. The log file and the debug option outlast a single call, so a test empties the log before
// it measures and the teardown switches the option off.
class RosterSeasonGrandToursTest : public CRosterFixture
{
protected:
    RosterSeasonGrandToursTest() : CRosterFixture(4) {}
    void TearDown() override
    {
        Basic_fnSetOption(Basic_eOption_Debug, 0);
        CRosterFixture::TearDown();
    }
    // The roster log written since the last call.
    std::string m_fn_strTakeRosterLog()
    {
        // A missing log reads as an empty string, and removing a missing file is no error, so the
        // call also serves to clear the log.
        std::ifstream oFile("GamePlay/Log/Roster.log", std::ios::binary);
        std::stringstream oText;
        oText << oFile.rdbuf();
        // Closed first, because Windows can refuse to delete an open file.
        oFile.close();
        std::filesystem::remove("GamePlay/Log/Roster.log");
        // The log is UTF-8; the searched texts hold accented letters as single bytes such as \xe9.
        return Plat_fnUtf8ToCp1252(oText.str());
    }

    GM2_CGameProcess_RosterSeason m_oProcess;
};

bool fnHas(const std::vector<int>& _aiRiders, int _iRider)
{
    return std::find(_aiRiders.begin(), _aiRiders.end(), _iRider) != _aiRiders.end();
}

} // namespace

TEST_F(RosterSeasonGrandToursTest, ASpecialistEntersHisToursAndTheThirdTourTakesNoRiderOfTwoTours)
{
    m_fn_vSet(DYN_cyclist_fkIDspecialisation, 3, 7); // the Tour and the Giro
    for (int iSeed = 1; iSeed <= 5; ++iSeed)
    {
        // The fill stores its result, so team 1's rosters are emptied for each seed to start
        // alike.
        for (int iRace : {25, 135, 18})
            m_fn_vSetRoster(iRace, 1, {});
        CRandom_fnSetRunSeed(static_cast<std::uint32_t>(iSeed));
        m_oProcess.m_fn_vFillGrandTourRosters();
        EXPECT_EQ(m_fn_iGet(DYN_team_gene_i_grand_tour_flags, 1), 7);
        EXPECT_EQ(m_fn_iGet(DYN_team_gene_i_grand_tour_flags, 3), 1);
        const std::vector<int> aiTour = m_fn_aiRoster(25, 1);
        const std::vector<int> aiGiro = m_fn_aiRoster(135, 1);
        const std::vector<int> aiVuelta = m_fn_aiRoster(18, 1);
        EXPECT_TRUE(fnHas(aiTour, 3) && fnHas(aiGiro, 3) && !fnHas(aiVuelta, 3)) << iSeed;
        // Without rider 3, ten of the eleven riders remain for nine places. With a full Tour as
        // well, at least 9 + 9 - 11 = 7 riders have both tours, which leaves at most four for the
        // Giro; its size is therefore not checked.
        EXPECT_EQ(aiVuelta.size(), 9u) << iSeed;
        // The Giro, drawn last for country 1, takes nobody who rides the two others.
        for (int iRider : aiGiro)
            EXPECT_FALSE(fnHas(aiTour, iRider) && fnHas(aiVuelta, iRider)) << iSeed << ": " << iRider;
        // Team 2's six riders: every tour draws from all of them.
        EXPECT_LE(m_fn_aiRoster(135, 2).size(), 6u);
        EXPECT_FALSE(m_fn_aiRoster(135, 2).empty());
    }
}

TEST_F(RosterSeasonGrandToursTest, TheDrawOrderOfTheToursFollowsTheTeamsCountry)
{
    Basic_fnSetOption(Basic_eOption_Debug, 1);
    m_fn_strTakeRosterLog();
    CRandom_fnSetRunSeed(8);
    m_oProcess.m_fn_vFillGrandTourRosters();
    const std::string strLog = m_fn_strTakeRosterLog();
    const struct
    {
        const char* m_szTeam;
        const char* m_aszOrder[3];
    } aoCases[] = {
        {"Alpha", {"\n- Vuelta", "\n- Tour", "\n- Giro"}},
        {"Beta", {"\n- Giro", "\n- Tour", "\n- Vuelta"}},
    };
    for (const auto& roCase : aoCases)
    {
        std::size_t uiAt = strLog.find(std::string("Remplissage du roster grand tour pour l'\xe9quipe ") + roCase.m_szTeam);
        ASSERT_NE(uiAt, std::string::npos) << roCase.m_szTeam;
        // The next team's heading ends this section. For the last team it is npos, the largest
        // value, so a tour that is found still compares as less.
        const std::size_t uiEnd = strLog.find("Remplissage", uiAt + 1);
        for (const char* szTour : roCase.m_aszOrder)
        {
            // Each search starts at the previous hit, so a tour out of order is missed or found
            // past the section's end; npos is never less than uiEnd.
            uiAt = strLog.find(szTour, uiAt);
            EXPECT_LT(uiAt, uiEnd) << roCase.m_szTeam << szTour;
        }
    }
}

TEST_F(RosterSeasonGrandToursTest, AYoungRiderWithATourPassesTheSecondPriorityPreDrawOnceInAHundred)
{
    const struct
    {
        int m_iAge, m_iTours;
        // 0.007 is 0.01 x 0.7, 0.28 is 0.4 x 0.7 and 0.42 is 0.6 x 0.7.
        double m_dChance; // pre-draw x 0.7
        int m_iNumDraws;  // each look writes a log line: the rare pass is counted fewer times
    } aoCases[] = {{22, 1, 0.007, 40}, {25, 1, 0.28, 100}, {30, 1, 0.42, 100}, {22, 0, 0.7, 100}};
    Basic_fnSetOption(Basic_eOption_Debug, 1);
    for (const auto& roCase : aoCases)
    {
        m_fn_strTakeRosterLog();
        CRandom_fnSetRunSeed(11);
        const int iNumDraws = roCase.m_iNumDraws;
        for (int i = 0; i < iNumDraws; ++i)
        {
            // One candidate for one place: the draw has to look at him again until he passes. The
            // tours come before the age here, the reverse of the case table.
            std::vector<GM2_CGrandTourCandidate> aoCandidates = {{13, roCase.m_iTours, roCase.m_iAge, 0, 300.0f}};
            GM2_CRoster oRoster;
            m_oProcess.m_fn_vDrawGrandTourRoster(oRoster, 2, aoCandidates, 1);
            ASSERT_EQ(fnRiders(oRoster), std::vector<int>{13});
        }
        const std::string strLog = m_fn_strTakeRosterLog();
        int iLooks = 0;
        for (std::size_t uiAt = strLog.find(". test sur"); uiAt != std::string::npos; uiAt = strLog.find(". test sur", uiAt + 1))
            ++iLooks;
        // Passes over looks: 40 passes at 0.007 need about 5,700 looks. The cast avoids an integer
        // division, which would give 0.
        const double dRate = static_cast<double>(iNumDraws) / iLooks;
        // The 40 per cent margin covers the random spread, at most about 16 per cent for 40 passes
        // and 10 for 100.
        EXPECT_GT(dRate, 0.6 * roCase.m_dChance) << roCase.m_iAge << ", " << roCase.m_iTours;
        EXPECT_LT(dRate, 1.4 * roCase.m_dChance) << roCase.m_iAge << ", " << roCase.m_iTours;
    }
}

TEST_F(RosterSeasonGrandToursTest, TheFirstPriorityDrawsOnlyWithinItsWindow)
{
    // Twelve candidates, two places: the window holds the five best.
    std::vector<GM2_CGrandTourCandidate> aoCandidates;
    // Scores fall from 400 to 389 as the keys rise, so a rider's key is also his rank.
    for (int i = 0; i < 12; ++i)
        aoCandidates.push_back({i + 1, 0, 27, 0, 400.0f - i});
    for (int iSeed = 1; iSeed <= 30; ++iSeed)
    {
        CRandom_fnSetRunSeed(static_cast<std::uint32_t>(iSeed));
        GM2_CRoster oRoster;
        m_oProcess.m_fn_vDrawGrandTourRoster(oRoster, 1, aoCandidates, 2);
        ASSERT_EQ(oRoster.m_fn_iGetNumCyclists(), 2);
        for (int iRider : fnRiders(oRoster))
            EXPECT_LE(iRider, 5) << iSeed;
    }
    GM2_CRoster oRoster;
    // An unknown priority enters nobody, though candidates and places are there.
    m_oProcess.m_fn_vDrawGrandTourRoster(oRoster, 4, aoCandidates, 2);
    EXPECT_EQ(oRoster.m_fn_iGetNumCyclists(), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Mauvaise priorit\xe9 dans le roster du grand tour"));
}
