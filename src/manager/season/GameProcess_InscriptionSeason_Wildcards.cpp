// The wildcards of the season inscription: which second-division computer teams a race
// proposes (by country, by the race's own rule, or for the grand tours by a drawn score),
// and the final choice that ranks every candidate, the players' teams that asked among
// them, by the race's score and invites the best into the free places.
#include "manager/season/GameProcess_InscriptionSeason.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "manager/season/InscriptionSupport.h"

#include <algorithm>
#include <span>

namespace {

// The division and team state values that both the proposals and the scoring compare with the team
// row's foreign keys. A team whose state differs from 1 is passed over when candidates are looked
// for.
constexpr int g_iSecondDivision = 11;
constexpr int g_iActiveTeam = 1;

// ---- Preferred races: a second-division computer team of one of these countries is proposed
// for every race of its country's list without further test. -------------------------------------
constexpr int g_aiRaces1[] = {12, 91, 49};
constexpr int g_aiRaces2[] = {77, 139, 19, 5, 53, 172};
// Order inside a list has no meaning, since membership is tested with a plain linear search.
// Adding a race here makes each eligible team of the country a candidate for certain, without any
// draw.
constexpr int g_aiRaces3[] = {133, 11, 13, 4, 15, 87, 19, 28, 92};
constexpr int g_aiRaces4[] = {133, 11, 13, 4, 173, 15, 87, 26, 93, 168, 92};
constexpr int g_aiRaces5[] = {11, 13, 4, 173, 15, 87, 93};
constexpr int g_aiRaces7[] = {173, 26, 168};
constexpr int g_aiRaces17[] = {133, 19, 5, 26, 168, 28, 53, 172};
constexpr int g_aiRaces29[] = {133, 12, 91, 49};
constexpr int g_aiRaces30[] = {359};

// The span only refers to one of the arrays above, so a list must have static storage, and several
// countries can share one: 2 and 11 both use g_aiRaces2, while 30, 33 and 54 share g_aiRaces30.
struct SPreferredRaces
{
    int m_iCountry;
    std::span<const int> m_aiRaces;
};
constexpr SPreferredRaces g_aoPreferredRaces[] = {
    {1, g_aiRaces1},   {2, g_aiRaces2},   {11, g_aiRaces2},  {3, g_aiRaces3},   {4, g_aiRaces4},  {5, g_aiRaces5},
    {7, g_aiRaces7},   {17, g_aiRaces17}, {29, g_aiRaces29}, {30, g_aiRaces30}, {33, g_aiRaces30}, {54, g_aiRaces30},
};

// The first entry of the country decides, so a country must have a single entry; a second one
// would never be read. A country without an entry prefers nothing and its teams go on to the
// race's own rule.
bool fnIsPreferredRace(int _iCountry, int _iRace)
{
    for (const SPreferredRaces& roEntry : g_aoPreferredRaces)
        if (roEntry.m_iCountry == _iCountry)
            return std::find(roEntry.m_aiRaces.begin(), roEntry.m_aiRaces.end(), _iRace) != roEntry.m_aiRaces.end();
    return false;
}

// ---- The races' own rules of the proposals: a team becomes a candidate when one of the
// race's two tests holds. ---------------------------------------------------------------------
enum ETest
{
    // Must keep the value 0: a rule with one test leaves the other as {}, which zero-initialises
    // to this enumerator, and that test then always fails instead of letting teams in.
    eTest_None,
    eTest_BestCarac,  // 10 x the team's best value of index a - b above a draw in [0, 100]
    eTest_Riders,     // more than b riders of nationality a
    eTest_Regional,   // more than b riders of regional value 1
    eTest_Leader,     // a leader of type a
    eTest_RankAtMost, // rank_i_UCI at most a
    eTest_GrandTour,  // the grand-tour proposal score above a draw in [0, 100]
};
struct STest
{
    ETest m_eTest;
    int m_iA;
    int m_iB;
};
// The two tests are alternatives, tried in order, and the second runs only when the first fails.
// Unused places in the race array are filled with 0.
struct SRaceRule
{
    int m_aiRaces[3]; // 0: no race
    STest m_oFirst;
    STest m_oSecond;
};
constexpr int g_iCobble = 8;
constexpr int g_iHill = 1;
// The riders thresholds are exclusive. Race 5, for example, takes a team with at least three
// riders of nationality 17, or failing that at least five of nationality 2.
constexpr SRaceRule g_aoRaceRules[] = {
    {{4, 11, 13}, {eTest_BestCarac, g_iCobble, 600}, {}},
    {{15, 87, 173}, {eTest_BestCarac, g_iHill, 660}, {}},
    {{5}, {eTest_Riders, 17, 2}, {eTest_Riders, 2, 4}},
    {{12}, {eTest_Regional, 0, 3}, {eTest_Leader, 31, 0}},
    {{91}, {eTest_Riders, 1, 3}, {eTest_Leader, 31, 0}},
    {{19, 53}, {eTest_Riders, 17, 1}, {}},
    {{26}, {eTest_Leader, 28, 0}, {}},
    {{28, 92, 133}, {eTest_Riders, 3, 2}, {}},
    {{49}, {eTest_Leader, 31, 0}, {}},
    {{74}, {eTest_RankAtMost, 5, 0}, {}},
    {{77}, {eTest_Riders, 2, 4}, {eTest_RankAtMost, 6, 0}},
    {{93}, {eTest_Leader, 28, 0}, {eTest_Leader, 32, 0}},
    {{139}, {eTest_Riders, 2, 4}, {}},
    {{168}, {eTest_Riders, 7, 2}, {}},
    {{172}, {eTest_Riders, 2, 4}, {eTest_Leader, 30, 0}},
    {{359}, {eTest_Riders, 30, 2}, {}},
    {{135, 25, 18}, {eTest_GrandTour, 0, 0}, {}},
};

// Returns a pointer into the constant table, which stays valid for the whole run, or null when the
// race has no rule; in that case only the preferred countries can supply candidates. The first
// match wins, so a race should stand in one rule only.
const SRaceRule* fnFindRaceRule(int _iRace)
{
    for (const SRaceRule& roRule : g_aoRaceRules)
        if (std::find(std::begin(roRule.m_aiRaces), std::end(roRule.m_aiRaces), _iRace) != std::end(roRule.m_aiRaces))
            return &roRule;
    return nullptr;
}

// ---- The grand tours' proposal scores ----------------------------------------------------------
struct SCountryBase
{
    int m_iCountry;
    int m_iBase;
};
// The base is replaced, not increased, by the country's own base; every other field adds to it.
// The scale is that of a draw from 0 to 100, so a total above 100 makes the proposal certain.
struct SGrandTourProposal
{
    int m_iRace;
    int m_iBase;
    SCountryBase m_aoCountryBases[6]; // country 0: none
    int m_iLeaderType;                // +100 for a leader of this type
    int m_iSprinterNationality;       // a leader of type 28 and this nationality...
    int m_iSprinterBonus;             // ...adds this
    int m_iNationality;               // riders of it: more than 5, 3, 1 add 50, 30, 15
    bool m_bRankBonus;                // rank at most 3, 6, 9, 12 adds 50, 35, 20, 10
};
constexpr int g_iLeaderBonus = 100;
constexpr int g_iSprinterType = 28;
constexpr SGrandTourProposal g_aoGrandTourProposals[] = {
    {135, 5, {{2, 100}, {11, 100}, {17, 40}, {30, 40}, {4, 15}, {7, 10}}, 30, 2, 40, 2, false},
    {25, 10, {{3, 100}, {4, 70}, {17, 70}, {1, 50}, {2, 15}}, 29, 3, 50, 3, true},
    {18, 10, {{1, 100}, {29, 100}, {17, 50}, {4, 30}, {2, 20}}, 31, 1, 50, 1, false},
};
// The same pair serves two opposite comparisons: riders must exceed the threshold, while a rank
// must not exceed it. Both tables are read until the first hit, so the strictest threshold has to
// come first.
struct SThresholdBonus
{
    int m_iThreshold;
    int m_iBonus;
};
constexpr SThresholdBonus g_aoRidersBonuses[] = {{5, 50}, {3, 30}, {1, 15}}; // more than
constexpr SThresholdBonus g_aoRankBonuses[] = {{3, 50}, {6, 35}, {9, 20}, {12, 10}}; // at most

// ---- Rank points, of both scores ----------------------------------------------------------------
constexpr int g_aiRankPoints[] = {15, 12, 10, 8, 7, 6, 5, 4, 3, 2, 1}; // ranks 1 to 11

// Rank 1 gives 15 points, rank 3 gives 10 and rank 11 gives 1. A rank of 0 or beyond the table
// gives nothing, and neither does a team without a positive score, even if its rank is good. The
// range test also protects the array index.
int fnGetRankPoints(DBS_CDatabase* _poDatabase, int _iTeam)
{
    const int iRank = DBS_CAccessor(_poDatabase, DYN_team_rank_i_UCI).iGet(EROW_Key, _iTeam);
    const int iScore = DBS_CAccessor(_poDatabase, DYN_team_score_i_UCI).iGet(EROW_Key, _iTeam);
    if (iRank < 1 || iRank > static_cast<int>(std::size(g_aiRankPoints)) || iScore < 1)
        return 0;
    return g_aiRankPoints[iRank - 1];
}

// Last season's rank in the grand tours' final choice: the worst ranks lose points, the best
// gain some.
struct SRankRange
{
    int m_iFrom;
    int m_iTo;
    int m_iPoints;
};
// The ranges do not overlap, so at most one applies: a previous rank of 27 costs 8 points and a
// rank of 4 adds 2. Ranks 7 to 20 are in no range and change nothing, as does a rank of 0.
constexpr SRankRange g_aoPreviousRankPoints[] = {
    {29, 0x7FFFFFFF, -10}, {27, 28, -8}, {25, 26, -6}, {23, 24, -4}, {21, 22, -2}, {5, 6, 1}, {3, 4, 2}, {1, 2, 3},
};

// ---- The race terms of the wildcard races' final choice ------------------------------------------
struct SWildcardTerm
{
    int m_aiRaces[3];
    int m_aiBestCountries[2];
    int m_iBest;
    bool m_bTeam30In2007; // team 30 counts as one of the best countries in 2007
    int m_aiNextCountries[3];
    int m_iNext;
    int m_iOtherwise;
};
constexpr int g_iSpecialTeam = 30;
constexpr int g_iSpecialYear = 2007;
constexpr int g_iRegionalRace = 12;
// A race must appear in one row only, because the score returns after the first row that holds it.
// Empty places are 0 and are never matched.
constexpr SWildcardTerm g_aoWildcardTerms[] = {
    {{4}, {3}, 5, true, {4, 5, 2}, 2, -5},
    {{11, 13}, {4}, 5, true, {5}, 2, -5},
    {{173}, {5}, 5, true, {4}, 3, -3},
    {{12}, {1}, 5, false, {}, 0, -10},
    {{15, 87}, {4}, 5, false, {3}, 3, -5},
    {{28, 92}, {3}, 5, false, {4}, 2, -5},
    {{74, 133}, {3}, 3, false, {}, 0, 0},
    {{77, 139, 172}, {2}, 5, false, {11}, 2, -10},
    {{49, 91}, {1}, 5, false, {}, 0, -10},
    {{93}, {5, 4}, 5, false, {}, 0, -3},
    {{26, 168}, {7, 37}, 5, false, {}, 0, -5},
    {{359}, {30}, 15, false, {}, 0, 0},
};
// Races 5, 19 and 53 look at the team's second country first.
constexpr int g_aiSecondCountryRaces[] = {5, 19, 53};
constexpr int g_iSecondCountryNation = 17;
constexpr int g_iSecondCountryPoints = 5;
constexpr int g_iHomePoints = 5;

// Zero is the filler of the fixed-size arrays, so it is rejected before the search. Without that
// test a team with country 0 would match every list that has an empty place.
template <std::size_t N>
bool fnHas(const int (&_aiValues)[N], int _iValue)
{
    return _iValue != 0 && std::find(std::begin(_aiValues), std::end(_aiValues), _iValue) != std::end(_aiValues);
}

// The news of the final choice.
constexpr int g_iAcceptedText = 6;
constexpr int g_iAcceptedObject = 8;
constexpr int g_iRefusedText = 35;
constexpr int g_iRefusedObject = 36;
constexpr int g_iChosenListText = 5;
constexpr int g_iChosenListObject = 7;
// And of the proposals.
constexpr int g_iProTourListText = 3;
constexpr int g_iProTourListObject = 12;
constexpr int g_iCandidateListText = 4;
constexpr int g_iCandidateListObject = 15;

// Palmares rows of the general classification.
constexpr int g_iClassificationTime = 1;

} // namespace

// ---- Proposals ----------------------------------------------------------------------------------

void GM2_CGameProcess_InscriptionSeason::m_fn_vProposeWildcards(int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to propose wildcards in"))
        return;
    m_fn_vPublishTeamList(_iRace, GM2_fnStateMask(GM2_eInvitation_ProTour), g_iProTourListText, g_iProTourListObject);

    DBS_CAccessor oDivision(poDatabase, DYN_team_fkIDdivision);
    DBS_CAccessor oTeamState(poDatabase, DYN_team_fkIDteam_state);
    DBS_CAccessor oCountry(poDatabase, DYN_team_fkIDcountry);
    DBS_CAccessor oRank(poDatabase, DYN_team_rank_i_UCI);
    const SRaceRule* poRule = fnFindRaceRule(_iRace);
    // Each call of a drawing test takes a new random number, so the outcome can differ between
    // teams of equal strength and between two runs for the same team.
    auto fnHolds = [&](const STest& _roTest, int _iTeam) {
        switch (_roTest.m_eTest)
        {
        // With limit 600, a best value of 65 leaves 650 - 600 = 50, which passes when the draw is
        // below 50. A best value of 60 or less can never pass, and one above 70 always does; with
        // limit 660 these bounds move to 66 and 76.
        case eTest_BestCarac:
            return 10.0f * s_fn_fGetBestCarac(_iTeam, _roTest.m_iA) - static_cast<float>(_roTest.m_iB) >
                   static_cast<float>(fn_poGetRandom()->m_fn_iGetIntRange(0, 100));
        // The -1 selects counting by nationality; the regional test below passes 1 instead, which
        // makes the count ignore the nationality argument.
        case eTest_Riders:
            return m_fn_iCountRiders(_iTeam, _roTest.m_iA, -1) > _roTest.m_iB;
        case eTest_Regional:
            return m_fn_iCountRiders(_iTeam, 1, 1) > _roTest.m_iB;
        case eTest_Leader:
            return m_fn_bHasLeaderOfType(_iTeam, _roTest.m_iA, -1);
        case eTest_RankAtMost:
            return oRank.iGet(EROW_Key, _iTeam) <= _roTest.m_iA;
        case eTest_GrandTour:
        {
            // The cast to float must come before the division: dividing two integers would give 0
            // for nearly every draw and so let through almost any positive score.
            const float fDraw = Math_fnInterpolateIntInt(static_cast<float>(Basic_fnRand()) / BASIC_RAND_MAX, 0, 100);
            return static_cast<float>(m_fn_iGetGrandTourProposalScore(_iTeam, _iRace)) > fDraw;
        }
        case eTest_None:
            break;
        }
        return false;
    };

    // All four accessors read columns of the team table, so one row index addresses the same team
    // in each of them, and the row count of one column serves for all.
    const int iNumTeams = oDivision.GetNumRows();
    for (int i = 0; i < iNumTeams; ++i)
    {
        if (oDivision.iGet(EROW_Index, i) != g_iSecondDivision || oTeamState.iGet(EROW_Index, i) != g_iActiveTeam)
            continue;
        // The loop walks row indices, but the signals, the rider tests and the score functions
        // identify a team by its key.
        const int iTeam = oDivision.GetRow(i, EROW_Index, EROW_Key);
        // A team that holds any state for the race already (invited, refused, may ask...) is left as it is.
        if (RegFire2(GetInvitationState(), iTeam, _iRace) >= 0 || fn_bIsHumanTeam(iTeam))
            continue;
        // The order matters for the random sequence as well as the result: a preferred country
        // settles the matter before any test runs, so no number is drawn for such a team.
        const bool bCandidate = fnIsPreferredRace(oCountry.iGet(EROW_Index, i), _iRace) ||
                                (poRule != nullptr && (fnHolds(poRule->m_oFirst, iTeam) || fnHolds(poRule->m_oSecond, iTeam)));
        if (bCandidate)
            RegFire3(SetInvitationState(), iTeam, _iRace, GM2_eInvitation_WildcardCandidate);
    }
    m_fn_vPublishTeamList(_iRace, GM2_fnStateMask(GM2_eInvitation_WildcardCandidate), g_iCandidateListText,
                          g_iCandidateListObject);
    GM2_fnSynchronize(poDatabase);
}

// For race 25, a team of a country outside the table with no matching leader, two riders of
// nationality 3 and rank 8 scores 10 + 15 + 20 = 45, and so passes a draw below 45. A race without
// an entry scores 0.
int GM2_CGameProcess_InscriptionSeason::m_fn_iGetGrandTourProposalScore(int _iTeam, int _iRace)
{
    const SGrandTourProposal* poProposal = nullptr;
    for (const SGrandTourProposal& roProposal : g_aoGrandTourProposals)
        if (roProposal.m_iRace == _iRace)
            poProposal = &roProposal;
    if (poProposal == nullptr)
        return 0;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iCountry = DBS_CAccessor(poDatabase, DYN_team_fkIDcountry).iGet(EROW_Key, _iTeam);
    int iScore = poProposal->m_iBase;
    for (const SCountryBase& roBase : poProposal->m_aoCountryBases)
        if (roBase.m_iCountry != 0 && roBase.m_iCountry == iCountry)
            iScore = roBase.m_iBase;
    // The two leader tests are independent and their bonuses add up. For race 135, a leader of
    // type 30 and a type 28 leader of nationality 2 bring 100 + 40.
    if (m_fn_bHasLeaderOfType(_iTeam, poProposal->m_iLeaderType, -1))
        iScore += g_iLeaderBonus;
    if (m_fn_bHasLeaderOfType(_iTeam, g_iSprinterType, poProposal->m_iSprinterNationality))
        iScore += poProposal->m_iSprinterBonus;
    const int iRiders = m_fn_iCountRiders(_iTeam, poProposal->m_iNationality, -1);
    // Only the highest bonus reached counts, hence the break: six riders add 50, not 50 + 30 + 15.
    for (const SThresholdBonus& roBonus : g_aoRidersBonuses)
        if (iRiders > roBonus.m_iThreshold)
        {
            iScore += roBonus.m_iBonus;
            break;
        }
    const int iRank = DBS_CAccessor(poDatabase, DYN_team_rank_i_UCI).iGet(EROW_Key, _iTeam);
    // An unranked team (rank 0) has no rank to be rewarded for.
    if (poProposal->m_bRankBonus && iRank >= 1)
        for (const SThresholdBonus& roBonus : g_aoRankBonuses)
            if (iRank <= roBonus.m_iThreshold)
            {
                iScore += roBonus.m_iBonus;
                break;
            }
    return iScore;
}

// ---- Final choice -------------------------------------------------------------------------------

void GM2_CGameProcess_InscriptionSeason::m_fn_vCloseInscriptions(int _iRace, TScore _pfnScore)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to choose the wildcards in"))
        return;
    const std::vector<GM2_SRaceEntry> aoEntries = GM2_fnGetRaceEntries(poDatabase, _iRace);
    int iRiding = 0;
    std::vector<int> aiCandidates;
    for (const GM2_SRaceEntry& roEntry : aoEntries)
    {
        iRiding += roEntry.m_bRiding ? 1 : 0;
        if (roEntry.m_iState == GM2_eInvitation_WildcardCandidate)
            aiCandidates.push_back(roEntry.m_iTeam);
    }
    // Can be zero or negative when the race is already full; no rank is below it then, so every
    // candidate is refused.
    const int iFree = RegFire1(GetMaxTeamsInRace(), _iRace) - iRiding;

    // Scores are kept in the same order as the candidates, and all are computed before the first
    // state is written, so the comparison below works on fixed values.
    std::vector<int> aiScores;
    for (int iTeam : aiCandidates)
        aiScores.push_back((this->*_pfnScore)(iTeam, _iRace));
    const std::size_t uiCount = aiCandidates.size();
    for (std::size_t i = 0; i < uiCount; ++i)
    {
        // Equal scores keep row order: the earlier candidate ranks first.
        int iRank = 0;
        // The rank is the number of candidates placed ahead. With two free places and scores 5, 9
        // and 5, the ranks are 1, 0 and 2: the first two are invited and the third is refused,
        // although it equals the first.
        for (std::size_t j = 0; j < uiCount; ++j)
            if (aiScores[j] > aiScores[i] || (j < i && aiScores[j] == aiScores[i]))
                ++iRank;
        const int iTeam = aiCandidates[i];
        const bool bAccepted = iRank < iFree;
        // Only human teams get a private news, and only an accepted one brings the sponsor points.
        // The proposals skip human teams, so one found here received its candidate state
        // elsewhere.
        if (fn_bIsHumanTeam(iTeam))
        {
            if (bAccepted)
            {
                RegFire1(AddSponsorPointsForWildcard(), _iRace);
                m_fn_vSendTeamNews(_iRace, iTeam, g_iAcceptedText, g_iAcceptedObject, 1);
            }
            else
                m_fn_vSendTeamNews(_iRace, iTeam, g_iRefusedText, g_iRefusedObject, 1);
        }
        RegFire3(SetInvitationState(), iTeam, _iRace, bAccepted ? GM2_eInvitation_Invited : GM2_eInvitation_Refused);
    }
    // Set even when there was no candidate. The list below is published after the states are
    // written, so that it includes the teams just invited beside the pro-tour ones.
    DBS_CAccessor(poDatabase, STA_race_gene_b_inscriptionsdone).iSet(EROW_Key, _iRace, 1);
    m_fn_vPublishTeamList(_iRace, GM2_fnStateMask(GM2_eInvitation_Invited) | GM2_fnStateMask(GM2_eInvitation_ProTour),
                          g_iChosenListText, g_iChosenListObject);
    GM2_fnSynchronize(poDatabase);
}

// Adds the division's rank points, the home bonus, last season's rank and the race's own terms.
// For race 135, a second-division team of country 11 with rank 3, a positive score and previous
// rank 4 gets 10 + 2 + 3 = 15, plus 5 if the race belongs to its country. The total may be
// negative, which only matters relative to the other candidates.
int GM2_CGameProcess_InscriptionSeason::m_fn_iGetGrandTourWildcardScore(int _iTeam, int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iCountry = DBS_CAccessor(poDatabase, DYN_team_fkIDcountry).iGet(EROW_Key, _iTeam);
    int iScore = 0;
    if (DBS_CAccessor(poDatabase, DYN_team_fkIDdivision).iGet(EROW_Key, _iTeam) == g_iSecondDivision)
        iScore += fnGetRankPoints(poDatabase, _iTeam);
    if (iCountry == DBS_CAccessor(poDatabase, STA_race_fkIDcountry).iGet(EROW_Key, _iRace))
        iScore += g_iHomePoints;
    const int iPreviousRank = DBS_CAccessor(poDatabase, DYN_team_rank_i_UCI_previous).iGet(EROW_Key, _iTeam);
    for (const SRankRange& roRange : g_aoPreviousRankPoints)
        if (iPreviousRank >= roRange.m_iFrom && iPreviousRank <= roRange.m_iTo)
            iScore += roRange.m_iPoints;

    // The palmares tests look at other races than the one being scored: 57 for race 18, and 303
    // and 42 for race 25. A stage win and a high final place count separately, so race 57 can
    // bring 4 points.
    switch (_iRace)
    {
    case 18:
        iScore += m_fn_bWonStageLastYear(_iTeam, 57) ? 2 : 0;
        iScore += m_fn_bTopFinishLastYear(_iTeam, 3, 57) ? 2 : 0;
        iScore += iCountry == 1 ? 5 : (iCountry == 29 ? 2 : 0);
        break;
    case 25:
        iScore += m_fn_bWonStageLastYear(_iTeam, 303) ? 1 : 0;
        iScore += m_fn_bTopFinishLastYear(_iTeam, 5, 303) ? 2 : 0;
        iScore += m_fn_bWonStageLastYear(_iTeam, 42) ? 2 : 0;
        iScore += m_fn_bTopFinishLastYear(_iTeam, 3, 42) ? 2 : 0;
        break;
    case 135:
        iScore += iCountry == 2 ? 5 : (iCountry == 11 ? 3 : -10);
        break;
    default:
        break;
    }
    return iScore;
}

// Three exclusive paths follow the rank points: the second-country races, the table of terms, and
// the home bonus for races in neither. For race 12, a team with 12 rank points, country 1 and four
// riders of regional value 1 scores 12 + 5 + 4 = 21; from another country it would score 12 - 10 +
// 4 = 6.
int GM2_CGameProcess_InscriptionSeason::m_fn_iGetWildcardScore(int _iTeam, int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iCountry = DBS_CAccessor(poDatabase, DYN_team_fkIDcountry).iGet(EROW_Key, _iTeam);
    int iScore = fnGetRankPoints(poDatabase, _iTeam);

    if (fnHas(g_aiSecondCountryRaces, _iRace))
    {
        const int iSecondCountry = DBS_CAccessor(poDatabase, DYN_team_fkIDcountry_second).iGet(EROW_Key, _iTeam);
        // Either country is enough and the points are given once, even if both are 17.
        if (iSecondCountry == g_iSecondCountryNation || iCountry == g_iSecondCountryNation)
            iScore += g_iSecondCountryPoints;
        return iScore;
    }
    for (const SWildcardTerm& roTerm : g_aoWildcardTerms)
    {
        if (!fnHas(roTerm.m_aiRaces, _iRace))
            continue;
        // The year is asked for only when the row allows the exception and the team is the one
        // concerned; in any other year that team is judged by its country like the rest.
        const bool bSpecialTeam = roTerm.m_bTeam30In2007 && _iTeam == g_iSpecialTeam &&
                                  RegFire0(fn_poEvent_GetCurrentYear()) == g_iSpecialYear;
        if (fnHas(roTerm.m_aiBestCountries, iCountry) || bSpecialTeam)
            iScore += roTerm.m_iBest;
        else if (fnHas(roTerm.m_aiNextCountries, iCountry))
            iScore += roTerm.m_iNext;
        else
            iScore += roTerm.m_iOtherwise;
        if (_iRace == g_iRegionalRace)
            iScore += m_fn_iCountRiders(_iTeam, 1, 1);
        return iScore;
    }
    // Reached only by races without a row in the table, so the home bonus never adds to a country
    // term.
    if (iCountry == DBS_CAccessor(poDatabase, STA_race_fkIDcountry).iGet(EROW_Key, _iRace))
        iScore += g_iHomePoints;
    return iScore;
}

// ---- Team tests ---------------------------------------------------------------------------------

int GM2_CGameProcess_InscriptionSeason::m_fn_iCountRiders(int _iTeam, int _iNationality, int _iRegional)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oNationality(poDatabase, DYN_cyclist_fkIDcountry);
    DBS_CAccessor oRegional(poDatabase, DYN_cyclist_gene_i_regional);
    int iCount = 0;
    GM2_fnForEachTeamRider(poDatabase, _iTeam, [&](int _iIndex) {
        const bool bCounted = _iRegional == -1 ? oNationality.iGet(EROW_Index, _iIndex) == _iNationality
                                               : oRegional.iGet(EROW_Index, _iIndex) == _iRegional;
        iCount += bCounted ? 1 : 0;
    });
    return iCount;
}

// Type and nationality must belong to the same rider. Once one is found, the short-circuit keeps
// the result true and spares the remaining riders' reads.
bool GM2_CGameProcess_InscriptionSeason::m_fn_bHasLeaderOfType(int _iTeam, int _iLeaderType, int _iNationality)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oNationality(poDatabase, DYN_cyclist_fkIDcountry);
    DBS_CAccessor oLeaderType(poDatabase, DYN_cyclist_fkIDtype_leader);
    bool bFound = false;
    GM2_fnForEachTeamRider(poDatabase, _iTeam, [&](int _iIndex) {
        bFound = bFound || (oLeaderType.iGet(EROW_Index, _iIndex) == _iLeaderType &&
                            (_iNationality == -1 || oNationality.iGet(EROW_Index, _iIndex) == _iNationality));
    });
    return bFound;
}

// The maximum starts at 0, so a team without riders fails the proposal test, whose limits are far
// above that. The characteristic is asked for by rider key, hence the conversion from the row
// index.
float GM2_CGameProcess_InscriptionSeason::s_fn_fGetBestCarac(int _iTeam, int _iIndex)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oKey(poDatabase, DYN_cyclist_IDcyclist);
    float fBest = 0.0f;
    GM2_fnForEachTeamRider(poDatabase, _iTeam, [&](int _iRider) {
        fBest = std::max(fBest, RegFire2(GetCyclistCarac(), _iIndex, oKey.GetRow(_iRider, EROW_Index, EROW_Key)));
    });
    return fBest;
}

// ---- Last year's palmares -----------------------------------------------------------------------

int GM2_CGameProcess_InscriptionSeason::m_fn_iCountPalmaresRows(int _iTeam, int _iRace, int _iBelowRank, bool _bStages)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    // The year comes from the last processed day, not from the current year signal: a processed
    // date in 2008 reads the rows of 2007.
    const int iYear = m_oProcessedDate.m_fn_iGetYear() - 1;
    DBS_CAccessor oYear(poDatabase, DYN_palmares_gene_i_year);
    DBS_CAccessor oRank(poDatabase, DYN_palmares_gene_i_rank);
    DBS_CAccessor oTeam(poDatabase, DYN_palmares_fkIDteam);
    DBS_CAccessor oCyclist(poDatabase, DYN_palmares_fkIDcyclist);
    DBS_CAccessor oStage(poDatabase, DYN_palmares_fkIDstage);
    DBS_CAccessor oRace(poDatabase, DYN_palmares_fkIDrace);
    DBS_CAccessor oKind(poDatabase, DYN_palmares_fkIDclassification);
    DBS_CAccessor oStageRace(poDatabase, STA_stage_fkIDrace);
    int iCount = 0;
    const int iNumRows = oYear.GetNumRows();
    for (int i = 0; i < iNumRows; ++i)
    {
        // The upper bound is exclusive. Rows without a rider, and rows whose rank is below 1, are
        // dropped before the stage is looked at.
        const int iRank = oRank.iGet(EROW_Index, i);
        if (oYear.iGet(EROW_Index, i) != iYear || oKind.iGet(EROW_Index, i) != g_iClassificationTime ||
            oTeam.iGet(EROW_Index, i) != _iTeam || oCyclist.iGet(EROW_Index, i) == 0 || iRank < 1 ||
            iRank >= _iBelowRank)
            continue;
        const int iStage = oStage.iGet(EROW_Index, i);
        // A stage of 0 marks a final classification row, so this keeps either the stage rows or
        // the final rows, never a mix.
        if ((iStage != 0) != _bStages)
            continue;
        // The palmares writes a stage row with race 0: its race is its stage's.
        int iRace = oRace.iGet(EROW_Index, i);
        // The key test guards the lookup: a row whose stage is not in the stage table keeps race 0
        // and so does not count for a real race.
        if (iStage != 0 && iRace == 0 && oStageRace.IsKey(iStage))
            iRace = oStageRace.iGet(EROW_Key, iStage);
        iCount += iRace == _iRace ? 1 : 0;
    }
    return iCount;
}

bool GM2_CGameProcess_InscriptionSeason::m_fn_bWonStageLastYear(int _iTeam, int _iRace)
{
    // A bound of 2 leaves rank 1 alone, so the rows counted are stage wins.
    const int iNumRows = m_fn_iCountPalmaresRows(_iTeam, _iRace, 2, true);
    VZ_ASSERT(iNumRows == 0 || iNumRows == 1,
              Basic_fnFormat("not a valid num rows! (team %d won %d stages of race %d)", _iTeam, iNumRows, _iRace));
    return iNumRows > 0;
}

bool GM2_CGameProcess_InscriptionSeason::m_fn_bTopFinishLastYear(int _iTeam, int _iTop, int _iRace)
{
    // One is added because the bound is exclusive: a top 3 asks for ranks below 4. Passing false
    // restricts the count to final classification rows.
    return m_fn_iCountPalmaresRows(_iTeam, _iRace, _iTop + 1, false) > 0;
}
