// The "Final Inscription" process: the teams of a race that nobody rides on its eve, and the
// national teams the players take over at the world championships.
#include "manager/season/GameProcess_FinalInscription.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "manager/season/InscriptionSupport.h"
#include "manager/season/GameProcess_InscriptionSeason.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Fills a race that has no riding team when it is prepared. The race's class and the game mode
// select a rule, the rule gathers candidate teams, and the candidates are ranked and invited up to
// the race's limit through the invitation signal. A race that already has riding teams skips all
// of this. World championships gather no candidates here; their riding national teams are instead
// handed to players or to the computer, a step that runs after the selection and whether or not it
// took place.
constexpr int g_iActiveTeam = 1;
constexpr int g_iFirstDivision = 10;
constexpr int g_iSecondDivision = 11;

// The draw of rule 3: how many swaps shuffle the candidates, and how many are kept at most.
constexpr int g_iMinSwaps = 5;
// Few swaps on a list sorted by division mix it only in part, so the first division keeps most of
// its lead before the cut.
constexpr int g_iMaxSwaps = 14;
constexpr int g_iMinKept = 17;
constexpr int g_iMaxKept = 20;
// A sound race counts this many teams.
constexpr int g_iMinTeams = 6;
constexpr int g_iMaxTeams = 24;

struct SCandidate
{
    int m_iTeam;
    // Stays 0 under the professionals' rule, so that only the division ranks those teams.
    int m_iScore;
    int m_iDivision;
};

// On equal scores a first-division team goes before a second-division one.
int fnDivisionWeight(int _iDivision)
{
    return _iDivision == g_iFirstDivision ? 2 : (_iDivision == g_iSecondDivision ? 1 : 0);
}

bool fnIsPseudoTeam(int _iTeam)
{
    return _iTeam == DYN_team_LOOSER_TEAM || _iTeam == DYN_team_YOUNG_FREE_RIDERS;
}

// The active club teams, pseudo teams aside, in table order.
std::vector<SCandidate> fnGetClubTeams(DBS_CDatabase* _poDatabase)
{
    std::vector<SCandidate> aoTeams;
    DBS_CAccessor oState(_poDatabase, DYN_team_fkIDteam_state);
    DBS_CAccessor oNational(_poDatabase, DYN_team_gene_b_national);
    DBS_CAccessor oDivision(_poDatabase, DYN_team_fkIDdivision);
    const int iNumTeams = oState.GetNumRows();
    for (int i = 0; i < iNumTeams; ++i)
    {
        const int iTeam = oState.GetRow(i, EROW_Index, EROW_Key);
        // The division is stored with the team because both the professionals' filter and the
        // ranking need it later.
        if (oState.iGet(EROW_Index, i) == g_iActiveTeam && oNational.iGet(EROW_Index, i) == 0 && !fnIsPseudoTeam(iTeam))
            aoTeams.push_back({iTeam, 0, oDivision.iGet(EROW_Index, i)});
    }
    return aoTeams;
}

// The national teams of a world championship go to the first active player of their country;
// a national team no player comes from is run by the computer.
void fnHandOverNationalTeams(DBS_CDatabase* _poDatabase, int _iRace)
{
    // A player's country is that of the team he manages. When two players share a country, the
    // first in table order gets the national team.
    DBS_CAccessor oUserActive(_poDatabase, GAM_user_game_i_active);
    DBS_CAccessor oUserTeam(_poDatabase, GAM_user_fkIDteam);
    DBS_CAccessor oUserNational(_poDatabase, GAM_user_fkIDteam_national);
    DBS_CAccessor oCountry(_poDatabase, DYN_team_fkIDcountry);
    DBS_CAccessor oHuman(_poDatabase, DYN_team_fkIDuser);
    const int iNumUsers = oUserActive.GetNumRows();
    for (const GM2_SRaceEntry& roEntry : GM2_fnGetRaceEntries(_poDatabase, _iRace))
    {
        // The key test protects the country lookup below from an entry whose team is not in the
        // team table.
        if (!roEntry.m_bRiding || !oCountry.IsKey(roEntry.m_iTeam))
            continue;
        const int iCountry = oCountry.iGet(EROW_Key, roEntry.m_iTeam);
        int iUser = 0;
        for (int i = 0; i < iNumUsers && iUser == 0; ++i)
        {
            const int iUserTeam = oUserTeam.iGet(EROW_Index, i);
            if (oUserActive.iGet(EROW_Index, i) == 1 && oCountry.IsKey(iUserTeam) &&
                oCountry.iGet(EROW_Key, iUserTeam) == iCountry)
            {
                iUser = oUserActive.GetRow(i, EROW_Index, EROW_Key);
                oUserNational.iSet(EROW_Index, i, roEntry.m_iTeam);
            }
        }
        // Written for each riding team, matched or not: iUser is still 0 when no player was found,
        // which gives the team to the computer and clears an earlier player.
        oHuman.iSet(EROW_Key, roEntry.m_iTeam, iUser);
    }
}

} // namespace

GM2_CGameProcess_FinalInscription::GM2_CGameProcess_FinalInscription()
{
    m_fn_vSetName("Final Inscription");
    GM2_BIND_HANDLER(m_oPrepareRaceSlot, m_fn_vOnPrepareRace);
}

void GM2_CGameProcess_FinalInscription::m_fn_vOnPrepareRace(int _iRace, int)
{
    m_fn_vLogStart();
    m_fn_vSelectTeams(_iRace);
    m_fn_vLogEnd();
}

// Modes other than career and season get no rule, so no candidates are gathered for them.
int GM2_CGameProcess_FinalInscription::m_fn_iGetSelectionRule(int _iRace)
{
    const int iMode = RegFire0(fn_poEvent_GetGameMode());
    if (iMode != GM2_eGameMode_Career && iMode != GM2_eGameMode_Season)
        return eRule_None;
    switch (GM2_fnGetRaceClass(GM2_fnGetDatabase(), _iRace))
    {
    case 14:
    case 15:
        return eRule_NationalRiders;
    case STA_UCI_class_WorldChampionship:
    case STA_UCI_class_WorldChampionshipITT:
        return eRule_WorldChampionship;
    default:
        return eRule_Professionals;
    }
}

// Counts the team's riders of that country whose state lets them race. The state is checked for
// being positive and present in the state table before its flag is read.
int GM2_CGameProcess_FinalInscription::s_fn_iCountNationalRiders(int _iCountry, int _iTeam)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oCountry(poDatabase, DYN_cyclist_fkIDcountry);
    DBS_CAccessor oState(poDatabase, DYN_cyclist_fkIDcyclist_state);
    DBS_CAccessor oCanRace(poDatabase, STA_cyclist_state_gene_b_canrace);
    int iCount = 0;
    GM2_fnForEachTeamRider(poDatabase, _iTeam, [&](int _iIndex) {
        const int iState = oState.iGet(EROW_Index, _iIndex);
        if (oCountry.iGet(EROW_Index, _iIndex) == _iCountry && iState > 0 && oCanRace.IsKey(iState) &&
            oCanRace.iGet(EROW_Key, iState) != 0)
            ++iCount;
    });
    return iCount;
}

void GM2_CGameProcess_FinalInscription::m_fn_vSelectTeams(int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to inscribe the teams in"))
        return;
    // The race serves as a key for the country lookup and the invitations below, so an unknown one
    // stops here.
    if (!VZ_CHECK(DBS_CAccessor(poDatabase, STA_race_IDrace).IsKey(_iRace),
                  Basic_fnFormat("race %d, which the game does not have, is being prepared", _iRace)))
        return;
    const int iRule = m_fn_iGetSelectionRule(_iRace);
    const int iMax = RegFire1(GetMaxTeamsInRace(), _iRace);

    if (GM2_fnCountRidingTeams(poDatabase, _iRace) == 0)
    {
        std::vector<SCandidate> aoCandidates;
        if (iRule == eRule_NationalRiders)
        {
            const int iCountry = DBS_CAccessor(poDatabase, STA_race_fkIDcountry).iGet(EROW_Key, _iRace);
            for (SCandidate& roTeam : fnGetClubTeams(poDatabase))
            {
                // The score is the number of riders of the race's own country who can race; a team
                // with none is no candidate.
                roTeam.m_iScore = s_fn_iCountNationalRiders(iCountry, roTeam.m_iTeam);
                if (roTeam.m_iScore > 0)
                    aoCandidates.push_back(roTeam);
            }
        }
        else if (iRule == eRule_Professionals)
        {
            // Teams reported as human are left out, so this rule does not enter a player's team on
            // its own.
            for (const SCandidate& roTeam : fnGetClubTeams(poDatabase))
                if ((roTeam.m_iDivision == g_iFirstDivision || roTeam.m_iDivision == g_iSecondDivision) &&
                    RegFire1(fn_poEvent_IsHumanTeam(), roTeam.m_iTeam) == 0)
                    aoCandidates.push_back(roTeam);
            // Puts division 10 ahead of 11. If 18 teams of the first and 15 of the second qualify,
            // a cut at 17 would keep first-division teams alone; the swaps below can carry others
            // over that line.
            std::stable_sort(aoCandidates.begin(), aoCandidates.end(),
                             [](const SCandidate& _roA, const SCandidate& _roB) { return _roA.m_iDivision < _roB.m_iDivision; });
            CRandomUnique* poRandom = fn_poGetRandom();
            const int iCount = static_cast<int>(aoCandidates.size());
            // Without candidates there are no positions to swap.
            if (iCount > 0)
            {
                const int iSwaps = poRandom->m_fn_iGetIntRange(g_iMinSwaps, g_iMaxSwaps);
                for (int i = 0; i < iSwaps; ++i)
                {
                    const int iFirst = poRandom->m_fn_iGetIntRange(0, iCount - 1);
                    const int iSecond = poRandom->m_fn_iGetIntRange(0, iCount - 1);
                    std::swap(aoCandidates[static_cast<std::size_t>(iFirst)], aoCandidates[static_cast<std::size_t>(iSecond)]);
                }
            }
            // Cuts from the end of the swapped list. A shorter list is kept whole.
            const int iKept = poRandom->m_fn_iGetIntRange(g_iMinKept, g_iMaxKept);
            if (iCount > iKept)
                aoCandidates.resize(static_cast<std::size_t>(iKept));
        }
        const int iNumSelectedTeams = static_cast<int>(aoCandidates.size());
        // Counts the candidates, before the race's own limit iMax is applied.
        VZ_ASSERT(iNumSelectedTeams >= g_iMinTeams && iNumSelectedTeams <= g_iMaxTeams,
                  Basic_fnFormat("not a valid number of teams in race %d: %d teams", _iRace, iNumSelectedTeams));

        // Ranks: the higher score first; equal scores by division, then in candidate order.
        std::vector<std::size_t> auiOrder(aoCandidates.size());
        for (std::size_t i = 0; i < auiOrder.size(); ++i)
            auiOrder[i] = i;
        // Sorts positions rather than teams, which leaves the candidate order intact for the
        // invitations.
        std::stable_sort(auiOrder.begin(), auiOrder.end(), [&](std::size_t _uiA, std::size_t _uiB) {
            const SCandidate& roA = aoCandidates[_uiA];
            const SCandidate& roB = aoCandidates[_uiB];
            if (roA.m_iScore != roB.m_iScore)
                return roA.m_iScore > roB.m_iScore;
            return fnDivisionWeight(roA.m_iDivision) > fnDivisionWeight(roB.m_iDivision);
        });
        // Turns the order round, from position by rank to rank by position. Scores 3, 5, 3 in
        // divisions 11, 10, 10 give the order 1, 2, 0 and so the ranks 2, 0, 1; with iMax at 2 the
        // last two teams are invited.
        std::vector<int> aiRanks(aoCandidates.size());
        for (std::size_t i = 0; i < auiOrder.size(); ++i)
            aiRanks[auiOrder[i]] = static_cast<int>(i);

        DBS_CAccessor oUserTeam(poDatabase, GAM_user_fkIDteam);
        // Only the first row of the user table counts as the player here.
        const int iPlayerTeam = oUserTeam.GetNumRows() > 0 ? oUserTeam.iGet(EROW_Index, 0) : 0;
        int iInvited = 0;
        for (std::size_t i = 0; i < aoCandidates.size(); ++i)
        {
            const int iTeam = aoCandidates[i].m_iTeam;
            // The player's team, if it is a candidate, is invited whatever its rank and however
            // many are in. It still counts in iInvited, so when it comes early it uses up one of
            // the iMax places.
            if ((aiRanks[i] < iMax && iInvited < iMax) || iTeam == iPlayerTeam)
            {
                RegFire3(SetInvitationState(), iTeam, _iRace, GM2_eInvitation_Invited);
                ++iInvited;
            }
        }
    }

    // Stands outside the block above because the national teams are already riding, in which case
    // that block is skipped.
    if (iRule == eRule_WorldChampionship)
        fnHandOverNationalTeams(poDatabase, _iRace);
}
