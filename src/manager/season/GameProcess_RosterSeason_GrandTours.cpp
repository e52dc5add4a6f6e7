// The grand-tour rosters of the season roster, when a game starts: the riders whose
// specialisation targets a tour enter it directly; the others are drawn for the team's tours
// in three passes, in an order that depends on the team's country, with draws that favour
// the best riders, spare the young and keep most riders to at most two tours.
#include "manager/season/GameProcess_RosterSeason.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "manager/season/RosterSupport.h"

#include <algorithm>

namespace {

// The three grand tours: their race, the team flag that says the team rides it, the flag
// column of a specialisation that targets it, and the log's name.
struct SGrandTour
{
    int m_iRace;
    // A separate bit for each tour (1, 2, 4), so the flags of a team can be added up: 5 means the
    // Tour and the Vuelta.
    int m_iFlag;
    int m_iSpecialisationColumn;
    const char* m_szName;
};
// The order of the rows matters: the position of a tour here is also its index in the priority
// arrays and in the team's array of rosters.
const SGrandTour g_aoGrandTours[] = {
    {25, 1, STA_specialisation_gene_i_race_25, "- Tour"},
    {135, 2, STA_specialisation_gene_i_race_135, "- Giro"},
    {18, 4, STA_specialisation_gene_i_race_18, "- Vuelta"},
};
constexpr int g_iNumGrandTours = 3;

// The draw priority (1 first, 3 last) of the Tour, the Giro and the Vuelta by the team's
// country.
struct SCountryPriorities
{
    int m_iCountry;
    // Indexed by tour; the value is the pass in which that tour is drawn. For country 1, {2, 3, 1}
    // draws the Vuelta first, then the Tour, then the Giro.
    int m_aiPriority[g_iNumGrandTours];
};
// A row must hold 1, 2 and 3 once each. The fill compares them with its pass number, so a tour
// with another value would never be drawn or stored.
const SCountryPriorities g_aoCountryPriorities[] = {
    {1, {2, 3, 1}},
    {2, {2, 1, 3}},
    {5, {1, 3, 2}},
};
const int g_aiOtherCountryPriorities[g_iNumGrandTours] = {1, 2, 3};

// The chance of a rider already riding a tour to pass the pre-draw of priorities 2 and 3, by
// his age: under 23, 23 to 26, over 26.
struct SAgeChances
{
    float m_fYoung;
    float m_fMiddle;
    float m_fOld;
};
// These chances are multiplied by the general chance of the pass, as both draws must succeed. At
// 24, a rider with one tour passes a look for the second-priority tour with 0.4 x 0.7 = 0.28.
constexpr SAgeChances g_oSecondTourChances = {0.01f, 0.4f, 0.6f};
constexpr SAgeChances g_oThirdTourChances = {0.01f, 0.6f, 0.8f};

// Ages 23 and 26 both belong to the middle group.
float fnAgeChance(const SAgeChances& _roChances, int _iAge)
{
    if (_iAge < 23)
        return _roChances.m_fYoung;
    return _iAge <= 26 ? _roChances.m_fMiddle : _roChances.m_fOld;
}

bool fnDraw(float _fChance)
{
    return fn_poGetRandom()->m_fn_fGetFloat() < _fChance;
}

// A draw that keeps failing (a window of riders who cannot be taken) stops after this many
// looks rather than turning for ever.
constexpr int g_iMaxLooks = 1000000;

} // namespace

// Circles over the front of the candidate list, drawing for one rider at a time, until enough are
// taken. Since the list is sorted best first, a rider near the front is looked at earlier. Failing
// a look is not final: the cursor comes round to him again.
void GM2_CGameProcess_RosterSeason::m_fn_vDrawGrandTourRoster(GM2_CRoster& _roRoster, int _iPriority,
                                                             std::vector<GM2_CGrandTourCandidate>& _raoCandidates,
                                                             int _iPlaces)
{
    if (_iPriority < 1 || _iPriority > 3)
    {
        VZ_REPORT("falsex", "Mauvaise priorit\xe9 dans le roster du grand tour");
        return;
    }
    const int iNumCandidates = static_cast<int>(_raoCandidates.size());
    // With no candidates or no places left this is zero or less. The loop below then does not run,
    // so the remainder by the window size is never taken with an empty window.
    const int iNumToTake = std::min(_iPlaces, iNumCandidates);
    const float fChance = _iPriority == 3 ? 0.9f : 0.7f;
    // How far down the list the draw may reach. With 6 places and 20 candidates, priority 1 looks
    // at the first 9, priority 2 at the first 15 and priority 3 at all 20.
    const int iWindow = std::min(_iPriority == 1 ? iNumToTake + 3 : _iPriority == 2 ? iNumToTake + 9 : iNumCandidates,
                                 iNumCandidates);
    // Clears the marks of the previous tour's draw. The tour counts are kept, because the later
    // passes depend on them.
    for (GM2_CGrandTourCandidate& roCandidate : _raoCandidates)
        roCandidate.m_bTaken = 0;

    int iCursor = 0;
    int iLooks = 0;
    for (int iTaken = 0; iTaken < iNumToTake; ++iTaken)
    {
        bool bTaken = false;
        while (!bTaken)
        {
            // The looks are counted over the whole call, not per place. When the limit is passed,
            // both loops end and the riders taken so far still enter the roster.
            if (!VZ_CHECK(++iLooks <= g_iMaxLooks, "grand-tour draw: no candidate of the window can be taken"))
                break;
            GM2_CGrandTourCandidate& roCandidate = _raoCandidates[iCursor];
            if (!roCandidate.m_bTaken)
            {
                GM2_ROSTER_LOG("  . test sur %s", GM2_fnCyclistName(roCandidate.m_iCyclist));
                // Priority 1 needs only the general draw, as does priority 2 for a rider without a
                // tour. At priority 3 the age draw applies even to a rider without a tour, so one
                // aged 20 passes a look with 0.01 x 0.9 = 0.009, and a rider with two tours is
                // never drawn.
                if (_iPriority == 1 || (_iPriority == 2 && roCandidate.m_iNumTours == 0))
                    bTaken = fnDraw(fChance);
                else if (_iPriority == 2)
                    bTaken = fnDraw(fnAgeChance(g_oSecondTourChances, roCandidate.m_iAge)) && fnDraw(fChance);
                else if (roCandidate.m_iNumTours != 2)
                    bTaken = fnDraw(fnAgeChance(g_oThirdTourChances, roCandidate.m_iAge)) && fnDraw(fChance);
                if (bTaken)
                {
                    GM2_ROSTER_LOG("    -> pris");
                    roCandidate.m_bTaken = 1;
                    ++roCandidate.m_iNumTours;
                }
            }
            // Not reset between places, so the search for the next rider goes on from the one
            // after the last taken.
            iCursor = (iCursor + 1) % iWindow;
        }
        if (!bTaken)
            break;
    }

    // Riders enter in list order, best total first, whatever the order of the draws. The
    // membership test keeps out a second entry for a rider whom a stored roster already holds.
    for (const GM2_CGrandTourCandidate& roCandidate : _raoCandidates)
        if (roCandidate.m_bTaken && !_roRoster.m_fn_bIsCyclistInRoster(roCandidate.m_iCyclist))
            _roRoster.m_fn_vAddCyclist(roCandidate.m_iCyclist);
    for (int i = 0; i < _roRoster.m_fn_iGetNumCyclists(); ++i)
        GM2_ROSTER_LOG("      %d. %s (%d)", i, GM2_fnCyclistName(_roRoster.m_aiCyclists[i]), _roRoster.m_aiCyclists[i]);
}

// Marks which tours each team rides, then handles the teams one after another: specialists enter
// directly, the other riders become candidates, and three passes draw them into the tours in the
// order of the team's priorities.
void GM2_CGameProcess_RosterSeason::m_fn_vFillGrandTourRosters()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to fill the grand tours in"))
        return;
    DBS_CAccessor oFlags(poDatabase, DYN_team_gene_i_grand_tour_flags);
    // The flags are built by adding, so they must start from zero. A second run without this would
    // add the Tour's 1 to an existing 1 and give 2, the flag of the Giro.
    oFlags.iSetAllRows(0);
    {
        DBS_CAccessor oTeam(poDatabase, DYN_team_race_fkIDteam);
        DBS_CAccessor oRace(poDatabase, DYN_team_race_fkIDrace);
        const int iNumRows = oTeam.GetNumRows();
        for (int i = 0; i < iNumRows; ++i)
            for (const SGrandTour& roTour : g_aoGrandTours)
                if (oRace.iGet(EROW_Index, i) == roTour.m_iRace)
                    oFlags.iAdd(EROW_Key, oTeam.iGet(EROW_Index, i), roTour.m_iFlag);
    }

    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oSpecialisation(poDatabase, DYN_cyclist_fkIDspecialisation);
    DBS_CAccessor oAge(poDatabase, DYN_cyclist_gene_i_age);
    DBS_CAccessor oTotal(poDatabase, DYN_cyclist_gene_f_total_carac);
    const int iNumCyclists = oTeam.GetNumRows();
    std::vector<int> aiIndices(static_cast<std::size_t>(iNumCyclists));
    for (int i = 0; i < iNumCyclists; ++i)
        aiIndices[i] = i;
    // Sorts row indices rather than rows, which brings the riders of a team together so that one
    // walk over the array can handle team after team.
    std::stable_sort(aiIndices.begin(), aiIndices.end(),
                     [&oTeam](int _iA, int _iB) { return oTeam.iGet(EROW_Index, _iA) < oTeam.iGet(EROW_Index, _iB); });

    std::size_t uiNext = 0;
    while (uiNext < aiIndices.size())
    {
        const int iTeam = oTeam.iGet(EROW_Index, aiIndices[uiNext]);
        const int iTeamFlags = oFlags.iGet(EROW_Key, iTeam);
        // The roster of a tour the team does not ride stays empty and is never stored. The others
        // start from what is already stored.
        GM2_CRoster aoRosters[g_iNumGrandTours];
        for (int iTour = 0; iTour < g_iNumGrandTours; ++iTour)
            if (iTeamFlags & g_aoGrandTours[iTour].m_iFlag)
                aoRosters[iTour] = RegFire2(GetRoster(), g_aoGrandTours[iTour].m_iRace, iTeam);

        std::vector<GM2_CGrandTourCandidate> aoCandidates;
        for (; uiNext < aiIndices.size() && oTeam.iGet(EROW_Index, aiIndices[uiNext]) == iTeam; ++uiNext)
        {
            const int iIndex = aiIndices[uiNext];
            const int iCyclist = oTeam.GetRow(iIndex, EROW_Index, EROW_Key);
            const int iSpecialisation = oSpecialisation.iGet(EROW_Index, iIndex);
            bool bSpecialist = false;
            for (int iTour = 0; iTour < g_iNumGrandTours; ++iTour)
            {
                const SGrandTour& roTour = g_aoGrandTours[iTour];
                if (iSpecialisation == 0 ||
                    DBS_CAccessor(poDatabase, roTour.m_iSpecialisationColumn).iGet(EROW_Key, iSpecialisation) == 0)
                    continue;
                // Set before the checks on the team and the free places, so a specialist stays out
                // of the draws even when his team does not ride the tour or its roster is full. A
                // specialisation that targets two tours enters him in both.
                bSpecialist = true;
                GM2_CRoster& roRoster = aoRosters[iTour];
                // A stored roster may hold him already: one place is his.
                if ((iTeamFlags & roTour.m_iFlag) && roRoster.m_fn_iGetNumCyclists() < DEF_ROSTER_MAX_CYCLIST &&
                    !roRoster.m_fn_bIsCyclistInRoster(iCyclist))
                    roRoster.m_fn_vAddCyclist(iCyclist);
            }
            if (!bSpecialist)
                aoCandidates.push_back(
                    {iCyclist, 0, oAge.iGet(EROW_Index, iIndex), 0, oTotal.fGet(EROW_Index, iIndex)});
        }

        GM2_ROSTER_LOG("Remplissage du roster grand tour pour l'\xe9quipe %s", GM2_fnTeamName(iTeam));
        // The draw relies on this order, since its window covers only the front of the list for
        // priorities 1 and 2.
        std::stable_sort(aoCandidates.begin(), aoCandidates.end(),
                         [](const GM2_CGrandTourCandidate& _roA, const GM2_CGrandTourCandidate& _roB) {
                             return _roA.m_fTotalCarac > _roB.m_fTotalCarac;
                         });
        const int iCountry = DBS_CAccessor(poDatabase, DYN_team_fkIDcountry).iGet(EROW_Key, iTeam);
        const int* aiPriority = g_aiOtherCountryPriorities;
        for (const SCountryPriorities& roCountry : g_aoCountryPriorities)
            if (roCountry.m_iCountry == iCountry)
                aiPriority = roCountry.m_aiPriority;

        // The outer loop runs over priorities, not tours, so the team's most important tour
        // chooses first and the tour counts it leaves behind steer the later passes.
        for (int iPriority = 1; iPriority <= 3; ++iPriority)
        {
            if (iPriority == 3)
            {
                // Riders with two tours must leave the list and not just fail the draw: the number
                // to take is bounded by the list's size, and counting riders who can never be
                // taken could keep the draw circling up to its look limit.
                auto itKept = std::stable_partition(aoCandidates.begin(), aoCandidates.end(),
                                                    [](const GM2_CGrandTourCandidate& _roCandidate) {
                                                        return _roCandidate.m_iNumTours != 2;
                                                    });
                for (auto it = itKept; it != aoCandidates.end(); ++it)
                    GM2_ROSTER_LOG("    suppression de %s qui participe aux 2 autres tours", GM2_fnCyclistName(it->m_iCyclist));
                aoCandidates.erase(itKept, aoCandidates.end());
            }
            for (int iTour = 0; iTour < g_iNumGrandTours; ++iTour)
            {
                const SGrandTour& roTour = g_aoGrandTours[iTour];
                if (!(iTeamFlags & roTour.m_iFlag) || aiPriority[iTour] != iPriority)
                    continue;
                GM2_ROSTER_LOG("%s", roTour.m_szName);
                const int iPlaces = DBS_CAccessor(poDatabase, STA_race_gene_i_riders_per_team).iGet(EROW_Key, roTour.m_iRace);
                // Places already held by specialists or stored riders are subtracted: with 8
                // riders per team and 2 entered, 6 are drawn.
                m_fn_vDrawGrandTourRoster(aoRosters[iTour], iPriority, aoCandidates,
                                          std::min(iPlaces, DEF_ROSTER_MAX_CYCLIST) - aoRosters[iTour].m_fn_iGetNumCyclists());
                RegFire3(SetRoster(), roTour.m_iRace, iTeam, aoRosters[iTour]);
            }
        }
    }
}
