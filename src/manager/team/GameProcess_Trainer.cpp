// The "Trainer" process: the riders' trainers, given out again every year.
#include "manager/team/GameProcess_Trainer.h"

#include "core/basic/Assert.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ServiceSupport.h"
#include "manager/team/GameProcess_Staff.h"

#include <algorithm>
#include <vector>

namespace {

// Riders up to this age are served first, and only they may get a trainer of new professionals.
constexpr int g_iYoungAge = 25;
// A rider is a new professional in his first two seasons.
constexpr int g_iNewProSeasons = 2;
// Kept out of the table below because it looks at the rider's seasons and not at his type.
constexpr int g_iNewProSpeciality = 5;

// The rider types each speciality 1 to 4 suits.
struct SSpecialityTypes
{
    int m_iSpeciality;
    int m_aiTypes[2];
};
// The two places are compared separately, so a speciality that suits one type holds it twice, as
// speciality 3 does with type 4.
const SSpecialityTypes g_aoSpecialityTypes[] = {
    {1, {3, 7}},
    {2, {1, 2}},
    {3, {4, 4}},
    {4, {5, 6}},
};

// The staff values the sharing needs, copied once for a team. Fame and speciality do not change
// while riders are given out; the number of riders does, so it is left out and read from the
// database each time.
struct STeamTrainer
{
    int m_iKey;
    int m_iFame;
    int m_iSpeciality;
};

} // namespace

GM2_CGameProcess_Trainer::GM2_CGameProcess_Trainer()
{
    m_fn_vSetName("Trainer");
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
}

// Speciality 5 is decided by _bNewPro alone. The others look for the rider's type in the table:
// speciality 2 suits types 1 and 2, so type 3 gives false. A speciality outside 1 to 5 suits
// nobody, yet its trainer can still get riders in the second pass of m_fn_vAssignTrainers.
bool GM2_CGameProcess_Trainer::s_fn_bSpecialityMatches(int _iSpeciality, int _iRiderType, bool _bNewPro)
{
    if (_iSpeciality == g_iNewProSpeciality)
        return _bNewPro;
    for (const SSpecialityTypes& roEntry : g_aoSpecialityTypes)
        if (roEntry.m_iSpeciality == _iSpeciality)
            return roEntry.m_aiTypes[0] == _iRiderType || roEntry.m_aiTypes[1] == _iRiderType;
    return false;
}

// Differs from the year turn in how the counts are cleared: they are written to 0 here, whatever
// value they held, where m_fn_vAssignTrainers would take riders off one at a time.
void GM2_CGameProcess_Trainer::m_fn_vOnInit()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to give the trainers in"))
        return;
    // A new career starts from nothing: every trainer's count goes back to 0.
    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oTrainer(poDatabase, DYN_cyclist_fkIDstaff_trainer);
    DBS_CAccessor oAssigned(poDatabase, DYN_staff_gene_i_riders_assigned);
    for (int i = 0; i < oTeam.GetNumRows(); ++i)
    {
        if (oTeam.iGet(EROW_Index, i) <= 0)
            continue;
        // The old key has to be read before the field is overwritten, as it tells whose count to
        // reset. Several riders of one trainer just write the same 0 again.
        const int iPrevious = oTrainer.iGet(EROW_Index, i);
        oTrainer.iSet(EROW_Index, i, DYN_staff_NO_TRAINER);
        if (iPrevious != 0)
            oAssigned.iSet(EROW_Key, iPrevious, 0);
    }
    m_fn_vAssignTrainers();
}

void GM2_CGameProcess_Trainer::m_fn_vOnYearTurn(const SystemTime&)
{
    if (!VZ_CHECK(GM2_fnGetDatabase() != nullptr, "no game database to give the trainers in"))
        return;
    m_fn_vAssignTrainers();
}

// Works in two stages: it releases the riders of all teams, then goes team by team with trainers
// sorted by fame and riders by class. The counts are kept in the database as riders are given, so
// the order of the loops decides who finds a free place.
void GM2_CGameProcess_Trainer::m_fn_vAssignTrainers()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oRiderKeys(poDatabase, DYN_cyclist_IDcyclist);
    DBS_CAccessor oRiderTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oTrainer(poDatabase, DYN_cyclist_fkIDstaff_trainer);
    DBS_CAccessor oManual(poDatabase, DYN_cyclist_fitness_b_forme_training_manual);
    DBS_CAccessor oClass(poDatabase, DYN_cyclist_gene_i_potential);
    DBS_CAccessor oAge(poDatabase, DYN_cyclist_gene_i_age);
    DBS_CAccessor oFirstYear(poDatabase, DYN_cyclist_gene_i_year);
    DBS_CAccessor oType(poDatabase, DYN_cyclist_fkIDtype_cyclist);
    DBS_CAccessor oStaffKeys(poDatabase, DYN_staff_IDstaff);
    DBS_CAccessor oStaffTeam(poDatabase, DYN_staff_fkIDteam);
    DBS_CAccessor oRole(poDatabase, DYN_staff_fkIDstaff_role);
    DBS_CAccessor oFame(poDatabase, DYN_staff_gene_i_fame);
    DBS_CAccessor oSpeciality(poDatabase, DYN_staff_gene_i_speciality);
    DBS_CAccessor oCapacity(poDatabase, DYN_staff_gene_i_capacity);
    DBS_CAccessor oAssigned(poDatabase, DYN_staff_gene_i_riders_assigned);
    const int iCurrentYear = RegFire0(fn_poEvent_GetCurrentYear());

    // Releasing is finished for all teams before any trainer is given. A rider may still hold a
    // trainer of a former team, whose count must go down before that team's turn, or the trainer
    // would look fuller than he is.
    for (int i = 0; i < oRiderKeys.GetNumRows(); ++i)
    {
        if (oRiderTeam.iGet(EROW_Index, i) <= 0)
            continue;
        const int iPrevious = oTrainer.iGet(EROW_Index, i);
        oTrainer.iSet(EROW_Index, i, DYN_staff_NO_TRAINER);
        if (iPrevious != 0)
            oAssigned.iAdd(EROW_Key, iPrevious, -1);
    }

    // Reads the count afresh at each call, so an assignment made a moment before is already seen.
    auto fnIsFull = [&](int _iTrainer) {
        return oAssigned.iGet(EROW_Key, _iTrainer) >= oCapacity.iGet(EROW_Key, _iTrainer);
    };
    // The rider's reference and the trainer's count must change together: the release at the next
    // year turn takes one off for each reference it finds.
    auto fnAssign = [&](int _iRider, int _iTrainer) {
        oTrainer.iSet(EROW_Key, _iRider, _iTrainer);
        oAssigned.iAdd(EROW_Key, _iTrainer, 1);
    };

    DBS_CAccessor oTeamKeys(poDatabase, DYN_team_IDteam);
    for (int iTeamRow = 0; iTeamRow < oTeamKeys.GetNumRows(); ++iTeamRow)
    {
        const int iTeam = oTeamKeys.iGet(EROW_Index, iTeamRow);
        // Riders of these two teams were released above and stay without a trainer.
        if (iTeam == DYN_team_LOOSER_TEAM || iTeam == DYN_team_YOUNG_FREE_RIDERS)
            continue;
        std::vector<STeamTrainer> aoTrainers;
        for (int i = 0; i < oStaffKeys.GetNumRows(); ++i)
            if (oStaffTeam.iGet(EROW_Index, i) == iTeam && oRole.iGet(EROW_Index, i) == GM2_STAFF_ROLE_TRAINER)
                aoTrainers.push_back(
                    {oStaffKeys.iGet(EROW_Index, i), oFame.iGet(EROW_Index, i), oSpeciality.iGet(EROW_Index, i)});
        // The scan by fame below needs equal fames side by side and the best first. Trainers of
        // equal fame keep their order in the staff table.
        std::stable_sort(aoTrainers.begin(), aoTrainers.end(),
                         [](const STeamTrainer& _roA, const STeamTrainer& _roB) { return _roA.m_iFame > _roB.m_iFame; });
        // Besides saving work, this keeps the random choice below from drawing in an empty list.
        if (aoTrainers.empty())
            continue;
        // Riders in manual training keep none.
        std::vector<int> aiRiders;
        for (int i = 0; i < oRiderKeys.GetNumRows(); ++i)
            if (oRiderTeam.iGet(EROW_Index, i) == iTeam && oManual.iGet(EROW_Index, i) == 0)
                aiRiders.push_back(oRiderKeys.iGet(EROW_Index, i));
        // The riders of the highest class choose first, while there are still free places.
        std::stable_sort(aiRiders.begin(), aiRiders.end(), [&](int _iA, int _iB) {
            return oClass.iGet(EROW_Key, _iA) > oClass.iGet(EROW_Key, _iB);
        });

        // Starts empty for each team and holds the riders given a trainer so far, so that the
        // second pass leaves them alone.
        std::vector<int> aiServed;
        auto fnIsServed = [&](int _iRider) {
            return std::find(aiServed.begin(), aiServed.end(), _iRider) != aiServed.end();
        };
        // Young riders, then the older ones: first a trainer of the rider's kind among the free
        // trainers of the best free fame, then any free trainer, and when all are full one at
        // random all the same.
        for (const bool bYoung : {true, false})
        {
            for (const int iRider : aiRiders)
            {
                // The bound is included: a rider of 25 is young, one of 26 is not.
                if ((oAge.iGet(EROW_Key, iRider) <= g_iYoungAge) != bYoung)
                    continue;
                // In the year 2010 a rider who began in 2009 counts as new (1 is below 2), one who
                // began in 2008 does not. An older rider never does, even in his first season.
                const bool bNewPro = bYoung && iCurrentYear - oFirstYear.iGet(EROW_Key, iRider) < g_iNewProSeasons;
                const int iType = oType.iGet(EROW_Key, iRider);
                // -1 until the first free trainer is met, whose fame then becomes the one to keep
                // to. With fames 5 (full), 4, 4 and 3, the two trainers of 4 are tried and the
                // scan stops at 3, even if that last one would suit the rider; he then waits for
                // the second pass.
                int iFame = -1;
                for (const STeamTrainer& roTrainer : aoTrainers)
                {
                    if (fnIsFull(roTrainer.m_iKey))
                        continue;
                    if (iFame < 0)
                        iFame = roTrainer.m_iFame;
                    else if (roTrainer.m_iFame != iFame)
                        break;
                    if (s_fn_bSpecialityMatches(roTrainer.m_iSpeciality, iType, bNewPro))
                    {
                        fnAssign(iRider, roTrainer.m_iKey);
                        aiServed.push_back(iRider);
                        break;
                    }
                }
            }
            // Runs after the whole first pass of the same age group, so riders with a matching
            // trainer have the first claim on places. The older group starts once this pass has
            // served the young one.
            for (const int iRider : aiRiders)
            {
                if ((oAge.iGet(EROW_Key, iRider) <= g_iYoungAge) != bYoung || fnIsServed(iRider))
                    continue;
                // The list is in order of fame, so the first free trainer is also the most famous
                // free one.
                auto itFree = std::find_if(aoTrainers.begin(), aoTrainers.end(),
                                           [&](const STeamTrainer& _roTrainer) { return !fnIsFull(_roTrainer.m_iKey); });
                const std::size_t uiTrainer =
                    itFree != aoTrainers.end()
                        ? static_cast<std::size_t>(itFree - aoTrainers.begin())
                        : static_cast<std::size_t>(
                              fn_poGetRandom()->m_fn_iGetIntRange(0, static_cast<int>(aoTrainers.size()) - 1));
                // After a random choice the count goes above the capacity. The trainer still
                // counts as full, because the test is "at least" and not "equal".
                fnAssign(iRider, aoTrainers[uiTrainer].m_iKey);
                aiServed.push_back(iRider);
            }
        }
    }
    GM2_fnSynchronize(poDatabase);
}
