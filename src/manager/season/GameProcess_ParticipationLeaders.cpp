// The "Participation Leaders" process: the leaders' wish rows, the test the menus ask, and the
// moral the ignored wishes cost.
#include "manager/season/GameProcess_ParticipationLeaders.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "manager/season/LeaderWishTables.h"

#include <algorithm>

namespace {

// Draws, stores and applies the race wishes of the absolute leaders in the player's team. The
// season handler empties the wish table and redraws it rider by rider; each draw runs the wish
// table of the leader's type, whose callback adds a row and then fills it with an operator and
// races. The race test and the end-of-stage handler both read those rows: one answers 1, -1 or 0
// for a leader and a race, the other takes moral away after a race's first stage. Both match a
// wish to a race by the month of that first stage, and both pass over races of classes 12 to 15.
constexpr int g_iAbsoluteLeader = 1; // STA_cyclist_statut_LEADER_ABSOLU
constexpr int g_iMaxOperator = 5;

// Operators of a wish.
constexpr int g_iRest = 2;
// Refuses just the races in the wish's list, whereas a rest refuses the whole month without a look
// at the list.
constexpr int g_iRefuse = 5;

// The world championships (road and time trial) and classes 14 and 15 lie outside the wishes.
constexpr int g_iFirstOutsideClass = 12;
constexpr int g_iLastOutsideClass = 15;

// The news that tells the player of his leader's wishes.
constexpr int g_iNewsType = 5;
constexpr int g_iNewsText = 870;
constexpr int g_iNewsObject = 871;
constexpr int g_iNewsSenderTeam = 1;

// The cyclist states whose moral a wish does not touch (injured, ill).
constexpr int g_iStateInjured = 2;
constexpr int g_iStateIll = 4;

// The moral a leader loses after the first stage of a race of a month he has a wish for:
// the first line of his wish's operator whose conditions hold decides.
enum EListed
{
    eListed_Any,
    eListed_Yes,
    eListed_No,
};
// One rule of the moral table. The first three fields must all match before one of the two amounts
// is used, and the amounts are negative because they are added to the moral.
struct SMoralLoss
{
    int m_iOperator;
    EListed m_eListed; // the race is in the wish's list
    bool m_bRiding;    // the leader rides the race
    float m_fStageRace;
    float m_fOneDayRace;
};
// What has no line costs nothing, for example a listed race ridden under operator 3. The two lines
// of operator 3 can't both hold: one needs the race listed and the leader absent, the other the
// race unlisted and the leader riding.
constexpr SMoralLoss g_aoMoralLosses[] = {
    {2, eListed_Any, true, -10.0f, -5.0f},  // he rides in a month he wanted to rest
    {3, eListed_Yes, false, -30.0f, -20.0f}, // a race of his own is ridden without him
    {3, eListed_No, true, -10.0f, -5.0f},   // he rides a race he did not ask for
    {4, eListed_Yes, false, -20.0f, -10.0f},
    {5, eListed_Yes, true, -20.0f, -10.0f}, // he rides a race he refused
};

// Gives the change to add to the moral, zero or negative. For operator 3, a listed race, a leader
// who does not ride it and a one-day race, the first line fails on its operator and the second one
// fits, so the result is -20.
float fnMoralLoss(int _iOperator, bool _bListed, bool _bRiding, bool _bOneDay)
{
    for (const SMoralLoss& roLoss : g_aoMoralLosses)
    {
        if (roLoss.m_iOperator != _iOperator || roLoss.m_bRiding != _bRiding)
            continue;
        if ((roLoss.m_eListed == eListed_Yes && !_bListed) || (roLoss.m_eListed == eListed_No && _bListed))
            continue;
        return _bOneDay ? roLoss.m_fOneDayRace : roLoss.m_fStageRace;
    }
    // A respected wish ends up here, and the caller takes this exact 0 as a sign to leave the
    // moral alone.
    return 0.0f;
}

// Shared by the race test and the moral rule, so that a race of these classes gets a neutral
// answer and costs no moral either. Both bounds belong to the excluded range.
bool fnIsOutsideWishes(DBS_CDatabase* _poDatabase, int _iRace)
{
    const int iClass = DBS_CAccessor(_poDatabase, STA_race_fkIDnewUCI_class).iGet(EROW_Key, _iRace);
    return iClass >= g_iFirstOutsideClass && iClass <= g_iLastOutsideClass;
}

} // namespace

GM2_CGameProcess_ParticipationLeaders::GM2_CGameProcess_ParticipationLeaders()
{
    m_fn_vSetName("Participation Leaders");
    GM2_BIND_HANDLER(m_oEndStageResultsSlot, m_fn_vOnEndStageResults);
    GM2_BIND_HANDLER(m_oInitOrInterSeasonSlot, m_fn_vOnInitOrInterSeason);
    GM2_fnConnectAnswer(ParticipationLeaderTestRace(), m_oParticipationLeaderTestRaceSlot, this,
                        &GM2_CGameProcess_ParticipationLeaders::m_fn_vParticipationLeaderTestRace);
    m_oUpdateLeaderParticipationSlot.m_fn_vBind(this, &GM2_CGameProcess_ParticipationLeaders::m_fn_vUpdateLeaderParticipation);
    Reg_fnConnect(UpdateLeaderParticipation(), &m_oUpdateLeaderParticipationSlot);
    // A refresh runs the same handler as the season start, so it too empties the whole table
    // before drawing.
    m_oRefreshLeaderParticipationsSlot.m_fn_vBind(this, &GM2_CGameProcess_ParticipationLeaders::m_fn_vOnInitOrInterSeason);
    Reg_fnConnect(RefreshLeaderParticipations(), &m_oRefreshLeaderParticipationsSlot);
}

void GM2_CGameProcess_ParticipationLeaders::m_fn_vOnInitOrInterSeason()
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to draw the leaders' wishes in"))
        return;
    // The update method only adds rows, so without this the wishes of an earlier draw would stay
    // beside the new ones.
    DBS_CAccessor(poDatabase, DYN_participation_leaders_IDparticipation_leaders).DeleteAllRows();
    DBS_CAccessor oUserTeam(poDatabase, GAM_user_fkIDteam);
    if (VZ_CHECK(oUserTeam.GetNumRows() > 0, "no player: no leader has wishes"))
    {
        const int iPlayerTeam = oUserTeam.iGet(EROW_Index, 0);
        DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
        // The wishes add no rider: the count is taken once.
        const int iNumCyclists = oTeam.GetNumRows();
        // Riders of the team are passed on whatever their status, since the update method itself
        // drops those who are not absolute leaders. It expects a rider's key, hence the conversion
        // from the row index.
        for (int i = 0; i < iNumCyclists; ++i)
            if (oTeam.iGet(EROW_Index, i) == iPlayerTeam)
                m_fn_vUpdateLeaderParticipation(oTeam.GetRow(i, EROW_Index, EROW_Key));
    }
    m_fn_vLogEnd();
}

// Leaves the rows the leader already has in place, so calling it twice for one rider gives him two
// sets of wishes and two news items.
void GM2_CGameProcess_ParticipationLeaders::m_fn_vUpdateLeaderParticipation(int _iCyclist)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (poDatabase == nullptr)
        return;
    DBS_CAccessor oStatut(poDatabase, DYN_cyclist_fkIDstatut);
    if (!VZ_CHECK(oStatut.IsKey(_iCyclist), Basic_fnFormat("no cyclist %d to draw the wishes of", _iCyclist)))
        return;
    if (oStatut.iGet(EROW_Key, _iCyclist) != g_iAbsoluteLeader)
        return;
    const GM2_SWishTable* poTable =
        GM2_fnGetLeaderWishTable(DBS_CAccessor(poDatabase, DYN_cyclist_fkIDtype_leader).iGet(EROW_Key, _iCyclist));
    // A leader type without a table gets neither wish rows nor news.
    if (poTable == nullptr)
        return;
    const int iSpecialisation = DBS_CAccessor(poDatabase, DYN_cyclist_fkIDspecialisation).iGet(EROW_Key, _iCyclist);
    const int iCountry = DBS_CAccessor(poDatabase, DYN_cyclist_fkIDcountry).iGet(EROW_Key, _iCyclist);
    // The runner receives its random source and its output as callbacks. The first draws between 0
    // and 100 whatever its argument; the second makes one row of each wish it is handed, the inner
    // call creating the row and the outer one filling it through the returned key.
    GM2_fnRunLeaderWishTable(
        *poTable, iSpecialisation, iCountry, [](int) { return fn_poGetRandom()->m_fn_iGetIntRange(0, 100); },
        [this, _iCyclist](int _iMonth, const GM2_SWish& _roWish) {
            const int* aiRaces = _roWish.m_aiRaces;
            m_fn_vSetParticipation(m_fn_iAddParticipation(_iCyclist, _iMonth), _roWish.m_iOperator, aiRaces[0],
                                   aiRaces[1], aiRaces[2], aiRaces[3]);
        });

    // Sent once the table has run, so one news item stands for all the months drawn. Its key is
    // needed by the two calls that follow, which attach the sender and the leader.
    const int iNews = RegFire4(CreateNews(), g_iNewsType, g_iNewsText, g_iNewsObject, 1);
    RegFire3(SetNewsSender(), iNews, g_iNewsSenderTeam, DBS_CAccessor(poDatabase, DYN_cyclist_fkIDteam).iGet(EROW_Key, _iCyclist));
    RegFire2(SetNewsField10(), iNews, _iCyclist);
}

// Sets only the rider and the month. The row is a complete wish after m_fn_vSetParticipation has
// been called with the key returned here.
int GM2_CGameProcess_ParticipationLeaders::m_fn_iAddParticipation(int _iCyclist, int _iMonth)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iRow = DBS_CAccessor(poDatabase, DYN_participation_leaders_IDparticipation_leaders).AddRow(EROW_Key, 0);
    DBS_CAccessor(poDatabase, DYN_participation_leaders_fkIDcyclist).iSet(EROW_Key, iRow, _iCyclist);
    DBS_CAccessor(poDatabase, DYN_participation_leaders_gene_i_month).iSet(EROW_Key, iRow, _iMonth);
    return iRow;
}

// Drops the zeros wherever they stand before writing: the races 12, 0, 40, 0 become a list of two,
// 12 then 40.
void GM2_CGameProcess_ParticipationLeaders::m_fn_vSetParticipation(int _iRow, int _iOperator, int _iRace1,
                                                                   int _iRace2, int _iRace3, int _iRace4)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (_iOperator > g_iMaxOperator)
        VZ_REPORT("_iOperator<=5", Basic_fnFormat("wrong operator %d", _iOperator));
    DBS_CAccessor oRaceKey(poDatabase, STA_race_IDrace);
    int aiRaces[GM2_WISH_MAX_RACES] = {};
    int iNumRaces = 0;
    for (const int iRace : {_iRace1, _iRace2, _iRace3, _iRace4})
    {
        if (iRace == 0)
            continue;
        VZ_CHECK(oRaceKey.IsKey(iRace), Basic_fnFormat("a leader's wish names race %d, which the game does not have", iRace));
        aiRaces[iNumRaces++] = iRace;
    }
    DBS_CAccessor oRaces(poDatabase, DYN_participation_leaders_gene_li_races);
    // The list takes its size before any entry is written. A wish without races, such as a rest,
    // gets size 0 and the loop below does nothing.
    oRaces.SetListSize(EROW_Key, _iRow, iNumRaces);
    DBS_CAccessor(poDatabase, DYN_participation_leaders_gene_i_operator).iSet(EROW_Key, _iRow, _iOperator);
    // Kept in order with no gap, so that the list holds exactly the races given.
    for (int i = 0; i < iNumRaces; ++i)
        oRaces.iListSet(EROW_Key, _iRow, i, aiRaces[i]);
}

// Looks through the rows of this leader for the month of the race and stops at the first that
// settles the matter. An unknown race, an excluded class or no deciding row gives 0.
int GM2_CGameProcess_ParticipationLeaders::m_fn_vParticipationLeaderTestRace(int _iCyclist, int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to test a leader's wishes in"))
        return 0;
    if (!VZ_CHECK(DBS_CAccessor(poDatabase, STA_race_IDrace).IsKey(_iRace),
                  Basic_fnFormat("a leader's wish is asked of race %d, which the game does not have", _iRace)))
        return 0;
    if (fnIsOutsideWishes(poDatabase, _iRace))
        return 0;
    // A race belongs to the month of its first stage, so one that runs over into the next month is
    // still judged by the wishes of the month it starts in.
    const int iFirstStage = DBS_CAccessor(poDatabase, STA_race_fkIDfirst_stage).iGet(EROW_Key, _iRace);
    const int iMonth = DBS_CAccessor(poDatabase, STA_stage_gene_i_month).iGet(EROW_Key, iFirstStage);

    DBS_CAccessor oCyclist(poDatabase, DYN_participation_leaders_fkIDcyclist);
    DBS_CAccessor oMonth(poDatabase, DYN_participation_leaders_gene_i_month);
    DBS_CAccessor oOperator(poDatabase, DYN_participation_leaders_gene_i_operator);
    DBS_CAccessor oRaces(poDatabase, DYN_participation_leaders_gene_li_races);
    const int iNumRows = oCyclist.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
    {
        if (oCyclist.iGet(EROW_Index, i) != _iCyclist || oMonth.iGet(EROW_Index, i) != iMonth)
            continue;
        const int iOperator = oOperator.iGet(EROW_Index, i);
        // The first row that decides wins: a rest refuses every race of its month.
        if (iOperator == g_iRest)
            return -1;
        // A race missing from the list does not end the search, because another row of the same
        // month may still name it.
        if (oRaces.FindInList(EROW_Index, i, _iRace) >= 0)
            return iOperator == g_iRefuse ? -1 : 1;
    }
    return 0;
}

// Holds each wish of the month against the race its leader is riding now and lowers his moral
// where fnMoralLoss finds a conflict. Unlike the race test, it does not stop at the first row that
// applies.
void GM2_CGameProcess_ParticipationLeaders::m_fn_vOnEndStageResults(int _iStage, const IRS2_CSprintList*, int,
                                                                    const GM2_CBonusSprint*)
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to weigh the leaders' wishes in"))
    {
        m_fn_vLogEnd();
        return;
    }
    DBS_CAccessor oStageRace(poDatabase, STA_stage_fkIDrace);
    if (!VZ_CHECK(oStageRace.IsKey(_iStage), Basic_fnFormat("stage %d, which the game does not have, has ended", _iStage)))
    {
        m_fn_vLogEnd();
        return;
    }
    const int iRace = oStageRace.iGet(EROW_Key, _iStage);
    const int iFirstStage = DBS_CAccessor(poDatabase, STA_race_fkIDfirst_stage).iGet(EROW_Key, iRace);
    // Only the first stage counts, so a race of several stages costs a wish once and not again at
    // every finish.
    if (fnIsOutsideWishes(poDatabase, iRace) || iFirstStage != _iStage)
    {
        m_fn_vLogEnd();
        return;
    }
    // A race whose first and last stage are the same is a one-day race and takes the smaller
    // amounts.
    const bool bOneDay = DBS_CAccessor(poDatabase, STA_race_fkIDlast_stage).iGet(EROW_Key, iRace) == iFirstStage;
    const int iMonth = DBS_CAccessor(poDatabase, STA_stage_gene_i_month).iGet(EROW_Key, iFirstStage);

    DBS_CAccessor oCyclist(poDatabase, DYN_participation_leaders_fkIDcyclist);
    DBS_CAccessor oMonth(poDatabase, DYN_participation_leaders_gene_i_month);
    DBS_CAccessor oOperator(poDatabase, DYN_participation_leaders_gene_i_operator);
    DBS_CAccessor oRaces(poDatabase, DYN_participation_leaders_gene_li_races);
    DBS_CAccessor oRiding(poDatabase, DYN_cyclist_fkIDrace);
    DBS_CAccessor oMoral(poDatabase, DYN_cyclist_gene_f_moral);
    DBS_CAccessor oState(poDatabase, DYN_cyclist_fkIDcyclist_state);
    const int iNumRows = oCyclist.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
    {
        if (oMonth.iGet(EROW_Index, i) != iMonth)
            continue;
        const int iCyclist = oCyclist.iGet(EROW_Index, i);
        // The rider's race, state and moral are all read by his key below, so a row whose rider is
        // gone is passed over first.
        if (!VZ_CHECK(oRiding.IsKey(iCyclist), Basic_fnFormat("a wish of cyclist %d, whom the game does not have", iCyclist)))
            continue;
        // Each row counts apart: two rows of the month may cost twice.
        const float fLoss = fnMoralLoss(oOperator.iGet(EROW_Index, i), oRaces.FindInList(EROW_Index, i, iRace) >= 0,
                                        oRiding.iGet(EROW_Key, iCyclist) == iRace, bOneDay);
        const int iState = oState.iGet(EROW_Key, iCyclist);
        if (fLoss == 0.0f || iState == g_iStateInjured || iState == g_iStateIll)
            continue;
        // The loss is negative, so it is added, and the moral stops at 0. The new value is stored
        // at once and a second row starts from it: a moral of 35 with losses of -20 and -10 goes
        // to 15 and then 5, while a moral of 12 with -20 ends at 0.
        oMoral.fSet(EROW_Key, iCyclist, std::max(oMoral.fGet(EROW_Key, iCyclist) + fLoss, 0.0f));
    }
    m_fn_vLogEnd();
}
