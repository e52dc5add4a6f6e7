// The race on the profiles world reads the reference rows the game's database holds: a road race
// of each relief sets up without a table missing, a human team's riders ride the
// equipment their team's lists and their own choices name, and a hurt rider rides by his
// handicap row, from the fall on and at the next stage's set-up.
#include "RaceHarness.h"
#include "RatingServices.h"

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "race/server/kinds/NormalRace.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

namespace {

// The road stages of the world's stage race, whose field every rider is entered in: flat, hilly
// and mountain.
constexpr int g_aiProfilesWorldRoadStages[] = {1, 2, 3};

class ProfilesWorldRaceTest : public ::testing::Test
{
protected:
    ProfilesWorldRaceTest() : m_oGame(RACE_FIELD_DB) {}

    IRS2_CNormalRace& m_fn_roMake(int _iStageID)
    {
        m_poRace.reset();
        m_oCourse = fnBuildCourse(fnTestRoute(3000.0f));
        m_poRace = std::make_unique<IRS2_CNormalRace>(fnRaceArguments(_iStageID, m_oCourse));
        return *m_poRace;
    }
    IRS2_CAbstractCyclist& m_fn_roRider(int _iIndex)
    {
        return *m_poRace->m_fn_roGetNormalCyclistManager().m_fn_poGetManagedCyclist(_iIndex);
    }
    DBS_CDatabaseData& m_fn_roDatabase() { return m_oGame.m_fn_roGetDatabase(); }
    // The rider's values a handicap row replaces must be the row's; his sprint, when the one he
    // had before is given, is scaled by the row's factor.
    void m_fn_vExpectHandicapRow(const IRS2_CAbstractCyclist& _roRider, int _iRow, std::optional<float> _oSprintBefore = {})
    {
        DBS_CDatabaseData& roDatabase = m_fn_roDatabase();
        ASSERT_TRUE(DBS_CAccessor(&roDatabase, STA_handicap_IDhandicap).IsKey(_iRow)) << _iRow;
        const auto fnRow = [&](int _iColumn) { return DBS_CAccessor(&roDatabase, _iColumn).fGet(EROW_Key, _iRow); };
        const IRS2_SCyclistCharacs& roCarac = _roRider.m_fn_roGetCharacs();
        // A row that reads empty would leave the rider without strength.
        EXPECT_GT(roCarac.m_fEndurance, 0.0f) << _iRow;
        EXPECT_EQ(roCarac.m_fEndurance, fnRow(STA_handicap_gene_f_endurance)) << _iRow;
        EXPECT_EQ(roCarac.m_fResistance, fnRow(STA_handicap_gene_f_resistance)) << _iRow;
        EXPECT_EQ(roCarac.m_fAcceleration, fnRow(STA_handicap_gene_f_acceleration)) << _iRow;
        EXPECT_EQ(roCarac.m_fMountain, fnRow(STA_handicap_gene_f_mountain)) << _iRow;
        EXPECT_EQ(roCarac.m_fHill, fnRow(STA_handicap_gene_f_hill)) << _iRow;
        EXPECT_EQ(roCarac.m_fPlain, fnRow(STA_handicap_gene_f_plain)) << _iRow;
        EXPECT_EQ(roCarac.m_fCobble, fnRow(STA_handicap_gene_f_cobble)) << _iRow;
        const float fFactor = fnRow(STA_handicap_gene_f_sprint_factor);
        EXPECT_GT(fFactor, 0.5f) << _iRow;
        if (_oSprintBefore)
        {
            EXPECT_FLOAT_EQ(roCarac.m_fSprint, *_oSprintBefore * (2.0f * fFactor - 1.0f)) << _iRow;
        }
    }

    CFixtureGame m_oGame;
    CTestCourse m_oCourse;
    std::unique_ptr<IRS2_CNormalRace> m_poRace;
};

} // namespace

TEST_F(ProfilesWorldRaceTest, ARoadRaceOfEachReliefSetsUpWithoutATableMissing)
{
    GM2_CGameManager_Common oCommon;
    for (const int iStage : g_aiProfilesWorldRoadStages)
    {
        CRaceReports oReports;
        IRS2_CNormalRace& roRace = m_fn_roMake(iStage);
        EXPECT_EQ(roRace.m_fn_roGetNormalCyclistManager().m_fn_iGetNumCyclists(), 160) << iStage;
        EXPECT_EQ(oReports.m_fn_uiCount("table not found"), 0u) << iStage;
        // The harness's database is shared with no peer: the set-up sends it nowhere, and
        // nothing is reported.
        EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u) << iStage;
    }
}

TEST_F(ProfilesWorldRaceTest, AHumanTeamRidesTheEquipmentItsListsNameAndTheComputerTeamsTheirBonus)
{
    // Outside a race: the rider alone, placed in a table of his own.
    const auto poActors = std::make_unique<IRS2_CSplineActorTable>();
    // A value reads as the raw one plus the equipment: no home bonus, rendement, moral or day
    // feeling. Team 1 is the player's, whose equipment the race reads from the world.
    const CRaceRatingServices oRatings(&m_fn_roDatabase(), 1, CRaceRatingServices::EMoral::Plain);
    // The team-issue frame, wheels and helmet give 0.25 each on the road terrains and 0.1 each
    // against the clock; a computer team rides 3 x 0.35 + 0.5 everywhere.
    struct SCase
    {
        int m_iRider;
        int m_iStage;
        float m_fRoadBonus;
        float m_fClockBonus;
    };
    const SCase aoCases[] = {
        {101, 1, 1.0f, 0.4f},  {102, 3, 1.0f, 0.4f},  {103, 4, 1.0f, 0.4f}, // the player's team, every selection
        {201, 1, 1.55f, 1.55f}, {203, 4, 1.55f, 1.55f},                    // a computer team
    };
    for (const SCase& roCase : aoCases)
    {
        CRaceReports oReports;
        IRS2_CNormalCyclist oRider;
        oRider.m_fn_vInitFromDatabase(roCase.m_iRider, roCase.m_iStage, 0);
        const IRS2_SCyclistCharacs& roCarac = oRider.m_fn_roGetCharacs();
        EXPECT_FLOAT_EQ(roCarac.m_fPlain, roCarac.m_afRaw[0] + roCase.m_fRoadBonus) << roCase.m_iRider;
        EXPECT_FLOAT_EQ(roCarac.m_fHill, roCarac.m_afRaw[10] + roCase.m_fRoadBonus) << roCase.m_iRider;
        EXPECT_FLOAT_EQ(roCarac.m_fTimeTrial, roCarac.m_afRaw[9] + roCase.m_fClockBonus) << roCase.m_iRider;
        EXPECT_EQ(oReports.m_fn_uiCountAll(), 0u) << roCase.m_iRider;
    }
}

TEST_F(ProfilesWorldRaceTest, AHandicapRowTheDatabaseLacksIsReportedAndTheRiderKeepsHisValues)
{
    const CRaceRatingServices oRatings(&m_fn_roDatabase(), 1, CRaceRatingServices::EMoral::Plain);
    constexpr int iRider = 201;
    constexpr int iMissingRow = 999;
    ASSERT_FALSE(DBS_CAccessor(&m_fn_roDatabase(), STA_handicap_IDhandicap).IsKey(iMissingRow));
    IRS2_CNormalCyclist oSound;
    oSound.m_fn_vInitFromDatabase(iRider, 1, 0);
    const IRS2_SCyclistCharacs oValues = oSound.m_fn_roGetCharacs();
    const auto fnExpectOwnValues = [&](const IRS2_CAbstractCyclist& _roRider, const char* _szWhen) {
        const IRS2_SCyclistCharacs& roCarac = _roRider.m_fn_roGetCharacs();
        EXPECT_EQ(roCarac.m_fEndurance, oValues.m_fEndurance) << _szWhen;
        EXPECT_EQ(roCarac.m_fMountain, oValues.m_fMountain) << _szWhen;
        EXPECT_EQ(roCarac.m_fSprint, oValues.m_fSprint) << _szWhen;
    };

    // Hurt in a race with a level the database has no row for.
    {
        CRaceReports oReports;
        oSound.m_fn_vApplyInjury(iMissingRow);
        fnExpectOwnValues(oSound, "the injury");
        EXPECT_EQ(oReports.m_fn_uiCount("handicap row 999 of cyclist 201 is not in the database"), 1u);
        EXPECT_EQ(oReports.m_fn_uiCount("bad carac"), 0u);
    }
    // The database keeps the level: the next set-up reports it again and keeps his values too.
    {
        CRaceReports oReports;
        IRS2_CNormalCyclist oNextStage;
        oNextStage.m_fn_vInitFromDatabase(iRider, 1, 0);
        fnExpectOwnValues(oNextStage, "the next set-up");
        EXPECT_EQ(oReports.m_fn_uiCount("handicap row 999 of cyclist 201 is not in the database"), 1u);
        EXPECT_EQ(oReports.m_fn_uiCount("bad carac"), 0u);
    }
}

TEST_F(ProfilesWorldRaceTest, AnInjuringFallAndTheNextStageGiveTheRiderHisHandicapRow)
{
    GM2_CGameManager_Common oCommon;
    CRaceReports oReports;
    m_fn_roMake(1);
    m_poRace->m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Running);
    while (m_poRace->m_fn_fGetStartCountdown() > 0.0f)
        m_poRace->m_fn_vOnFrame(0.5f);
    m_poRace->m_fn_vOnFrame(HARNESS_STEP);

    // Twenty injuring falls, each giving one of the three injuries a fall may give.
    std::map<int, int> mapHurt;
    for (int i = 0; i < 20; ++i)
    {
        IRS2_CAbstractCyclist& roRider = m_fn_roRider(i);
        const float fSprint = roRider.m_fn_roGetCharacs().m_fSprint;
        m_poRace->m_fn_vApplyFall(&roRider, IRS2_eIncident_Injury, 5.0f);
        const int iRow = roRider.m_fn_iGetOverrideRow();
        ASSERT_TRUE(iRow == 1 || iRow == 3 || iRow == 8) << iRow;
        m_fn_vExpectHandicapRow(roRider, iRow, fSprint);
        mapHurt[roRider.m_fn_iGetID()] = iRow;
    }
    EXPECT_EQ(oReports.m_fn_uiCount("bad carac"), 0u);
    EXPECT_EQ(oReports.m_fn_uiCount("table not found"), 0u);

    // The next stage: the database kept the injuries, and the set-up gives each hurt rider his
    // row again.
    m_fn_roMake(2);
    int iNumHurt = 0;
    for (int i = 0; i < m_poRace->m_fn_roGetNormalCyclistManager().m_fn_iGetNumCyclists(); ++i)
    {
        const IRS2_CAbstractCyclist& roRider = m_fn_roRider(i);
        const auto oHurt = mapHurt.find(roRider.m_fn_iGetID());
        if (oHurt == mapHurt.end())
            continue;
        ++iNumHurt;
        EXPECT_EQ(roRider.m_fn_iGetOverrideRow(), oHurt->second) << oHurt->first;
        m_fn_vExpectHandicapRow(roRider, oHurt->second);
    }
    EXPECT_EQ(iNumHurt, 20);
    EXPECT_EQ(oReports.m_fn_uiCount("bad carac"), 0u);
}
