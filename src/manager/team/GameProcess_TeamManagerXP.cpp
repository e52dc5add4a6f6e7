// The "Team Manager XP" process: the points the player's manager earns and loses.
#include "manager/team/GameProcess_TeamManagerXP.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/Random.h"
#include "database/AccessTypeCheck.h"
#include "rules/ServiceSupport.h"
#include "manager/team/TeamManagerRows.h"

using namespace GM2_TeamManager;

namespace {

// A rider of this age or more is no young rider.
constexpr int g_iYoungAgeLimit = 26;
// Media experience is earned at most once in this many seconds (seven days).
constexpr int g_iMediaInterval = 7 * 86400;
constexpr int g_iPointsForNewTeam = 50;

// Adds points to the player's manager; a game without manager is reported.
void fnAddExperience(DBS_CDatabaseData* _poDatabase, int _iPoints)
{
    // The gains in this file all end here. No limit is applied, so negative points are taken off
    // the total. The row count is tested first because the manager is addressed by row index.
    DBS_CAccessor oExperience(_poDatabase, DYN_manager_gene_i_experience);
    if (VZ_CHECK(oExperience.GetNumRows() > 0, "no manager to give experience to"))
        oExperience.iAdd(EROW_Index, g_iPlayerRow, _iPoints);
}

// The game database, and whether the rider names a row (reported when not).
DBS_CDatabaseData* fnGetDatabaseForCyclist(int _iCyclist)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the manager's experience"))
        return nullptr;
    // Callers test only for null; a rider that passes here can then be read by key.
    if (!VZ_CHECK(DBS_CAccessor(poDatabase, DYN_cyclist_IDcyclist).IsKey(_iCyclist),
                  Basic_fnFormat("manager experience: cyclist %d names no row", _iCyclist)))
        return nullptr;
    return poDatabase;
}

// A team's standing made comparable across the divisions: the first division's places come
// first (its last ones pushed past the second division's two best), then the second's.
int fnComparablePosition(DBS_CDatabaseData* _poDatabase, int _iTeam)
{
    // The rank is counted within the team's own division, so the leaders of both divisions hold 1
    // and the raw numbers cannot be compared.
    const int iStanding = DBS_CAccessor(_poDatabase, DYN_team_rank_i_UCI).iGet(EROW_Key, _iTeam);
    switch (DBS_CAccessor(_poDatabase, DYN_team_fkIDdivision).iGet(EROW_Key, _iTeam))
    {
    case g_iFirstDivision: return iStanding > 17 ? iStanding + 2 : iStanding;
    // Rank 1 of the second division becomes 19, rank 2 becomes 20 and rank 3 becomes 23.
    case g_iSecondDivision: return iStanding <= 2 ? iStanding + 18 : iStanding + 20;
    default: return iStanding;
    }
}

} // namespace

// Each slot is bound to its method before it is connected, so a signal cannot reach a slot that
// has nothing to call. The slots are members, connected by address.
GM2_CGameProcess_TeamManagerXP::GM2_CGameProcess_TeamManagerXP()
{
    using C = GM2_CGameProcess_TeamManagerXP;
    m_fn_vSetName("Team Manager XP");
    m_oAddManagerXPSlot.m_fn_vBind(this, &C::m_fn_vAddManagerXP);
    Reg_fnConnect(AddManagerXP(), &m_oAddManagerXPSlot);
    m_oAddManagerXPForSignedCyclistSlot.m_fn_vBind(this, &C::m_fn_vAddManagerXPForSignedCyclist);
    Reg_fnConnect(AddManagerXPForSignedCyclist(), &m_oAddManagerXPForSignedCyclistSlot);
    m_oAddManagerXPForYoungCyclistSlot.m_fn_vBind(this, &C::m_fn_vAddManagerXPForYoungCyclist);
    Reg_fnConnect(AddManagerXPForYoungCyclist(), &m_oAddManagerXPForYoungCyclistSlot);
    m_oAddManagerXPForMediaSlot.m_fn_vBind(this, &C::m_fn_vAddManagerXPForMedia);
    Reg_fnConnect(AddManagerXPForMedia(), &m_oAddManagerXPForMediaSlot);
    m_oAddManagerXPForNewTeamSlot.m_fn_vBind(this, &C::m_fn_vAddManagerXPForNewTeam);
    Reg_fnConnect(AddManagerXPForNewTeam(), &m_oAddManagerXPForNewTeamSlot);
}

// The doubling comes before the cut to a whole number, so half points count: 1.5 gives 3. The rest
// is dropped toward 0: 2.3 gives 4, and 0.4 gives nothing.
void GM2_CGameProcess_TeamManagerXP::m_fn_vAddManagerXP(float _fPoints)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (VZ_CHECK(poDatabase != nullptr, "no game database for the manager's experience"))
        fnAddExperience(poDatabase, static_cast<int>(2.0f * _fPoints));
}

// Pays for a rider of 26 or more by his present value and for a younger one by his potential,
// which weighs far more: a value of 82 gives 8 points, a potential of 6 gives 60.
void GM2_CGameProcess_TeamManagerXP::m_fn_vAddManagerXPForSignedCyclist(int _iCyclist)
{
    DBS_CDatabaseData* poDatabase = fnGetDatabaseForCyclist(_iCyclist);
    if (poDatabase == nullptr)
        return;
    const int iAge = DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_age).iGet(EROW_Key, _iCyclist);
    if (iAge >= g_iYoungAgeLimit)
    {
        // The value is read whole, then divided: 75.9 gives 7.
        const DBS_CIntendedConversion oTruncated;
        fnAddExperience(poDatabase, DBS_CAccessor(poDatabase, DYN_cyclist_gene_f_total_carac).iGet(EROW_Key, _iCyclist) / 10);
        return;
    }
    fnAddExperience(poDatabase, 10 * DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_potential).iGet(EROW_Key, _iCyclist));
}

// Level 1 alone is worth nothing; level 3 gives 20 points, or 70 with _iBoosted set and a
// potential of 5. A level of 0 takes 10 points off. The rider has to be under 26, as there is no
// branch for an older one.
void GM2_CGameProcess_TeamManagerXP::m_fn_vAddManagerXPForYoungCyclist(int _iCyclist, int _iLevel, int _iBoosted)
{
    DBS_CDatabaseData* poDatabase = fnGetDatabaseForCyclist(_iCyclist);
    if (poDatabase == nullptr)
        return;
    VZ_ASSERT(DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_age).iGet(EROW_Key, _iCyclist) < g_iYoungAgeLimit,
              "Le cycliste n'est pas un jeune, il ne devrait pas ajouter des points d'xp au manager");
    int iPoints = 10 * _iLevel - 10;
    if (_iBoosted != 0)
        iPoints += 10 * DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_potential).iGet(EROW_Key, _iCyclist);
    fnAddExperience(poDatabase, iPoints);
}

void GM2_CGameProcess_TeamManagerXP::m_fn_vAddManagerXPForMedia()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the manager's experience"))
        return;
    DBS_CAccessor oLastGain(poDatabase, DYN_manager_gene_i_last_media_experience_date);
    const int iDate = RegFire0(fn_poEvent_GetCurrentDate());
    // Exactly seven days after the last gain is enough. A call that comes too early returns before
    // the date is stored, so it does not lengthen the wait.
    if (iDate < oLastGain.iGet(EROW_Index, g_iPlayerRow) + g_iMediaInterval)
        return;
    // Multiplied by 10 below, so one gain lies between 10 and 50 points.
    const int iDraw = fn_poGetRandom()->m_fn_iGetIntRange(1, 5);
    oLastGain.iSet(EROW_Index, g_iPlayerRow, iDate);
    fnAddExperience(poDatabase, 10 * iDraw);
}

void GM2_CGameProcess_TeamManagerXP::m_fn_vAddManagerXPForNewTeam(int _iOldTeam, int _iNewTeam)
{
    // 0 stands for no team. Taking a first team or leaving for none changes nothing, and returning
    // here keeps the key check below from reporting it.
    if (_iOldTeam == 0 || _iNewTeam == 0)
        return;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the manager's experience"))
        return;
    DBS_CAccessor oTeams(poDatabase, DYN_team_IDteam);
    if (!VZ_CHECK(oTeams.IsKey(_iOldTeam) && oTeams.IsKey(_iNewTeam),
                  Basic_fnFormat("manager experience: team %d or %d names no row", _iOldTeam, _iNewTeam)))
        return;
    // Both teams are read by key, so the check above has to come first.
    const int iOld = fnComparablePosition(poDatabase, _iOldTeam);
    const int iNew = fnComparablePosition(poDatabase, _iNewTeam);
    fnAddExperience(poDatabase, iNew < iOld ? 10 * (iNew - iOld) : g_iPointsForNewTeam);
}
