// The "Prepare Teams For Stage" process: the riding teams of each stage, the stage's
// favourites and the ladder teams.
#include "manager/season/GameProcess_PrepareTeamsForStage.h"

#include "core/basic/Assert.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/Roster.h"
#include "rules/ServiceSupport.h"
#include "stage/StageData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Marks the teams that ride a stage, works out the stage's favourites and, in ladder games, thins
// out the teams. The prepare handler writes the race on the row of each riding team, and the team
// time trial ranking depends on that mark; the rider ranking goes through the race entries and
// their rosters instead. Both rankings score their candidates, sort them and write the best keys
// into one shared favourites row, which the end-of-stage handler sets back to zeros. A rider's
// score is a weighted sum chosen by the kind of stage, times a random factor that follows his
// form.
constexpr int g_iIndividualTimeTrial = 2;
constexpr int g_iTeamTimeTrial = 3;

// The characteristics an entry holds, in the order they are asked for.
constexpr GM2_ECarac g_aeEntryCaracs[] = {eCarac_Plain,    eCarac_Mountain,     eCarac_Downhilling, eCarac_Sprint,
                                          eCarac_Acceleration, eCarac_Hill,    eCarac_Cobble,      eCarac_Baroudeur,
                                          eCarac_TimeTrial, eCarac_Recuperation, eCarac_Endurance,  eCarac_Resistance,
                                          eCarac_Forme};

// Which stages a row of the score table is for.
enum EStageNumber
{
    eNumber_TimeTrial, // an individual time trial, whatever its number
    // First means stage number 1 exactly; any other number counts as later.
    eNumber_First,     // another type, the race's first stage
    eNumber_Later,     // another type, a later stage
    eNumber_Any,       // another type, any stage
};
enum ECobbles
{
    eCobbles_Any,
    eCobbles_Yes,
    eCobbles_No,
};
// The stage's time-gap float against 10.
enum EGap
{
    eGap_Any,
    eGap_Above10,
    eGap_AtMost10,
    eGap_AtLeast10,
    eGap_Below10,
};

struct SWeight
{
    GM2_ECarac m_eCarac;
    float m_fWeight;
};

// A row fits when its number, cobbles, relief and gap conditions all hold. In each row of the
// table the weights add up to 1, so the base score stays on the scale of the characteristics; a
// changed weight has to be balanced within its row.
struct SScoreRow
{
    EStageNumber m_eNumber;
    ECobbles m_eCobbles;
    // Must equal the stage's relief. The table has rows for 1, 2 and 4 only, so any other value
    // finds none.
    int m_iRelief;
    EGap m_eGap;
    std::array<SWeight, 5> m_aoWeights; // unused places weigh 0
};

constexpr GM2_ECarac P = eCarac_Plain, M = eCarac_Mountain, S = eCarac_Sprint, H = eCarac_Hill, C = eCarac_Cobble,
                     T = eCarac_TimeTrial, E = eCarac_Endurance, R = eCarac_Resistance;

// The base score of a rider by the kind of stage; the first row that fits applies.
constexpr SScoreRow g_aoScoreTable[] = {
    {eNumber_TimeTrial, eCobbles_Any, 1, eGap_Any, {{{T, 0.8f}, {E, 0.1f}, {R, 0.1f}}}},
    {eNumber_TimeTrial, eCobbles_Any, 2, eGap_Any, {{{T, 0.7f}, {H, 0.15f}, {E, 0.05f}, {R, 0.1f}}}},
    {eNumber_TimeTrial, eCobbles_Any, 4, eGap_Any, {{{M, 0.75f}, {E, 0.1f}, {R, 0.15f}}}},
    {eNumber_First, eCobbles_Yes, 1, eGap_Any, {{{C, 0.55f}, {P, 0.3f}, {E, 0.15f}}}},
    {eNumber_First, eCobbles_Yes, 2, eGap_Any, {{{C, 0.4f}, {H, 0.2f}, {S, 0.15f}, {E, 0.15f}, {P, 0.1f}}}},
    {eNumber_First, eCobbles_No, 1, eGap_Above10, {{{P, 0.4f}, {S, 0.4f}, {E, 0.2f}}}},
    {eNumber_First, eCobbles_No, 1, eGap_AtMost10, {{{P, 0.5f}, {H, 0.15f}, {S, 0.15f}, {E, 0.2f}}}},
    {eNumber_First, eCobbles_No, 2, eGap_Above10, {{{H, 0.6f}, {S, 0.15f}, {E, 0.25f}}}},
    {eNumber_First, eCobbles_No, 2, eGap_AtMost10, {{{H, 0.7f}, {M, 0.1f}, {E, 0.2f}}}},
    {eNumber_Any, eCobbles_No, 4, eGap_AtLeast10, {{{M, 0.6f}, {S, 0.2f}, {E, 0.1f}, {R, 0.1f}}}},
    {eNumber_Any, eCobbles_No, 4, eGap_Below10, {{{M, 0.7f}, {E, 0.15f}, {R, 0.15f}}}},
    {eNumber_Later, eCobbles_Yes, 1, eGap_Any, {{{S, 0.5f}, {C, 0.25f}, {E, 0.15f}, {P, 0.1f}}}},
    {eNumber_Later, eCobbles_Yes, 2, eGap_Any, {{{H, 0.35f}, {C, 0.35f}, {S, 0.15f}, {E, 0.15f}}}},
    {eNumber_Later, eCobbles_No, 1, eGap_Above10, {{{S, 0.75f}, {E, 0.15f}, {P, 0.1f}}}},
    {eNumber_Later, eCobbles_No, 1, eGap_AtMost10, {{{H, 0.4f}, {S, 0.35f}, {E, 0.15f}, {P, 0.1f}}}},
    {eNumber_Later, eCobbles_No, 2, eGap_Above10, {{{H, 0.55f}, {M, 0.15f}, {S, 0.15f}, {E, 0.15f}}}},
    {eNumber_Later, eCobbles_No, 2, eGap_AtMost10, {{{H, 0.65f}, {M, 0.2f}, {E, 0.15f}}}},
};

// The form factor by the rider's total form: the factor of the first bound above it.
struct SFormFactor
{
    // The bound itself is excluded: a form of 44.9 takes 0.97, while 45 already takes 0.98.
    float m_fBelow;
    float m_fFactor;
};
// The bounds must stay in ascending order, because the search stops at the first one above the
// form.
constexpr SFormFactor g_aoFormFactors[] = {{15.0f, 0.95f}, {30.0f, 0.96f}, {45.0f, 0.97f},
                                           {60.0f, 0.98f}, {75.0f, 0.99f}, {90.0f, 1.0f}};
// Applies from a form of 90 upwards, where no bound is left.
constexpr float g_fTopFormFactor = 1.01f;
// The draw spreads the factor this far upwards.
constexpr float g_fFormSpread = 0.02f;

// Team-time-trial penalties by the number of riders a team has left.
float fnTeamTimeTrialPenalty(int _iNumRiders)
{
    if (_iNumRiders == 7)
        return 5.0f;
    if (_iNumRiders == 6)
        return 10.0f;
    // Fewer than five riders cost no more than five do. The caller sets aside a team without
    // riders before asking, so 0 does not arrive here.
    if (_iNumRiders <= 5)
        return 20.0f;
    // Eight riders or more go without a penalty.
    return 0.0f;
}

// Separates individual time trials from the rest before looking at the number. A time trial fits
// only the time trial rows, even when it is the race's first stage, and eNumber_Any therefore
// still leaves time trials out.
bool fnNumberFits(EStageNumber _eNumber, int _iType, int _iNumber)
{
    if (_eNumber == eNumber_TimeTrial)
        return _iType == g_iIndividualTimeTrial;
    if (_iType == g_iIndividualTimeTrial)
        return false;
    if (_eNumber == eNumber_First)
        return _iNumber == 1;
    if (_eNumber == eNumber_Later)
        return _iNumber != 1;
    return true;
}

// The variants differ in where a gap of exactly 10 falls. In the score table the rows of relief 1
// and 2 put it with the smaller gaps, those of relief 4 with the larger ones.
bool fnGapFits(EGap _eGap, float _fGap)
{
    switch (_eGap)
    {
    case eGap_Above10:
        return _fGap > 10.0f;
    case eGap_AtMost10:
        return _fGap <= 10.0f;
    case eGap_AtLeast10:
        return _fGap >= 10.0f;
    case eGap_Below10:
        return _fGap < 10.0f;
    case eGap_Any:
        break;
    }
    return true;
}

// Takes the first fitting row in table order. A stage numbered 3 that is no time trial, without
// cobbles, of relief 1 and with a gap of 12, passes over the time trial and first-stage rows and
// lands on the one led by sprint at 0.75. The result is null for a relief without rows, and for
// cobbles on relief 4 outside a time trial, so the caller has to test it.
const SScoreRow* fnFindScoreRow(int _iType, int _iNumber, bool _bCobbles, int _iRelief, float _fGap)
{
    for (const SScoreRow& roRow : g_aoScoreTable)
    {
        if (!fnNumberFits(roRow.m_eNumber, _iType, _iNumber) || roRow.m_iRelief != _iRelief ||
            !fnGapFits(roRow.m_eGap, _fGap))
            continue;
        // For a row that cares about cobbles, the comparison of the two booleans covers both
        // cases: a Yes row needs them present and a No row needs them absent.
        if (roRow.m_eCobbles == eCobbles_Any || (roRow.m_eCobbles == eCobbles_Yes) == _bCobbles)
            return &roRow;
    }
    return nullptr;
}

// Gives the lower end of the range from which the score's random factor is drawn.
float fnFormFactor(float _fForme)
{
    for (const SFormFactor& roBound : g_aoFormFactors)
        if (_fForme < roBound.m_fBelow)
            return roBound.m_fFactor;
    return g_fTopFormFactor;
}

// Whether the stage's description file has a cobbled section. Ladder games ride their own files.
bool fnStageHasCobbles(DBS_CDatabaseData* _poDatabase, int _iStage)
{
    const bool bLadder = RegFire0(IsLadderSignal()) != 0;
    const char* szName = DBS_CAccessor(_poDatabase, bLadder ? STA_stage_gene_sz_stage_xml_ladder : STA_stage_gene_sz_stage_xml)
                             .szGet(EROW_Key, _iStage);
    // A std::string can't be built from a null pointer, so the name is tested before it is joined
    // to the folder.
    const std::string strPath = std::string("./TQ_Stages/") + (szName != nullptr ? szName : "");
    return CStageData_HasPavement(strPath.c_str());
}

// Writes the keys into the favourites row from that column on, 0 past the last key. The row
// is the table's first; a table without it gets one. A player's copy of a network game keeps
// the favourites its host works out and sends.
void fnWriteFavourites(DBS_CDatabaseData* _poDatabase, int _iFirstColumn, int _iNumColumns, const std::vector<int>& _aiKeys)
{
    if (_poDatabase->IsClientSynchronized())
        return;
    DBS_CAccessor oKey(_poDatabase, DYN_stage_favorite_IDstage_favorite);
    if (oKey.GetNumRows() == 0)
    {
        VZ_REPORT("oKey.GetNumRows() > 0", "the stage favourites table has no row: one is added");
        oKey.AddRow(EROW_Key, 0);
    }
    for (int i = 0; i < _iNumColumns; ++i)
    {
        // Keys beyond the number of columns are not written, and missing ones become 0: two keys
        // for four columns give the two keys and then two zeros, so nothing of an earlier ranking
        // is left behind.
        const int iKey = i < static_cast<int>(_aiKeys.size()) ? _aiKeys[static_cast<std::size_t>(i)] : 0;
        // Counts on from the first column, which works only while the favourites columns have
        // consecutive numbers in the schema.
        DBS_CAccessor(_poDatabase, _iFirstColumn + i).iSet(EROW_Index, 0, iKey);
    }
}

// Descending scores. A score that is no number (a damaged characteristic) counts as the
// lowest, so that the order stays a strict one.
int fnCompareScores(float _fA, float _fB)
{
    // Compared as it is, a NaN would look equal to every score, so 5 and 3 would both equal it
    // without equalling each other. std::stable_sort needs a consistent order and its behaviour is
    // undefined without one.
    const float fA = std::isnan(_fA) ? -std::numeric_limits<float>::infinity() : _fA;
    const float fB = std::isnan(_fB) ? -std::numeric_limits<float>::infinity() : _fB;
    // A negative result puts the first score ahead, which is what the sorts test for.
    return fA > fB ? -1 : (fA < fB ? 1 : 0);
}

// The assertion tells of a missing database, but the pointer is returned either way, so the
// callers still test it for null.
DBS_CDatabaseData* fnGetDatabase()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    VZ_ASSERT(poDatabase != nullptr, "no game database to prepare the stage in");
    return poDatabase;
}

} // namespace

GM2_CGameProcess_PrepareTeamsForStage::GM2_CGameProcess_PrepareTeamsForStage()
{
    m_fn_vSetName("Prepare Teams For Stage");
    GM2_BIND_HANDLER(m_oPrepareStageSlot, m_fn_vOnPrepareStage);
    m_fn_vBindHandler(m_oSetFavorisSlot, "m_fn_vSetFavorisForStage", this,
                      &GM2_CGameProcess_PrepareTeamsForStage::m_fn_vSetFavorisForStageHandler);
    GM2_BIND_HANDLER(m_oEndStageSlot, m_fn_vOnEndStage);
    GM2_fnConnectAnswer(SetFavorisForStage(), m_oSetFavorisForStageSlot, this,
                        &GM2_CGameProcess_PrepareTeamsForStage::m_fn_vSetFavorisForStage);
    GM2_fnConnectAnswer(SelectLadderTeams(), m_oSelectLadderTeamsSlot, this,
                        &GM2_CGameProcess_PrepareTeamsForStage::m_fn_vSelectLadderTeams);
}

// Rebuilds the current race of the teams from the race entries. It has to run before the
// favourites of a team time trial are set, as these look for their teams by that field.
void GM2_CGameProcess_PrepareTeamsForStage::m_fn_vOnPrepareStage(int _iStage)
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = fnGetDatabase();
    if (poDatabase != nullptr)
    {
        const int iRace = DBS_CAccessor(poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
        DBS_CAccessor oTeamRace(poDatabase, DYN_team_fkIDrace);
        // Cleared for all teams first, since the loop below writes only to those that ride; a team
        // from the previous race would otherwise keep its old mark.
        oTeamRace.iSetAllRows(0);
        DBS_CAccessor oRowRace(poDatabase, DYN_team_race_fkIDrace);
        DBS_CAccessor oRowTeam(poDatabase, DYN_team_race_fkIDteam);
        // Reads through the entry's invitation state to that state's flag, so the value tested
        // below is whether the team rides and not the state's key.
        DBS_CAccessor oRowRides(poDatabase, DYN_team_race_fkIDinvitation_state, STA_invitation_state_gene_b_dorace);
        const int iNumRows = oRowRace.GetNumRows();
        for (int i = 0; i < iNumRows; ++i)
            if (oRowRace.iGet(EROW_Index, i) == iRace && oRowRides.iGet(EROW_Index, i) != 0)
                oTeamRace.iSet(EROW_Key, oRowTeam.iGet(EROW_Index, i), iRace);
        // Called after the last write, so that the whole set of marks goes out together.
        GM2_fnSynchronize(poDatabase);
    }
    m_fn_vLogEnd();
}

void GM2_CGameProcess_PrepareTeamsForStage::m_fn_vOnEndStage(int)
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = fnGetDatabase();
    // With no favourites row there is nothing to clear, and fnWriteFavourites would report the
    // empty table and add a row just to hold zeros.
    if (poDatabase != nullptr && DBS_CAccessor(poDatabase, DYN_stage_favorite_IDstage_favorite).GetNumRows() > 0)
    {
        // One call with an empty key list zeroes riders and teams alike. It starts at the first
        // rider column and runs on for both counts, so the team columns must come straight after
        // the rider columns.
        fnWriteFavourites(poDatabase, DYN_stage_favorite_fkIDcyclist_favorite_1, s_iNumFavouriteRiders + s_iNumFavouriteTeams,
                          {});
        GM2_fnSynchronize(poDatabase);
    }
    m_fn_vLogEnd();
}

int GM2_CGameProcess_PrepareTeamsForStage::m_fn_vSetFavorisForStage(int _iStage)
{
    DBS_CDatabaseData* poDatabase = fnGetDatabase();
    if (poDatabase == nullptr)
        return 0;
    const int iRace = DBS_CAccessor(poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
    // Only a team time trial ranks teams. An individual time trial goes with the other stages to
    // the rider ranking.
    if (DBS_CAccessor(poDatabase, STA_stage_fkIDstage_type).iGet(EROW_Key, _iStage) == g_iTeamTimeTrial)
        m_fn_vSetTeamTimeTrialFavourites(iRace);
    else
        m_fn_vSetRiderFavourites(_iStage, iRace);
    GM2_fnSynchronize(poDatabase);
    // The answer is 0 on every path; the outcome is in the favourites row.
    return 0;
}

// Scores each team by the mean of its riders in the race, 0.8 for time trial and 0.2 for
// resistance, less a penalty for a small team. It finds its teams through the race
// m_fn_vOnPrepareStage wrote on them.
void GM2_CGameProcess_PrepareTeamsForStage::m_fn_vSetTeamTimeTrialFavourites(int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iMaxSubscribedTeams = RegFire1(GetMaxTeamsInRace(), _iRace);
    DBS_CAccessor oTeamKey(poDatabase, DYN_team_IDteam);
    DBS_CAccessor oTeamRace(poDatabase, DYN_team_fkIDrace);
    std::vector<SFavouriteTeam> aoTeams;
    for (int i = 0; i < oTeamKey.GetNumRows(); ++i)
        if (oTeamRace.iGet(EROW_Index, i) == _iRace)
            aoTeams.push_back({0.0f, oTeamKey.iGet(EROW_Index, i)});
    const int iNumTeams = static_cast<int>(aoTeams.size());
    VZ_ASSERT(iNumTeams <= iMaxSubscribedTeams, "More than 20 teams ???");
    VZ_ASSERT(iNumTeams > 0, "No team participating to this race");

    DBS_CAccessor oCyclistKey(poDatabase, DYN_cyclist_IDcyclist);
    DBS_CAccessor oCyclistRace(poDatabase, DYN_cyclist_fkIDrace);
    DBS_CAccessor oCyclistTeam(poDatabase, DYN_cyclist_fkIDteam);
    const int iNumCyclists = oCyclistKey.GetNumRows();
    for (SFavouriteTeam& roTeam : aoTeams)
    {
        int iNumRiders = 0;
        float fTimeTrial = 0.0f;
        float fResistance = 0.0f;
        for (int i = 0; i < iNumCyclists; ++i)
        {
            // A rider counts when his own current race is this one, so team members who are not in
            // the race affect neither the means nor the penalty.
            if (oCyclistRace.iGet(EROW_Index, i) != _iRace || oCyclistTeam.iGet(EROW_Index, i) != roTeam.m_iTeam)
                continue;
            const int iCyclist = oCyclistKey.iGet(EROW_Index, i);
            fTimeTrial += RegFire2(GetCyclistCarac(), static_cast<int>(eCarac_TimeTrial), iCyclist);
            fResistance += RegFire2(GetCyclistCarac(), static_cast<int>(eCarac_Resistance), iCyclist);
            ++iNumRiders;
        }
        // A team without a rider in the race has no mean: it comes after every team that has one.
        if (iNumRiders == 0)
        {
            // The lowest finite float keeps the team in the list, so it can still fill a
            // favourites column when there are few others.
            roTeam.m_fScore = std::numeric_limits<float>::lowest();
            continue;
        }
        const float fNumRiders = static_cast<float>(iNumRiders);
        // Means rather than sums are used, so numbers weigh only through the penalty. With seven
        // riders averaging 75 in time trial and 70 in resistance, the score is 60 + 14 - 5 = 69.
        roTeam.m_fScore = 0.8f * (fTimeTrial / fNumRiders) + 0.2f * (fResistance / fNumRiders) -
                          fnTeamTimeTrialPenalty(iNumRiders);
    }
    // The sort is stable, so teams with equal scores stay in the order of the team table.
    std::stable_sort(aoTeams.begin(), aoTeams.end(), [](const SFavouriteTeam& _roA, const SFavouriteTeam& _roB) {
        return s_fn_iCompareFavouriteTeams(&_roA, &_roB) < 0;
    });
    std::vector<int> aiTeams;
    for (const SFavouriteTeam& roTeam : aoTeams)
        aiTeams.push_back(roTeam.m_iTeam);
    // Writes the team columns only; the rider columns keep what they hold.
    fnWriteFavourites(poDatabase, DYN_stage_favorite_fkIDteam_ttt_favorite_1, s_iNumFavouriteTeams, aiTeams);
}

// Collects the riders of the entered teams who have not withdrawn, scores each one and ranks them.
// It works from the rosters of the race entries, so it does not need the marks of
// m_fn_vOnPrepareStage.
void GM2_CGameProcess_PrepareTeamsForStage::m_fn_vSetRiderFavourites(int _iStage, int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    RegFire1(GetMaxTeamsInRace(), _iRace);
    DBS_CAccessor oRowKey(poDatabase, DYN_team_race_IDteam_race);
    DBS_CAccessor oRowRace(poDatabase, DYN_team_race_fkIDrace);
    DBS_CAccessor oRowRides(poDatabase, DYN_team_race_fkIDinvitation_state, STA_invitation_state_gene_b_dorace);
    DBS_CAccessor oWithdrawal(poDatabase, DYN_cyclist_race_b_withdrawal);
    std::vector<SFavouriteRider> aoRiders;
    // The break below leaves only the roster loop; this flag ends the loop over the entries as
    // well.
    bool bFull = false;
    const int iNumRows = oRowKey.GetNumRows();
    for (int i = 0; i < iNumRows && !bFull; ++i)
    {
        if (oRowRace.iGet(EROW_Index, i) != _iRace || oRowRides.iGet(EROW_Index, i) == 0)
            continue;
        const GM2_CRoster oRoster = RegFire1(GetRosterRow(), oRowKey.iGet(EROW_Index, i));
        // Caps the count so that the loop reads no more than DEF_ROSTER_MAX_CYCLIST places of the
        // roster.
        const int iNumInRoster = std::min(oRoster.m_fn_iGetNumCyclists(), DEF_ROSTER_MAX_CYCLIST);
        for (int j = 0; j < iNumInRoster; ++j)
        {
            const int iCyclist = oRoster.m_aiCyclists[j];
            if (oWithdrawal.iGet(EROW_Key, iCyclist) != 0)
                continue;
            const int iCyclistIndex = static_cast<int>(aoRiders.size());
            // Once the limit is reached no further rider is looked at, and those already collected
            // are still ranked.
            if (!VZ_CHECK(iCyclistIndex < s_iMaxScoredRiders, "oh my god: more than 200 cyclists in race"))
            {
                bFull = true;
                break;
            }
            SFavouriteRider oEntry;
            oEntry.m_iCyclist = iCyclist;
            // The values are stored under the characteristic's own enum value, which is how the
            // score table's weights look them up. A characteristic used in a weight must therefore
            // also be in g_aeEntryCaracs.
            for (GM2_ECarac eCarac : g_aeEntryCaracs)
                oEntry.m_afCarac[eCarac] = RegFire2(GetCyclistCarac(), static_cast<int>(eCarac), iCyclist);
            // Worked out once and kept with the rider, because the score contains a random draw.
            // Scoring inside the comparison would give a rider a different value each time and
            // leave the sort without a consistent order.
            oEntry.m_fScore = m_fn_fGetStageScore(_iStage, oEntry);
            aoRiders.push_back(oEntry);
        }
    }
    std::stable_sort(aoRiders.begin(), aoRiders.end(), [](const SFavouriteRider& _roA, const SFavouriteRider& _roB) {
        return s_fn_iCompareFavouriteRiders(&_roA, &_roB) < 0;
    });
    std::vector<int> aiRiders;
    for (const SFavouriteRider& roRider : aoRiders)
        aiRiders.push_back(roRider.m_iCyclist);
    // The whole ranking is handed over, and only the first s_iNumFavouriteRiders keys find a
    // column. The team columns stay as they are.
    fnWriteFavourites(poDatabase, DYN_stage_favorite_fkIDcyclist_favorite_1, s_iNumFavouriteRiders, aiRiders);
}

// Finds the row for the kind of stage, sums the weighted characteristics of the entry and
// multiplies the sum by a random factor drawn from the rider's form. Two calls for the same rider
// can therefore differ.
float GM2_CGameProcess_PrepareTeamsForStage::m_fn_fGetStageScore(int _iStage, const SFavouriteRider& _roEntry)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iType = DBS_CAccessor(poDatabase, STA_stage_fkIDstage_type).iGet(EROW_Key, _iStage);
    const int iNumber = DBS_CAccessor(poDatabase, STA_stage_gene_i_stage_number).iGet(EROW_Key, _iStage);
    const int iRelief = DBS_CAccessor(poDatabase, STA_stage_fkIDrelief).iGet(EROW_Key, _iStage);
    const float fGap = DBS_CAccessor(poDatabase, STA_stage_gene_f_time_gap).fGet(EROW_Key, _iStage);
    // A time trial does not look at the cobbles. The stage object keeps the last file loaded,
    // so every rider of a stage reads it once.
    const bool bCobbles = iType != g_iIndividualTimeTrial && fnStageHasCobbles(poDatabase, _iStage);

    // Stays 0 when no row fits, and the factor can't change that. All riders then tie, and the
    // stable sort leaves them in the order they were collected.
    float fScore = 0.0f;
    if (const SScoreRow* poRow = fnFindScoreRow(iType, iNumber, bCobbles, iRelief, fGap))
    {
        // On the row with sprint 0.75, endurance 0.15 and plain 0.1, a rider with 80, 70 and 60
        // gets 60 + 10.5 + 6 = 76.5.
        for (const SWeight& roWeight : poRow->m_aoWeights)
            fScore += roWeight.m_fWeight * _roEntry.m_afCarac[roWeight.m_eCarac];
    }
    else if (iRelief == STA_relief_MOUNTAIN && bCobbles)
        VZ_REPORT("0", "can't have cobble in mountain");
    else
        VZ_REPORT("0", "Unknown relief");

    const float fFactor = fnFormFactor(_roEntry.m_afCarac[eCarac_Forme]);
    // A form of 50 gives a factor from 0.98 to 1.00, so a base of 76.5 ends between 74.97 and
    // 76.5. The spread is wider than the 0.01 between neighbouring form steps, so of two equal
    // riders the one in slightly lower form can still come out ahead.
    return fScore * fn_poGetRandom()->m_fn_fGetFloatRange(fFactor, fFactor + g_fFormSpread);
}

// Takes untyped pointers in the manner of a qsort comparison. Both must point to SFavouriteRider
// entries whose score is already set.
int GM2_CGameProcess_PrepareTeamsForStage::s_fn_iCompareFavouriteRiders(const void* _pA, const void* _pB)
{
    return fnCompareScores(static_cast<const SFavouriteRider*>(_pA)->m_fScore,
                           static_cast<const SFavouriteRider*>(_pB)->m_fScore);
}

int GM2_CGameProcess_PrepareTeamsForStage::s_fn_iCompareFavouriteTeams(const void* _pA, const void* _pB)
{
    return fnCompareScores(static_cast<const SFavouriteTeam*>(_pA)->m_fScore,
                           static_cast<const SFavouriteTeam*>(_pB)->m_fScore);
}

// Works in ladder games only. It first goes through the teams, switching off those with fewer than
// s_iMinLadderRiders ladder riders and releasing these riders, then takes the switched-off teams
// out of the races' team lists. The answer is 0 in all cases.
int GM2_CGameProcess_PrepareTeamsForStage::m_fn_vSelectLadderTeams()
{
    if (RegFire0(IsLadderSignal()) == 0)
        return 0;
    DBS_CDatabaseData* poDatabase = fnGetDatabase();
    if (poDatabase == nullptr)
        return 0;
    DBS_CAccessor oTeamKey(poDatabase, DYN_team_IDteam);
    DBS_CAccessor oTeamKeep(poDatabase, DYN_team_gene_i_active);
    DBS_CAccessor oCyclistTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oCyclistLadder(poDatabase, DYN_cyclist_fkIDladder_cyclist);
    const int iNumTeams = oTeamKey.GetNumRows();
    const int iNumCyclists = oCyclistTeam.GetNumRows();
    std::vector<int> aiRemovedTeams;
    std::vector<int> aiLadderRiders;
    for (int i = 0; i < iNumTeams; ++i)
    {
        const int iTeam = oTeamKey.iGet(EROW_Index, i);
        aiLadderRiders.clear();
        // Collects row indexes and not rider keys, as the release further down writes by index.
        // Riders without a ladder entry are not counted, so a full team may still fall short.
        for (int j = 0; j < iNumCyclists; ++j)
            if (oCyclistTeam.iGet(EROW_Index, j) == iTeam && oCyclistLadder.iGet(EROW_Index, j) != 0)
                aiLadderRiders.push_back(j);
        // These two are never switched off or taken off the race lists, however few ladder riders
        // they have.
        const bool bPseudoTeam = iTeam == DYN_team_LOOSER_TEAM || iTeam == DYN_team_YOUNG_FREE_RIDERS;
        if (!bPseudoTeam && static_cast<int>(aiLadderRiders.size()) >= s_iMinLadderRiders)
            continue;
        // The pseudo teams stay, but hand their ladder riders back as well.
        if (!bPseudoTeam)
        {
            // The team is only marked as inactive and its row stays, so the indexes and the row
            // count taken before the loop remain valid.
            oTeamKeep.iSet(EROW_Index, i, 0);
            aiRemovedTeams.push_back(iTeam);
        }
        // Only the ladder riders lose their team; the others of a switched-off team keep theirs.
        for (int iRow : aiLadderRiders)
            oCyclistTeam.iSet(EROW_Index, iRow, 0);
    }

    DBS_CAccessor oRaceTeams(poDatabase, STA_race_gene_li_teams);
    const int iNumRaces = oRaceTeams.GetNumRows();
    for (int i = 0; i < iNumRaces; ++i)
    {
        const int iSize = oRaceTeams.GetListSize(EROW_Index, i);
        std::vector<int> aiKept;
        for (int j = 0; j < iSize; ++j)
        {
            const int iTeam = oRaceTeams.iListGet(EROW_Index, i, j);
            if (std::find(aiRemovedTeams.begin(), aiRemovedTeams.end(), iTeam) == aiRemovedTeams.end())
                aiKept.push_back(iTeam);
        }
        // A list that lost no team is left unwritten.
        if (static_cast<int>(aiKept.size()) == iSize)
            continue;
        // The kept teams move up in their old order and the list shrinks to fit: 4, 9, 7 without
        // team 9 becomes 4, 7 with size 2.
        oRaceTeams.SetListSize(EROW_Index, i, static_cast<int>(aiKept.size()));
        for (std::size_t j = 0; j < aiKept.size(); ++j)
            oRaceTeams.iListSet(EROW_Index, i, static_cast<int>(j), aiKept[j]);
    }
    // Comes after both passes, when the teams, the riders and the race lists agree with each other
    // again.
    GM2_fnSynchronize(poDatabase);
    return 0;
}
