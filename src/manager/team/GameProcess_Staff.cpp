// The "Staff" process: the staff market built at the start of a career and the contracts that
// end day by day.
#include "manager/team/GameProcess_Staff.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ServiceSupport.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

// One line of the amount table: from the rating _fFrom (excluded, but for the first line of a
// role) up to _fTo included, amount = base + span × (rating − from) / width.
struct SAmountRule
{
    int m_iRole;
    // The lookup tests only this bound, which is included: a carer rated exactly 32 takes the
    // first row, one rated 32.5 the second. m_fFrom only feeds the interpolation.
    float m_fTo;
    float m_fFrom;
    float m_fWidth;
    float m_fInitialBase;
    float m_fInitialSpan;
    float m_fWageBase;
    float m_fWageSpan;
};

// Marks the last row of a role, which takes the ratings left over. The share of the span can then
// exceed 1, so the amounts go on rising past base + span.
constexpr float g_fNoLimit = 1.0e9f;
// The first row of a role whose upper bound fits wins, so the rows of one role must stay in
// ascending order of m_fTo.
const SAmountRule g_aoAmountRules[] = {
    {GM2_STAFF_ROLE_CARER, 32.0f, 0.0f, 32.0f, 3000.0f, 2000.0f, 1500.0f, 1000.0f},
    {GM2_STAFF_ROLE_CARER, g_fNoLimit, 32.0f, 32.0f, 5000.0f, 5000.0f, 2500.0f, 2500.0f},
    {GM2_STAFF_ROLE_TRAINER, 32.0f, 0.0f, 32.0f, 4000.0f, 4000.0f, 2000.0f, 2000.0f},
    {GM2_STAFF_ROLE_TRAINER, 64.0f, 32.0f, 32.0f, 8000.0f, 12000.0f, 4000.0f, 6000.0f},
    {GM2_STAFF_ROLE_TRAINER, 96.0f, 64.0f, 32.0f, 20000.0f, 30000.0f, 10000.0f, 15000.0f},
    {GM2_STAFF_ROLE_TRAINER, g_fNoLimit, 96.0f, 4.0f, 50000.0f, 50000.0f, 25000.0f, 25000.0f},
    {GM2_STAFF_ROLE_SUPERVISOR, 32.0f, 0.0f, 32.0f, 4000.0f, 4000.0f, 2000.0f, 2000.0f},
    {GM2_STAFF_ROLE_SUPERVISOR, g_fNoLimit, 32.0f, 32.0f, 8000.0f, 12000.0f, 4000.0f, 6000.0f},
};

// The drawn ratings, by a draw in 0..999: three in ten below 32, three in ten from 32 to 64, a
// quarter from 64 to 96, the rest above; drawn in thousandths.
struct SRatingBand
{
    // The last draw that belongs to the band, included.
    int m_iLastDraw;
    int m_iFrom;
    int m_iWidth;
};
// The bands must stay in ascending order and the last must end at 999: the search in
// s_fn_fDrawRating has no bounds check and relies on it to stop.
const SRatingBand g_aoRatingBands[] = {{299, 0, 32}, {599, 32, 32}, {849, 64, 32}, {999, 96, 4}};
constexpr int g_iRatingScale = 1000;

// Amounts are whole multiples of this.
constexpr float g_fAmountStep = 250.0f;
// These two limits are only asserted on the computed amounts; nothing is clamped to them.
constexpr float g_fMinAmount = 10.0f;
constexpr float g_fMaxAmount = 10000000.0f;

// The pool keeps this share (per cent of the pool draw) of each hired role.
constexpr int g_iPoolShare = 40;
// With the share of 40 per cent, a draw of 100 to 150 keeps 40 to 60 free members of each hired
// role.
constexpr int g_iPoolDrawMin = 100;
constexpr int g_iPoolDrawMax = 150;

// The pseudo row besides the one of riders without trainer.
constexpr int g_iPseudoStaff = 2117;
// Team key 0 means out of the game. It differs from DYN_team_LOOSER_TEAM, which holds the free
// members on the market.
constexpr int g_iOutOfGame = 0;
// The top fame, reached from a rating of 96: 96 / 32 + 1 = 4.
constexpr int g_iFameOfSpecialist = 4;
constexpr int g_iNumSpecialities = 5;

// Hiring and the cut of the pool both need this test, because m_fn_vOnInit first puts every staff
// row in the pool, the pseudo rows included.
bool fnIsPseudoStaff(int _iStaff)
{
    return _iStaff == DYN_staff_NO_TRAINER || _iStaff == g_iPseudoStaff;
}

// The keys of the rows, in a random order of the game's generator.
std::vector<int> fnShuffledKeys(DBS_CAccessor& _roKeys)
{
    // The keys are copied out first, so callers can change the rows while they walk the result.
    std::vector<int> aiKeys;
    for (int i = 0; i < _roKeys.GetNumRows(); ++i)
        aiKeys.push_back(_roKeys.iGet(EROW_Index, i));
    CRandomUnique* poRandom = fn_poGetRandom();
    // Shuffles from the end: each place swaps with a place drawn from 0 up to itself, so a key may
    // also stay where it is. An empty or one-row table skips the loop.
    for (int i = static_cast<int>(aiKeys.size()) - 1; i > 0; --i)
        std::swap(aiKeys[static_cast<std::size_t>(i)],
                  aiKeys[static_cast<std::size_t>(poRandom->m_fn_iGetIntRange(0, i))]);
    return aiKeys;
}

// 31 December of the year after the current one, at midnight.
int fnNextYearEnd()
{
    // Built up from 1 January 1970: 30 days give 31 January, 11 months give 31 December 1970, and
    // the years do the rest. In 2010, 2010 - 1969 = 41 years lead to 31 December 2011.
    SystemTime oEnd;
    oEnd.m_fn_vSetTimeUTC(0);
    oEnd.m_fn_vAddDays(30);
    oEnd.m_fn_vAddMonths(11);
    oEnd.m_fn_vAddYears(RegFire0(fn_poEvent_GetCurrentYear()) - 1969);
    return oEnd.m_fn_iGetTime();
}

} // namespace

GM2_CGameProcess_Staff::GM2_CGameProcess_Staff()
{
    m_fn_vSetName("Staff");
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oWeekTurnSlot, m_fn_vOnWeekTurn);
    GM2_BIND_HANDLER(m_oMonthTurnSlot, m_fn_vOnMonthTurn);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
}

// Looks up the row for the role and rating, interpolates both amounts and rounds them down to the
// step. A trainer rated 48 is halfway through the 32 to 64 row: 8000 + 12000 × 0.5 = 14000 at
// first and a wage of 4000 + 6000 × 0.5 = 7000. For a role without rows it returns false and
// leaves both outputs untouched.
bool GM2_CGameProcess_Staff::s_fn_bGetStaffAmounts(int _iRole, float _fRating, float* _pfInitialAmount,
                                                   float* _pfWage)
{
    VZ_ASSERT(0.0f <= _fRating && _fRating <= 100.0f, "pas cool");
    for (const SAmountRule& roRule : g_aoAmountRules)
    {
        if (roRule.m_iRole != _iRole || _fRating > roRule.m_fTo)
            continue;
        // In an open-ended row this passes 1: a carer rated 100 gets 68 / 32 = 2.125, so 5000 +
        // 5000 × 2.125 = 15625, rounded down to 15500.
        const float fPart = (_fRating - roRule.m_fFrom) / roRule.m_fWidth;
        *_pfInitialAmount =
            std::floor((roRule.m_fInitialBase + roRule.m_fInitialSpan * fPart) / g_fAmountStep) * g_fAmountStep;
        *_pfWage = std::floor((roRule.m_fWageBase + roRule.m_fWageSpan * fPart) / g_fAmountStep) * g_fAmountStep;
        return true;
    }
    return false;
}

// Draws the band first, then a place inside it. A first draw of 700 passes 299 and 599 and stops
// at the band from 64; a second draw giving 12345 makes 64000 + 12345 = 76345 thousandths, a
// rating of 76.345. The upper end of a band is never reached, so the highest rating is 99.999.
float GM2_CGameProcess_Staff::s_fn_fDrawRating()
{
    const int iBand = Basic_fnRand() % 1000;
    const SRatingBand* poBand = &g_aoRatingBands[0];
    while (iBand > poBand->m_iLastDraw)
        ++poBand;
    // Each part of the rating is drawn separately, as the C-style generator gives 15 bits.
    const int iThousandths =
        poBand->m_iFrom * g_iRatingScale + Basic_fnRand() % (poBand->m_iWidth * g_iRatingScale);
    return static_cast<float>(iThousandths) / static_cast<float>(g_iRatingScale);
}

// The integer division gives one fame level per 32 points: 31.9 gives 1, 32 gives 2, 95.9 gives 3,
// and 96 to 100 give 4.
int GM2_CGameProcess_Staff::s_fn_iGetFame(float _fRating)
{
    return static_cast<int>(std::floor(_fRating)) / 32 + 1;
}

// Builds the market in an order that matters: ratings come first, because fame and wages derive
// from them; hiring needs the fame and a full pool; the cut comes after hiring, so that teams
// choose among all the free members and only the leftovers are thinned out.
void GM2_CGameProcess_Staff::m_fn_vOnInit()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to build the staff market in"))
        return;
    DBS_CAccessor oTeam(poDatabase, DYN_staff_fkIDteam);
    DBS_CAccessor oDrawn(poDatabase, DYN_staff_gene_i_drawn_rating);
    DBS_CAccessor oRating(poDatabase, DYN_staff_gene_f_rating);
    DBS_CAccessor oFame(poDatabase, DYN_staff_gene_i_fame);
    for (int i = 0; i < oTeam.GetNumRows(); ++i)
    {
        // Any team stored in the database is dropped, so each member starts on the market.
        oTeam.iSet(EROW_Index, i, DYN_team_LOOSER_TEAM);
        // Only rows flagged for it get a random rating; the others keep the one in the database.
        // Fame is recomputed for both kinds.
        if (oDrawn.iGet(EROW_Index, i) != 0)
            oRating.fSet(EROW_Index, i, s_fn_fDrawRating());
        const float fRating = oRating.fGet(EROW_Index, i);
        VZ_ASSERT(0.0f <= fRating && fRating <= 100.0f, "invalid rating");
        const int iIdFame = s_fn_iGetFame(fRating);
        VZ_ASSERT(1 <= iIdFame && iIdFame <= 4, "invalid fame");
        oFame.iSet(EROW_Index, i, iIdFame);
    }
    m_fn_vSetStaffWages();
    m_fn_vHireStaff(GM2_STAFF_ROLE_TRAINER, 2);
    m_fn_vHireStaff(GM2_STAFF_ROLE_CARER, 1);
    m_fn_vHireStaff(GM2_STAFF_ROLE_SUPERVISOR, 1);
    m_fn_vCutPool(fn_poGetRandom()->m_fn_iGetIntRange(g_iPoolDrawMin, g_iPoolDrawMax));
    DBS_CAccessor oRole(poDatabase, DYN_staff_fkIDstaff_role);
    // With role 0 and no team, these rows match none of the hired roles and are skipped by the
    // daily contract check.
    for (const int iPseudo : {static_cast<int>(DYN_staff_NO_TRAINER), g_iPseudoStaff})
    {
        oRole.iSet(EROW_Key, iPseudo, 0);
        oTeam.iSet(EROW_Key, iPseudo, g_iOutOfGame);
    }
    GM2_fnSynchronize(poDatabase);
}

void GM2_CGameProcess_Staff::m_fn_vSetStaffWages()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oRole(poDatabase, DYN_staff_fkIDstaff_role);
    DBS_CAccessor oRating(poDatabase, DYN_staff_gene_f_rating);
    DBS_CAccessor oInitialAmount(poDatabase, DYN_staff_finan_f_initial_amount);
    DBS_CAccessor oWage(poDatabase, DYN_staff_finan_f_wage);
    for (int i = 0; i < oRole.GetNumRows(); ++i)
    {
        float fInitialAmount = 0.0f;
        float fWage = 0.0f;
        // The market has no rule for the other roles (scouts among them): their amounts stay.
        if (!s_fn_bGetStaffAmounts(oRole.iGet(EROW_Index, i), oRating.fGet(EROW_Index, i), &fInitialAmount, &fWage))
            continue;
        VZ_ASSERT(g_fMinAmount <= fInitialAmount && fInitialAmount <= g_fMaxAmount, "invalid amount");
        VZ_ASSERT(g_fMinAmount <= fWage && fWage <= g_fMaxAmount, "invalid amount");
        oInitialAmount.fSet(EROW_Index, i, fInitialAmount);
        oWage.fSet(EROW_Index, i, fWage);
    }
}

// Gives each eligible team _iCount members of the role, one per round. Teams are shuffled anew in
// each round and all get their first pick before any gets a second, so a scarce role is spread
// out.
void GM2_CGameProcess_Staff::m_fn_vHireStaff(int _iRole, int _iCount)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oTeamKeys(poDatabase, DYN_team_IDteam);
    DBS_CAccessor oTeamState(poDatabase, DYN_team_fkIDteam_state);
    DBS_CAccessor oTeamCountry(poDatabase, DYN_team_fkIDcountry);
    DBS_CAccessor oStaffKeys(poDatabase, DYN_staff_IDstaff);
    DBS_CAccessor oStaffTeam(poDatabase, DYN_staff_fkIDteam);
    DBS_CAccessor oStaffRole(poDatabase, DYN_staff_fkIDstaff_role);
    DBS_CAccessor oStaffCountry(poDatabase, DYN_staff_fkIDcountry);
    DBS_CAccessor oStaffFame(poDatabase, DYN_staff_gene_i_fame);
    DBS_CAccessor oStaffSpeciality(poDatabase, DYN_staff_gene_i_speciality);
    DBS_CAccessor oContractEnd(poDatabase, DYN_staff_finan_i_period_date_end);
    // All hires of the call share this end date.
    const int iContractEnd = fnNextYearEnd();

    // The free members of the role (in the pool or out of the game), from the country or
    // from anywhere (country 0).
    auto fnCandidates = [&](int _iCountry) {
        // These are row indexes, not staff keys. The list is rebuilt for each pick, because a hire
        // changes the team column and takes that member out of the next list.
        std::vector<int> aiRows;
        for (int i = 0; i < oStaffKeys.GetNumRows(); ++i)
        {
            const int iTeam = oStaffTeam.iGet(EROW_Index, i);
            if (oStaffRole.iGet(EROW_Index, i) == _iRole && (iTeam == DYN_team_LOOSER_TEAM || iTeam == g_iOutOfGame) &&
                !fnIsPseudoStaff(oStaffKeys.iGet(EROW_Index, i)) &&
                (_iCountry == 0 || oStaffCountry.iGet(EROW_Index, i) == _iCountry))
                aiRows.push_back(i);
        }
        return aiRows;
    };

    for (int iRound = 0; iRound < _iCount; ++iRound)
        for (const int iTeam : fnShuffledKeys(oTeamKeys))
        {
            // Only teams in state 1 hire; the pool itself, the young free riders and national
            // teams are passed over.
            if (oTeamState.iGet(EROW_Key, iTeam) != 1 || iTeam == DYN_team_LOOSER_TEAM ||
                iTeam == DYN_team_YOUNG_FREE_RIDERS || RegFire1(fn_poEvent_IsNationalTeam(), iTeam) != 0)
                continue;
            const int iCountry = oTeamCountry.iGet(EROW_Key, iTeam);
            std::vector<int> aiRows = fnCandidates(iCountry);
            if (aiRows.empty())
            {
                // The team's own country comes first; when it has nobody free, the search widens
                // to all countries.
                VZ_WARNING(false, Basic_fnFormat("there are no trainers from the country %i", iCountry));
                aiRows = fnCandidates(0);
            }
            if (aiRows.empty())
            {
                VZ_REPORT("oStaffSubset.GetTableSubset(0)->GetNumRows()>0",
                          Basic_fnFormat("not enough staff (role %i) in DB!", _iRole));
                // The team goes without this member, and the loop still tries the remaining teams.
                continue;
            }
            const int iRow = aiRows[static_cast<std::size_t>(
                fn_poGetRandom()->m_fn_iGetIntRange(0, static_cast<int>(aiRows.size()) - 1))];
            const int iIdTrainer = oStaffKeys.iGet(EROW_Index, iRow);
            if (!VZ_CHECK(iIdTrainer != DYN_staff_NO_TRAINER, "L'entraineur NO_TRAINER ne peut etre affect\xe9 \xe0 une \xe9quipe!"))
                continue;
            oStaffTeam.iSet(EROW_Index, iRow, iTeam);
            oContractEnd.iSet(EROW_Index, iRow, iContractEnd);
            // Only trainers of the top fame get a speciality, drawn from 1 to 5; for the others
            // the column is not written.
            if (_iRole == GM2_STAFF_ROLE_TRAINER && oStaffFame.iGet(EROW_Index, iRow) == g_iFameOfSpecialist)
                oStaffSpeciality.iSet(EROW_Index, iRow, Basic_fnRand() % g_iNumSpecialities + 1);
        }
}

// Thins out the members left on the market after hiring. The keys come in random order and the
// first iKept of each hired role stay; the rest, and pool members of any other role, leave the
// game. Members with a team are not touched.
void GM2_CGameProcess_Staff::m_fn_vCutPool(int _iPoolDraw)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oKeys(poDatabase, DYN_staff_IDstaff);
    DBS_CAccessor oTeam(poDatabase, DYN_staff_fkIDteam);
    DBS_CAccessor oRole(poDatabase, DYN_staff_fkIDstaff_role);
    // Multiplied before the integer division, which rounds down: a draw of 149 gives 5960 / 100 =
    // 59.
    const int iKept = g_iPoolShare * _iPoolDraw / 100;
    std::pair<int, int> aoKeptByRole[] = {
        {GM2_STAFF_ROLE_TRAINER, 0}, {GM2_STAFF_ROLE_CARER, 0}, {GM2_STAFF_ROLE_SUPERVISOR, 0}};
    for (const int iStaff : fnShuffledKeys(oKeys))
    {
        // The pseudo rows leave the game afterwards whatever their role: they take no place.
        if (oTeam.iGet(EROW_Key, iStaff) != DYN_team_LOOSER_TEAM || fnIsPseudoStaff(iStaff))
            continue;
        bool bKeep = false;
        for (auto& [iRole, iCount] : aoKeptByRole)
            if (oRole.iGet(EROW_Key, iStaff) == iRole && iCount < iKept)
            {
                ++iCount;
                bKeep = true;
            }
        if (!bKeep)
            oTeam.iSet(EROW_Key, iStaff, g_iOutOfGame);
    }
}

void GM2_CGameProcess_Staff::m_fn_vOnDayTurn(const SystemTime& _roNewDate)
{
    m_fn_vEndStaffContracts(_roNewDate);
}

// Collects the contracts that are over, then treats them by owner: the player's members leave,
// those of other teams are prolonged without any draw or choice.
void GM2_CGameProcess_Staff::m_fn_vEndStaffContracts(const SystemTime& _roDate)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to end the staff contracts in"))
        return;
    DBS_CAccessor oKeys(poDatabase, DYN_staff_IDstaff);
    DBS_CAccessor oTeam(poDatabase, DYN_staff_fkIDteam);
    DBS_CAccessor oRole(poDatabase, DYN_staff_fkIDstaff_role);
    DBS_CAccessor oAssigned(poDatabase, DYN_staff_gene_i_riders_assigned);
    DBS_CAccessor oContractEnd(poDatabase, DYN_staff_finan_i_period_date_end);
    std::vector<int> aiEnded;
    for (int i = 0; i < oKeys.GetNumRows(); ++i)
    {
        const int iTeam = oTeam.iGet(EROW_Index, i);
        // The comparison is strict: a contract whose end equals the date still runs and is only
        // ended by a later day turn. Free and out-of-game members are skipped, whatever end date
        // they carry.
        if (oContractEnd.iGet(EROW_Index, i) < _roDate.m_fn_iGetTime() && iTeam != g_iOutOfGame &&
            iTeam != DYN_team_LOOSER_TEAM)
            aiEnded.push_back(oKeys.iGet(EROW_Index, i));
    }
    // On a day without ended contracts, the rider tables are not opened and nothing is
    // synchronized.
    if (aiEnded.empty())
        return;

    // The first user row names the player's team.
    const int iPlayerTeam = DBS_CAccessor(poDatabase, GAM_user_fkIDteam).iGet(EROW_Index, 0);
    DBS_CAccessor oCarer(poDatabase, DYN_cyclist_fkIDstaff_carer);
    DBS_CAccessor oTrainer(poDatabase, DYN_cyclist_fkIDstaff_trainer);
    for (const int iStaff : aiEnded)
    {
        if (oTeam.iGet(EROW_Key, iStaff) != iPlayerTeam)
        {
            // The renewal counts from the old end, not from today, so contract ends keep their
            // rhythm. If the new end were still in the past, the next day turn would add another
            // period.
            oContractEnd.iAdd(EROW_Key, iStaff, GM2_STAFF_RENEWAL_SECONDS);
            continue;
        }
        // The player's member goes back to the market, and his riders lose him.
        oContractEnd.iSet(EROW_Key, iStaff, 0);
        // Being back in the pool is what keeps him out of the next day's search, since his end
        // date of 0 lies before any game date.
        oTeam.iSet(EROW_Key, iStaff, DYN_team_LOOSER_TEAM);
        oAssigned.iSet(EROW_Key, iStaff, 0);
        const int iRole = oRole.iGet(EROW_Key, iStaff);
        if (iRole == GM2_STAFF_ROLE_CARER)
        {
            const int iRow = oCarer.iFind(EROW_Index, iStaff, 0);
            // A negative row means that no rider has this carer.
            if (iRow >= 0)
                oCarer.iSet(EROW_Index, iRow, 0);
        }
        else if (iRole == GM2_STAFF_ROLE_TRAINER)
            for (int i = 0; i < oTrainer.GetNumRows(); ++i)
                if (oTrainer.iGet(EROW_Index, i) == iStaff)
                    oTrainer.iSet(EROW_Index, i, DYN_staff_NO_TRAINER);
    }
    GM2_fnSynchronize(poDatabase);
}

// Bound in the constructor like the day turn, but the staff market does nothing weekly.
void GM2_CGameProcess_Staff::m_fn_vOnWeekTurn(const SystemTime&) {}

void GM2_CGameProcess_Staff::m_fn_vOnMonthTurn(const SystemTime&) {}
