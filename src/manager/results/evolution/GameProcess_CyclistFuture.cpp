// The "Cyclist Future" process: the riders' weekly moral history and their future codes.
#include "manager/results/evolution/GameProcess_CyclistFuture.h"

#include "core/basic/Assert.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"

namespace {

// Keeps a year of moral values per rider and turns them, with his contract situation, into one
// future code in the database. The init and team-change handlers empty a rider's history and write
// a start code; the week turn and the weekly-store handler fill the entry of a week and then run
// the update, which asks for the moral trend. The entry has to be written before the update,
// because the trend is read backwards from that same week and an empty first entry gives no mean.
// The database columns are the only state the handlers share, and the history is used as a ring of
// weeks.
constexpr int g_iDaysPerWeek = 7;

// The weight of the moral i weeks back: the last quarter of a year counts three times, the
// quarter before twice, the older half once.
constexpr int g_iHeavyWeeks = 14;
constexpr int g_iMiddleWeeks = 28;

// With i counted back from 0, weeks 0 to 13 weigh 3, weeks 14 to 27 weigh 2 and the rest 1. A full
// history therefore adds up to 14 * 3 + 14 * 2 + 24 * 1 = 94.
float fnWeekWeight(int _iWeeksBack)
{
    if (_iWeeksBack < g_iHeavyWeeks)
        return 3.0f;
    if (_iWeeksBack < g_iMiddleWeeks)
        return 2.0f;
    return 1.0f;
}

// These two team ids stand for riders without a real team, so every test for "no team" goes
// through here.
bool fnIsPoolTeam(int _iTeam)
{
    return _iTeam == DYN_team_LOOSER_TEAM || _iTeam == DYN_team_YOUNG_FREE_RIDERS;
}

// A history of 52 weeks without a moral.
void fnClearHistory(DBS_CAccessor& _roHistory, int _iCyclist)
{
    // The entries are written one by one after the resize because the trend stops at the exact
    // value GM2_NO_MORAL; any other filler would count as a moral.
    _roHistory.SetListSize(EROW_Key, _iCyclist, GM2_NUM_MORAL_WEEKS);
    for (int iWeek = 0; iWeek < GM2_NUM_MORAL_WEEKS; ++iWeek)
        _roHistory.fListSet(EROW_Key, _iCyclist, iWeek, GM2_NO_MORAL);
}

// Starts the history again, with a report, when it has not 52 weeks.
void fnCheckHistory(DBS_CAccessor& _roHistory, int _iCyclist, const char* _szMessage)
{
    // The check reports and also yields its condition, so a history of the right length is left
    // untouched and any other is emptied. Later writes by week can then rely on 52 entries.
    if (!VZ_CHECK(_roHistory.GetListSize(EROW_Key, _iCyclist) == GM2_NUM_MORAL_WEEKS, _szMessage))
        fnClearHistory(_roHistory, _iCyclist);
}

// The new rider's code: no team in the pools, else staying where he is.
int fnStartCode(int _iTeam)
{
    return fnIsPoolTeam(_iTeam) ? GM2_eFuture_NoTeam : GM2_eFuture_Staying;
}

// Whole division: day 6 gives week 0, day 7 week 1 and day 363 week 51. Day 364 gives 52, past the
// end of the history, so callers must test the result before using it as a position.
int fnWeekOfDay(int _iDayOfYear)
{
    return _iDayOfYear / g_iDaysPerWeek;
}

} // namespace

GM2_CGameProcess_CyclistFuture::GM2_CGameProcess_CyclistFuture()
{
    m_fn_vSetName("Cyclist Future");
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
    GM2_BIND_HANDLER(m_oWeekTurnSlot, m_fn_vOnWeekTurn);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    // These signals concern a single rider and are wired by hand: the slot is bound to its method
    // first and connected afterwards, so a signal never reaches an unbound slot.
    m_oInitMoralHistorySlot.m_fn_vBind(this, &GM2_CGameProcess_CyclistFuture::m_fn_vInitMoralHistory);
    Reg_fnConnect(InitMoralHistory(), &m_oInitMoralHistorySlot);
    m_oStoreWeeklyMoralSlot.m_fn_vBind(this, &GM2_CGameProcess_CyclistFuture::m_fn_vStoreWeeklyMoral);
    Reg_fnConnect(StoreWeeklyMoral(), &m_oStoreWeeklyMoralSlot);
    m_oSetMoralHistoryValueSlot.m_fn_vBind(this, &GM2_CGameProcess_CyclistFuture::m_fn_vSetMoralHistoryValue);
    Reg_fnConnect(SetMoralHistoryValue(), &m_oSetMoralHistoryValueSlot);
}

// A history of the right length is kept over the new year: the trend walks back from week 0 to
// week 51, so last year's entries go on counting until the week turns overwrite them.
void GM2_CGameProcess_CyclistFuture::m_fn_vOnYearTurn(const SystemTime&)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the riders' future"))
        return;
    DBS_CAccessor oKeys(poDatabase, DYN_cyclist_IDcyclist);
    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oFuture(poDatabase, DYN_cyclist_gene_i_future_state);
    DBS_CAccessor oHistory(poDatabase, DYN_cyclist_gene_lf_moral_history);
    const int iNumCyclists = oKeys.GetNumRows();
    for (int i = 0; i < iNumCyclists; ++i)
    {
        if (fnIsPoolTeam(oTeam.iGet(EROW_Index, i)))
            oFuture.iSet(EROW_Index, i, GM2_eFuture_NoTeam);
        // The size is read by row index, but the clearing helper works by key, hence the lookup of
        // the rider's id.
        if (oHistory.GetListSize(EROW_Index, i) != GM2_NUM_MORAL_WEEKS)
            fnClearHistory(oHistory, oKeys.iGet(EROW_Index, i));
    }
}

void GM2_CGameProcess_CyclistFuture::m_fn_vOnWeekTurn(const SystemTime& _roNewDate)
{
    const int iWeek = fnWeekOfDay(_roNewDate.m_fn_iGetYDay());
    // The leftover days at the end of the year have no entry, so neither the moral nor the future
    // code changes then.
    if (iWeek >= GM2_NUM_MORAL_WEEKS)
        return;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the riders' future"))
        return;
    DBS_CAccessor oKeys(poDatabase, DYN_cyclist_IDcyclist);
    DBS_CAccessor oMoral(poDatabase, DYN_cyclist_gene_f_moral);
    DBS_CAccessor oHistory(poDatabase, DYN_cyclist_gene_lf_moral_history);
    const int iNumCyclists = oKeys.GetNumRows();
    for (int i = 0; i < iNumCyclists; ++i)
    {
        const int iCyclist = oKeys.iGet(EROW_Index, i);
        fnCheckHistory(oHistory, iCyclist,
                       "WeekTurn appel\xe9 alors que la liste des valeurs du moral n'existe pas");
        // Stored before the update below, which starts its mean at this entry. It replaces the
        // value the same week held a year ago.
        oHistory.fListSet(EROW_Key, iCyclist, iWeek, oMoral.fGet(EROW_Index, i));
        m_fn_vUpdateFuture(iCyclist, iWeek);
    }
}

void GM2_CGameProcess_CyclistFuture::m_fn_vOnInit()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the riders' future"))
        return;
    DBS_CAccessor oKeys(poDatabase, DYN_cyclist_IDcyclist);
    const int iNumCyclists = oKeys.GetNumRows();
    for (int i = 0; i < iNumCyclists; ++i)
        m_fn_vInitMoralHistory(oKeys.iGet(EROW_Index, i));
}

// Resets the rider whatever he had: his future code is overwritten and all his weeks are emptied.
// The team is read from his own row, unlike in m_fn_vSetMoralHistoryValue.
void GM2_CGameProcess_CyclistFuture::m_fn_vInitMoralHistory(int _iCyclist)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the riders' future"))
        return;
    const int iTeam = DBS_CAccessor(poDatabase, DYN_cyclist_fkIDteam).iGet(EROW_Key, _iCyclist);
    DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_future_state).iSet(EROW_Key, _iCyclist, fnStartCode(iTeam));
    DBS_CAccessor oHistory(poDatabase, DYN_cyclist_gene_lf_moral_history);
    fnClearHistory(oHistory, _iCyclist);
}

// Takes the team as a parameter for the start code instead of reading the rider's row, so the
// result does not depend on whether that row already names the new team.
void GM2_CGameProcess_CyclistFuture::m_fn_vSetMoralHistoryValue(int _iCyclist, int _iTeam)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the riders' future"))
        return;
    DBS_CAccessor oHistory(poDatabase, DYN_cyclist_gene_lf_moral_history);
    VZ_ASSERT(oHistory.GetListSize(EROW_Key, _iCyclist) == GM2_NUM_MORAL_WEEKS,
              "La liste de sauvegarde des valeurs du moral est diff\xe9rent de 52 !");
    fnClearHistory(oHistory, _iCyclist);
    DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_future_state).iSet(EROW_Key, _iCyclist, fnStartCode(_iTeam));
}

void GM2_CGameProcess_CyclistFuture::m_fn_vStoreWeeklyMoral(int _iCyclist)
{
    const int iWeek = fnWeekOfDay(RegFire0(fn_poEvent_GetCurrentDayOfYear()));
    if (iWeek >= GM2_NUM_MORAL_WEEKS)
        return;
    // A history a change of team has just cleared holds no week, and no mean could be read
    // from it: this week's entry takes the rider's moral of today, as the week turn would.
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    // A null database is passed over silently here because m_fn_vUpdateFuture makes the same test
    // and reports it. A week that already holds a moral keeps it.
    if (poDatabase != nullptr)
    {
        DBS_CAccessor oHistory(poDatabase, DYN_cyclist_gene_lf_moral_history);
        if (oHistory.GetListSize(EROW_Key, _iCyclist) == GM2_NUM_MORAL_WEEKS &&
            oHistory.fListGet(EROW_Key, _iCyclist, iWeek) == GM2_NO_MORAL)
            oHistory.fListSet(EROW_Key, _iCyclist, iWeek,
                              DBS_CAccessor(poDatabase, DYN_cyclist_gene_f_moral).fGet(EROW_Key, _iCyclist));
    }
    m_fn_vUpdateFuture(_iCyclist, iWeek);
}

// Computes sum(weight * moral) / sum(weight) from the given week backwards and ends at the first
// empty week. With 14 recent weeks at 60 and 6 older ones at 40, that is (42 * 60 + 12 * 40) / 54,
// about 55.6.
int GM2_CGameProcess_CyclistFuture::m_fn_iMoralTrend(int _iCyclist, int _iWeek)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the riders' future"))
        return 0;
    if (!VZ_CHECK(_iWeek >= 0 && _iWeek < GM2_NUM_MORAL_WEEKS, "no such week of the moral history"))
        return 0;
    DBS_CAccessor oHistory(poDatabase, DYN_cyclist_gene_lf_moral_history);
    // Every entry read below lies within the list: a shorter one reads as empty weeks.
    const int iSize = oHistory.GetListSize(EROW_Key, _iCyclist);
    float fSum = 0.0f;
    float fSumCoeff = 0.0f;
    int iPosition = _iWeek;
    for (int i = 0; i < GM2_NUM_MORAL_WEEKS; ++i)
    {
        const float fMoral = iPosition < iSize ? oHistory.fListGet(EROW_Key, _iCyclist, iPosition) : GM2_NO_MORAL;
        // Stops rather than skips: morals older than a gap do not count. The exact float
        // comparison works because empty entries are written from this same constant.
        if (fMoral == GM2_NO_MORAL)
            break;
        const float fWeight = fnWeekWeight(i);
        fSum += fWeight * fMoral;
        fSumCoeff += fWeight;
        // Wraps from week 0 to week 51; starting at week 2 the order is 2, 1, 0, 51, 50. The loop
        // bound keeps an entry from being read twice.
        iPosition = iPosition > 0 ? iPosition - 1 : GM2_NUM_MORAL_WEEKS - 1;
    }
    // No weight was added when the starting week itself is empty; returning here avoids a division
    // by zero, and the caller treats the 0 as a moral that is not low.
    if (!VZ_CHECK(fSumCoeff > 0.0f, "La moyenne de moral n'a pas \xe9t\xe9 calcul\xe9" "e !"))
        return 0;
    const int iLevel = RegFire1(GetMoralLevel(), fSum / fSumCoeff);
    if (iLevel <= 2)
        return 2;
    return iLevel == 3 ? 1 : 0;
}

// Decides by priority: retiring, then no new contract, then an offer, then the situation without
// an offer. The moral trend only picks the variant within a case.
void GM2_CGameProcess_CyclistFuture::m_fn_vUpdateFuture(int _iCyclist, int _iWeek)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the riders' future"))
        return;
    DBS_CAccessor oHistory(poDatabase, DYN_cyclist_gene_lf_moral_history);
    fnCheckHistory(oHistory, _iCyclist,
                   "UpdateCyclistFuture appel\xe9 alors que la liste des valeurs du moral n'existe pas");

    DBS_CAccessor oFuture(poDatabase, DYN_cyclist_gene_i_future_state);
    const int iCode = oFuture.iGet(EROW_Key, _iCyclist);
    // A code already set to retiring is final for this method, whatever the offers or the moral
    // say.
    if (iCode == GM2_eFuture_Retiring)
        return;
    const int iTeam = DBS_CAccessor(poDatabase, DYN_cyclist_fkIDteam).iGet(EROW_Key, _iCyclist);
    const int iOffer = DBS_CAccessor(poDatabase, DYN_cyclist_fkIDnext_year).iGet(EROW_Key, _iCyclist);
    // An offer without a signed contract counts as his own team's.
    bool bOwnTeam = false;
    if (iOffer != 0)
    {
        bOwnTeam = true;
        const int iContract = DBS_CAccessor(poDatabase, DYN_next_year_fkIDcontract_cyclist).iGet(EROW_Key, iOffer);
        // With a signed contract, the offer is his own team's only if the contract names the team
        // he is in now.
        if (iContract >= 1)
            bOwnTeam = iTeam == DBS_CAccessor(poDatabase, DYN_contract_cyclist_fkIDteam).iGet(EROW_Key, iContract);
    }

    int iNewCode = iCode;
    if (DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_retiring).iGet(EROW_Key, _iCyclist) != 0)
        iNewCode = GM2_eFuture_Retiring;
    else
    {
        const int iTrend = m_fn_iMoralTrend(_iCyclist, _iWeek);
        const bool bLow = iTrend != 0;
        // Tested before the offers, so a rider marked this way is leaving even when his own team
        // has made one.
        if (DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_no_new_contract).iGet(EROW_Key, _iCyclist) != 0)
            iNewCode = bLow ? GM2_eFuture_LeavingUnhappy : GM2_eFuture_Leaving;
        else if (iOffer != 0 && bOwnTeam)
            iNewCode = bLow ? GM2_eFuture_StayingUnhappy : GM2_eFuture_Staying;
        else if (iOffer != 0)
            iNewCode = bLow ? GM2_eFuture_LeavingUnhappy : GM2_eFuture_Leaving;
        else if (iCode == GM2_eFuture_Unhappy)
            return;
        else if (fnIsPoolTeam(iTeam))
            iNewCode = GM2_eFuture_NoTeam;
        else
            iNewCode = iTrend == 0 ? GM2_eFuture_Content : iTrend == 2 ? GM2_eFuture_Unhappy : GM2_eFuture_Doubtful;
    }
    oFuture.iSet(EROW_Key, _iCyclist, iNewCode);
}
