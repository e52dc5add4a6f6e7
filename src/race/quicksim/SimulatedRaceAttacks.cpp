// Who attacks and whether the attack succeeds: the race and stage favourites, the computer
// teams' baroudeurs, the breakaway with its catch, its shirt chances, its arrival and split,
// and the punchers with their catch.
#include "race/quicksim/SimulatedRace.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "rules/TourCoefficient.h"
#include "race/quicksim/XmlFunction.h"
#include "race/quicksim/XmlFunctionLib.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

namespace {

// How many favourites: a fifth of the field, between 5 and 20; the stage's first pass keeps a
// quarter, between 25 and 50.
// The most seconds a formula may put between two groups of one stage: half an hour, beyond the widest gap the libraries draw.
constexpr float SIMATTACK_MOST_GAP_SECONDS = 1800.0f;
// An integer share held between two bounds: a field of 180 gives 36 and is cut to 20, a field of
// 60 gives 12, a field of 20 gives 4 and is raised to 5.
constexpr int SIMATTACK_FAVOURITES_SHARE = 5;
constexpr int SIMATTACK_MIN_FAVOURITES = 5;
constexpr int SIMATTACK_MAX_FAVOURITES = 20;
// The wider first pass works the same way: 180 riders give 45, 80 give 20 and are raised to 25.
constexpr int SIMATTACK_PRESELECTION_SHARE = 4;
constexpr int SIMATTACK_MIN_PRESELECTION = 25;
constexpr int SIMATTACK_MAX_PRESELECTION = 50;
// Each stage left to race lets a rider this far behind (seconds) stay a race favourite; a rank
// below this keeps him one anyway.
constexpr float SIMATTACK_MARGIN_PER_STAGE = 120.0f;
// The test against this is a strict "below", so ranks 1 to 9 qualify whatever their time, and so
// does rank 0, which stands for no general classification yet.
constexpr int SIMATTACK_FAVOURITE_RANK = 10;
// Baroudeurs a computer team marks; race favourites and stage favourites use up the quota.
constexpr int SIMATTACK_BAROUDEURS_ONE_DAY = 2;
// Taken together with the two quotas below: a stage race team with one race favourite and one
// stage favourite marks 4 - 2 - 1 = 1 baroudeur, while a one-day team with a single race favourite
// marks none.
constexpr int SIMATTACK_BAROUDEURS_STAGE_RACE = 4;
constexpr int SIMATTACK_RACE_FAVOURITE_QUOTA = 2;
constexpr int SIMATTACK_STAGE_FAVOURITE_QUOTA = 1;
// A race favourite this close to the leader (seconds) is never let go; beyond, the peloton
// lets him go more easily the further he is, up to the far bound. In a stage race the riders
// at the top of the general classification (as many as there are race favourites) are watched
// the same way: the leader's team and the contenders' teams chase them down on any terrain,
// and the contenders mark each other in the mountains.
constexpr float SIMATTACK_TOO_CLOSE = 420.0f;
// An int, unlike the near bound, because the ratio helper takes whole-number bounds; the near
// bound is cast where the two are used together.
constexpr int SIMATTACK_FAR_FROM_LEADER = 900;
// A breakaway denied the shirt is held by the leader's team: its best-placed rider stays at
// least this far (seconds) behind the leader.
constexpr float SIMATTACK_SHIRT_MARGIN = 120.0f;
// A second rider of a team joins a group with this probability; a third never does.
constexpr float SIMATTACK_TEAMMATE_PROBABILITY = 0.15f;
// The chase work of a team-mate grows with his value between these bounds.
constexpr int SIMATTACK_TEAMMATE_LOW = 58;
constexpr int SIMATTACK_TEAMMATE_HIGH = 77;

// The lower bound wins over the size of the field, so the result can be larger than the number of
// riders. Callers that index a list with it must first limit it to the list's length.
int fnFavouriteCount(int _iNumCyclists, int _iShare, int _iMin, int _iMax)
{
    return std::clamp(_iNumCyclists / _iShare, _iMin, _iMax);
}

// As many race favourites, stage favourites or watched riders of the general classification
// as a field of that size has.
int fnFavouriteCount(int _iNumCyclists)
{
    return fnFavouriteCount(_iNumCyclists, SIMATTACK_FAVOURITES_SHARE, SIMATTACK_MIN_FAVOURITES, SIMATTACK_MAX_FAVOURITES);
}

// The team's riders that _fnWorks accepts, scored by the team-mate value formula, best first
// (the lowest negated value), and logged.
void fnScoreTeammates(CSimulatedPlayerTeam& _roTeam, XmlFunction* _poValue,
                      const std::function<bool(IRS2_CSimulatedCyclist*)>& _fnWorks)
{
    // The list belongs to the team and is rebuilt on each call, so the scores of the chase are
    // gone once the defence of the shirt is scored. What must outlive that is copied to the rider,
    // as the catch does with the chase value.
    _roTeam.m_vecTeammateScores.clear();
    XmlFunctionContext& roValueLib = *_poValue->m_fn_poGetLib();
    for (IRS2_CSimulatedCyclist* poCyclist : _roTeam.m_vecCyclists)
    {
        if (!_fnWorks(poCyclist))
            continue;
        // The formula reads its inputs from the variables of its own library, so the rider has to
        // be copied in before the evaluation at the end of the loop body; otherwise he would be
        // scored with the previous rider's values.
        poCyclist->m_fn_vCopyInto(roValueLib, false);
        roValueLib.m_fn_vLog(1, poCyclist->m_szName);
        roValueLib.m_fn_vNewLine(1);
        _roTeam.m_vecTeammateScores.emplace_back(poCyclist, -_poValue->m_fn_fEvaluate());
    }
    // The position in this list later serves as the team-mate's rank in the work formulas, so the
    // order matters. Being stable, the sort leaves equal riders in the order of the team.
    std::stable_sort(_roTeam.m_vecTeammateScores.begin(), _roTeam.m_vecTeammateScores.end(),
                     [](const auto& _roA, const auto& _roB) { return _roA.second < _roB.second; });
    _roTeam.m_fn_vLogTeammateScores();
}

} // namespace

int IRS2_CSimulatedRace::s_fn_iTruncate(float _fValue)
{
    // Not a number has to be caught first: it fails both comparisons below and would reach the
    // cast, which is undefined for it.
    if (std::isnan(_fValue))
        return 0;
    // INT_MAX is not exact as a float and becomes 2147483648, one past the int range. Comparing
    // with >= therefore stops that value too; the next lower float, 2147483520, fits and is cast
    // normally.
    if (_fValue >= static_cast<float>(INT_MAX))
        return INT_MAX;
    if (_fValue <= static_cast<float>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(_fValue);
}

void IRS2_CSimulatedRace::s_fn_vSortScores(TScoredList& _roList)
{
    // The scores are negated values, so ascending order puts the best rider first: values 70 and
    // 64 are stored as -70 and -64, and -70 leads. Riders with equal scores stay in the order in
    // which they were added.
    std::stable_sort(_roList.begin(), _roList.end(), [](const auto& _roA, const auto& _roB) { return _roA.second < _roB.second; });
}

float IRS2_CSimulatedRace::m_fn_fEvaluate(EFormula _eFormula) const
{
    XmlFunction* poFormula = m_apoFormulas[_eFormula];
    if (!VZ_CHECK(poFormula != nullptr, "no formula for this step of the simulation"))
        return 0.0f;
    // Evaluated once and kept, so that the value tested, reported and returned is the same one
    // even if the formula draws at random.
    const float fValue = poFormula->m_fn_fEvaluate();
    // A gap between groups is a stage's seconds: a library whose draws go beyond it (bounds
    // in order but far too wide) would put days into the classification. Not a number is no
    // value for any formula. Either is told once a stage and the nearest sound value taken.
    const bool bGap = s_fn_bIsGapFormula(_eFormula);
    // The bound applies to both signs, and only to gap formulas; any other formula passes as long
    // as its value is finite.
    if (std::isfinite(fValue) && (!bGap || std::fabs(fValue) <= SIMATTACK_MOST_GAP_SECONDS))
        return fValue;
    // For a gap, 90000 becomes 1800 and minus infinity becomes -1800, while not a number becomes
    // 0. A formula that is not a gap ends here only with an infinite value or not a number, and
    // gives 0 in both cases.
    const float fTaken = bGap && !std::isnan(fValue) ? std::clamp(fValue, -SIMATTACK_MOST_GAP_SECONDS, SIMATTACK_MOST_GAP_SECONDS) : 0.0f;
    // One bit per formula, because many formulas are evaluated once per rider and would otherwise
    // repeat the same report for the whole field. The bit set is mutable since evaluating is
    // const.
    if (!m_oOutOfRangeTold.test(static_cast<std::size_t>(_eFormula)))
    {
        m_oOutOfRangeTold.set(static_cast<std::size_t>(_eFormula));
        VZ_REPORT("formula in range",
                  Basic_fnFormat("%s: the formula %s gives %g%s: %g taken", m_strStageName.c_str(), poFormula->m_fn_strGetName().c_str(),
                                 static_cast<double>(fValue), bGap ? " seconds, beyond any gap of a stage" : "",
                                 static_cast<double>(fTaken)));
    }
    return fTaken;
}

bool IRS2_CSimulatedRace::s_fn_bIsGapFormula(EFormula _eFormula)
{
    // A new formula that gives seconds between groups has to be listed here; through the default
    // branch it would only be checked for being finite and could return a gap of any size. The
    // threshold for taking the shirt is held to the same bound.
    switch (_eFormula)
    {
    case eFormula_MaxTimeFromWhichLeaderShirtCantBeTaken:
    case eFormula_DifferenceGroup1:
    case eFormula_DifferenceGroup2:
    case eFormula_DifferenceGroup3:
    case eFormula_DifferenceShirtTakenGroup1:
    case eFormula_DifferenceShirtTakenGroup2:
    case eFormula_DifferenceShirtTakenGroup3:
    case eFormula_PunchersDifference:
    case eFormula_TimeDiffGrupettoInSec:
    case eFormula_TimeDiffInterGroupInSec1:
    case eFormula_TimeDiffInterGroupInSec2:
    case eFormula_TimeDiffInterGroupInSec3:
    case eFormula_TimeDiffGroupGroupInSec1:
    case eFormula_TimeDiffGroupGroupInSec2:
    case eFormula_TimeDiffGroupGroupInSec3: return true;
    default: return false;
    }
}

float* IRS2_CSimulatedRace::m_fn_pfGetVariable(EFormula _eFormula, const char* _szName) const
{
    // Stands in when the formula is absent, so callers can write through the result without a
    // test. It is shared by all such calls and no formula reads it.
    static float s_fNoVariable = 0.0f;
    XmlFunction* poFormula = m_apoFormulas[_eFormula];
    if (poFormula == nullptr)
        return &s_fNoVariable;
    // The variable belongs to the library, not to the formula: a value written through one formula
    // is seen by every formula of the same library and stays until it is written again.
    return poFormula->m_fn_poGetLib()->m_fn_pfGetVariable(_szName);
}

float IRS2_CSimulatedRace::m_fn_fGetLengthRatio() const
{
    return Math_fnGetRatioFloatInt(m_fLength, 150, 250);
}

// ---- favourites and baroudeurs ----

void IRS2_CSimulatedRace::m_fn_vChooseFavourites(std::map<int, CSimulatedTeam>& _mapTeams)
{
    // The order is required: marking the baroudeurs reads both favourite ranks, so these must be
    // settled for all riders before the first team is handled. In a one-day race the stage ranks
    // are left as they were.
    m_fn_vComputeRaceFavourites();
    if (m_iOneDay == 0)
        m_fn_vComputeStageFavourites();
    for (auto& [iTeamID, roTeam] : _mapTeams)
        m_fn_vMarkBaroudeurs(roTeam);
}

void IRS2_CSimulatedRace::m_fn_vComputeRaceFavourites()
{
    IRS2_SIMLOG(*this, "D\xe9termination de la liste des favoris de la course");
    const int iNumCyclists = static_cast<int>(m_vecSimulatedCyclists.size());
    TScoredList vecList;
    for (const auto& poCyclist : m_vecSimulatedCyclists)
        vecList.emplace_back(poCyclist.get(), -fn_fGetTourCoefficient(m_poDatabase, poCyclist->m_iID, m_iTypeTour));
    s_fn_vSortScores(vecList);
    // The count never falls below 5, so it is limited to the field before it is used as an index.
    const int N = std::min(fnFavouriteCount(iNumCyclists), iNumCyclists);
    float fBest = FLT_MAX;
    for (int i = 0; i < N; ++i)
        fBest = std::min(fBest, vecList[i].first->m_fn_fGetClassificationTime());
    // The current stage counts as one still to race: in a race of 21 stages the margin is 21 * 120
    // = 2520 seconds on stage 1 and 120 seconds on stage 21.
    const float fMargin = static_cast<float>(m_iNumStages - m_iStageNumber + 1) * SIMATTACK_MARGIN_PER_STAGE;
    int k = 0;
    // The rank given is the running count k, not the position in the list, so a rider passed over
    // leaves no hole: if positions 0 and 2 qualify, they get ranks 0 and 1. A rank of INT_MAX
    // means that the rider is no favourite.
    auto fnMark = [&](IRS2_CSimulatedCyclistBase& _roCyclist, int _iIndex) {
        _roCyclist.m_iRaceFavouriteRank = k;
        IRS2_SIMLOG(*this, "  * favoris de la course [%d|%d]: %s", k, _iIndex, _roCyclist.m_szName);
        ++k;
    };
    for (int i = 0; i < N; ++i)
    {
        IRS2_CSimulatedCyclistBase& roCyclist = *vecList[i].first;
        // The gap is measured from the best time among the first N riders of the list, which need
        // not be the time of the race leader. Either condition is enough to keep the rider.
        if (roCyclist.m_fn_fGetClassificationTime() - fBest <= fMargin ||
            roCyclist.m_fn_iGetClassificationRank() < SIMATTACK_FAVOURITE_RANK)
            fnMark(roCyclist, i);
    }
    if (k >= N)
        return;
    // Too few riders near the top of the general classification: the list is completed by
    // the general-classification ranks.
    for (int i = 0; i < iNumCyclists; ++i)
        vecList.emplace_back(vecList[i].first, static_cast<float>(vecList[i].first->m_fn_iGetClassificationRank()));
    s_fn_vSortScores(vecList);
    for (int i = 0; i < iNumCyclists && k < N; ++i)
        if (vecList[i].first->m_iRaceFavouriteRank == INT_MAX)
            fnMark(*vecList[i].first, i);
}

void IRS2_CSimulatedRace::m_fn_vComputeStageFavourites()
{
    IRS2_SIMLOG(*this, "D\xe9termination de la liste des favoris de l'\xe9tape");
    // Both variables below are set before the first score because the two passes evaluate formulas
    // with them. The split of the breakaway writes x again for its own scoring.
    XmlFunctionLib* poMain = m_apoLibs[eLib_Main].get();
    *poMain->m_fn_pfGetVariable("x") = 2.0f * m_fn_fGetLengthRatio();
    *poMain->m_fn_pfGetVariable("UseRandom") = 0.0f;
    const int iNumCyclists = static_cast<int>(m_vecSimulatedCyclists.size());
    // Scores one rider with either formula. Copying him in comes first since the formula sees only
    // the library's variables, and the sign is turned so that the ascending sort puts the best
    // first.
    auto fnScore = [&](IRS2_CSimulatedCyclistBase& _roCyclist, EFormula _eFormula) {
        _roCyclist.m_fn_vCopyInto(*poMain, false);
        poMain->m_fn_vLog(1, _roCyclist.m_szName);
        poMain->m_fn_vNewLine(1);
        return -m_fn_fEvaluate(_eFormula);
    };
    TScoredList vecFirst;
    for (const auto& poCyclist : m_vecSimulatedCyclists)
        vecFirst.emplace_back(poCyclist.get(), fnScore(*poCyclist, eFormula_PreClassification));
    s_fn_vSortScores(vecFirst);
    // The first pass only narrows the field: with 180 riders 45 go on to the sprint formula and 20
    // of them become favourites. The limit by the list size matters for fields under 25 riders,
    // where the lower bound exceeds the field.
    const int N1 = std::min(fnFavouriteCount(iNumCyclists, SIMATTACK_PRESELECTION_SHARE, SIMATTACK_MIN_PRESELECTION,
                                             SIMATTACK_MAX_PRESELECTION),
                            static_cast<int>(vecFirst.size()));
    TScoredList vecSecond;
    for (int i = 0; i < N1; ++i)
        vecSecond.emplace_back(vecFirst[i].first, fnScore(*vecFirst[i].first, eFormula_ClassificationSprint));
    s_fn_vSortScores(vecSecond);
    const int N2 = std::min(fnFavouriteCount(iNumCyclists), static_cast<int>(vecSecond.size()));
    for (int i = 0; i < N2; ++i)
    {
        // Set even for a rider who is already a race favourite; he then holds both ranks, and the
        // code that reads them tests the race rank first.
        vecSecond[i].first->m_iStageFavouriteRank = i;
        IRS2_SIMLOG(*this, "  * favoris de l'\xe9tape [%d]: %s", i, vecSecond[i].first->m_szName);
    }
}

void IRS2_CSimulatedRace::m_fn_vMarkBaroudeurs(CSimulatedTeam& _roTeam)
{
    // The quota goes down for each favourite of the team and may end below zero: two race
    // favourites and one stage favourite in a stage race give 4 - 4 - 1 = -1.
    int iQuota = m_iOneDay != 0 ? SIMATTACK_BAROUDEURS_ONE_DAY : SIMATTACK_BAROUDEURS_STAGE_RACE;
    _roTeam.m_vecCandidates.clear();
    for (IRS2_CSimulatedCyclistBase* poCyclist : _roTeam.m_vecCyclists)
    {
        // A favourite is a favourite once, by his stronger standing.
        if (poCyclist->m_iRaceFavouriteRank != INT_MAX)
            iQuota -= SIMATTACK_RACE_FAVOURITE_QUOTA;
        else if (poCyclist->m_iStageFavouriteRank != INT_MAX)
            iQuota -= SIMATTACK_STAGE_FAVOURITE_QUOTA;
        else
            _roTeam.m_vecCandidates.emplace_back(poCyclist, 0.0f);
    }
    // Leaves before the scoring, so a team without places costs no evaluation. The candidates then
    // keep the score of 0 they were entered with.
    if (iQuota <= 0)
    {
        IRS2_SIMLOG(*this, " - l'\xe9quipe %s n'a pas de baroudeur", _roTeam.m_szName);
        return;
    }
    XmlFunction* poFormula = m_apoFormulas[eFormula_BaroudeurIA];
    XmlFunctionLib& roLib = *m_apoLibs[eLib_Main];
    for (auto& [poCyclist, fScore] : _roTeam.m_vecCandidates)
    {
        poCyclist->m_fn_vCopyInto(roLib, true);
        roLib.m_fn_vLog(1, poCyclist->m_szName);
        roLib.m_fn_vNewLine(1);
        fScore = -poFormula->m_fn_fEvaluate();
    }
    s_fn_vSortScores(_roTeam.m_vecCandidates);
    // A team can have fewer candidates than places; all of them are then marked.
    const int iNumMarked = std::min(iQuota, static_cast<int>(_roTeam.m_vecCandidates.size()));
    for (int i = 0; i < iNumMarked; ++i)
    {
        _roTeam.m_vecCandidates[i].first->m_iBaroudeur = 1;
        IRS2_SIMLOG(*this, " - l'\xe9quipe %s marque comme baroudeur %s", _roTeam.m_szName,
                    _roTeam.m_vecCandidates[i].first->m_szName);
    }
}

// ---- the breakaway ----

bool IRS2_CSimulatedRace::m_fn_bIsGeneralContender(const IRS2_CSimulatedCyclistBase& _roCyclist, int _iContenders) const
{
    // Rank 0: no general classification yet.
    const int iRank = _roCyclist.m_fn_iGetClassificationRank();
    // The lower bound is needed because rank 0 would otherwise pass as better than first. With 20
    // contenders the ranks 1 to 20 qualify, and in a one-day race nobody does.
    return m_iOneDay == 0 && iRank >= 1 && iRank <= _iContenders;
}

bool IRS2_CSimulatedRace::m_fn_bAcceptInGroup(const IRS2_CSimulatedCyclistBase& _roCyclist, const IRS2_CSimulatedGroup& _roGroup)
{
    const int iNumTeammates = _roGroup.m_fn_iCountTeam(_roCyclist.m_iTeamID);
    if (iNumTeammates == 0)
        return true;
    if (iNumTeammates >= 2)
    {
        // The literal is cut after the escape on purpose: a hexadecimal escape takes in every
        // hexadecimal digit that follows, so a letter from a to f right behind it would become
        // part of the number. Other messages are cut for the same reason.
        IRS2_SIMLOG(*this, "  %s n'est pas accept\xe9 dans le groupe (punchers ou echapp\xe9" "e) a cause de ses 2 \xe9quipiers",
                    _roCyclist.m_szName);
        return false;
    }
    // Drawn only when exactly one team-mate is in the group, so the number of draws used depends
    // on the order in which riders are tried. A test that feeds fixed draws has to take this into
    // account.
    const float r = m_fn_fDraw();
    if (r < SIMATTACK_TEAMMATE_PROBABILITY)
    {
        IRS2_SIMLOG(*this, "  %s est accept\xe9 dans le groupe (punchers ou echapp\xe9" "e) avec son equipier", _roCyclist.m_szName);
        return true;
    }
    // The 0.15 in this text is typed by hand and has to follow the constant for the team-mate
    // probability.
    IRS2_SIMLOG(*this,
                "  %s n'est pas accept\xe9 dans le groupe (punchers ou echapp\xe9" "e) a cause de son equipier : rand=%.2f > 0.15",
                _roCyclist.m_szName, r);
    return false;
}

void IRS2_CSimulatedRace::m_fn_vFillGroup(IRS2_CSimulatedGroup& _roGroup, const SCandidates& _roFirst,
                                          const SCandidates& _roSecond, int IRS2_CSimulatedCyclistBase::*_piMark)
{
    // The mark is a pointer to a member, which lets the breakaway and the punchers share this code
    // while each sets its own flag. The scores in the lists are negated, hence the absolute value
    // in the log.
    auto fnJoin = [&](const TScoredList::value_type& _roEntry, const char* _szKind) {
        _roGroup.m_fn_vAddCyclist(_roEntry.first);
        _roEntry.first->*_piMark = 1;
        IRS2_SIMLOG(*this, "  * cycliste %s: %s (score %.2f)", _szKind, _roEntry.first->m_szName, std::fabs(_roEntry.second));
    };
    // The count is the number of riders tried, not taken: one refused because of his team-mates is
    // not replaced, so the group may end smaller than asked.
    const int iFirstEnd = std::min(_roFirst.m_iCount, static_cast<int>(_roFirst.m_roList.size()));
    for (int i = 0; i < iFirstEnd; ++i)
        if (m_fn_bAcceptInGroup(*_roFirst.m_roList[i].first, _roGroup))
            fnJoin(_roFirst.m_roList[i], _roFirst.m_szKind);
    // A rider already taken from the first list leaves his place to the next one.
    int iLimit = _roSecond.m_iCount;
    // The limit moves only past riders who are already in: with a count of 3 and one such rider
    // among the first three, positions 0 to 3 are looked at. A refused rider still uses up his
    // place. The end of the list stops the loop in any case.
    for (int i = 0; i < iLimit && i < static_cast<int>(_roSecond.m_roList.size()); ++i)
    {
        // This test has to come before the team-mate rule, which would otherwise count the rider
        // himself as his own team-mate and might add him twice.
        if (_roGroup.m_fn_bContains(_roSecond.m_roList[i].first))
            ++iLimit;
        else if (m_fn_bAcceptInGroup(*_roSecond.m_roList[i].first, _roGroup))
            fnJoin(_roSecond.m_roList[i], _roSecond.m_szKind);
    }
}

IRS2_CSimulatedGroup* IRS2_CSimulatedRace::m_fn_poCreateBreakAway()
{
    const int iNumCyclists = static_cast<int>(m_vecSimulatedCyclists.size());
    // The formula's value is cut to a whole number and held between none and the whole field, so
    // an extreme value cannot ask for a negative or oversized group.
    const int g = std::clamp(s_fn_iTruncate(m_fn_fEvaluate(eFormula_BreakAwayNumCyclists)), 0, iNumCyclists);
    // The good riders get roughly 40 to 60 percent of the places, in whole numbers: for 7 riders
    // between 2 and 4, for a single one 0, so that he comes from the other list. This draw goes
    // directly to the generator, so replacing m_fn_fDraw does not change it.
    const int iNumGood = fn_poGetRandom()->m_fn_iGetIntRange(4 * g / 10, 6 * g / 10);
    const int iNumOthers = g - iNumGood;
    IRS2_SIMLOG(*this, "  -> %d bons / %d divers", iNumGood, iNumOthers);

    XmlFunctionLib& roLib = *m_apoLibs[eLib_BreakAway];
    float* pfSameCountry = roLib.m_fn_pfGetVariable("SameCountry");
    float* pfBaroudeur = roLib.m_fn_pfGetVariable("BaroudeurIA");
    float* pfDays = roLib.m_fn_pfGetVariable("DaysSinceLastBreakaway");
    TScoredList vecGood;
    TScoredList vecOthers;
    const int iContenders = fnFavouriteCount(iNumCyclists);
    for (const auto& poCyclist : m_vecSimulatedCyclists)
    {
        IRS2_CSimulatedCyclistBase& roCyclist = *poCyclist;
        // The flag is what allows the cast: only a rider of the player has the fields written
        // below, which keep why he was held back or how he scored.
        auto* poPlayerCyclist = roCyclist.m_iPlayerCyclist != 0 ? static_cast<IRS2_CSimulatedCyclist*>(&roCyclist) : nullptr;
        const bool bFavourite = roCyclist.m_iRaceFavouriteRank != INT_MAX;
        if (bFavourite || m_fn_bIsGeneralContender(roCyclist, iContenders))
        {
            // The gap to the race leader in seconds. The leader himself has 0 and so falls under
            // the near bound whenever he is watched.
            const float d = roCyclist.m_fn_fGetClassificationTime() - m_fLeaderTime;
            if (d <= SIMATTACK_TOO_CLOSE)
            {
                if (poPlayerCyclist != nullptr)
                    poPlayerCyclist->m_iTooClose = 1;
                continue;
            }
            // In a race of 21 stages this holds from stage 9 on, the first where 7 < stage - 1.
            // Before that, a watched rider more than 420 seconds behind goes on to the scoring
            // without a draw.
            if (m_fn_bPastFirstThird())
            {
                const float h = Math_fnGetRatioFloatInt(d, static_cast<int>(SIMATTACK_TOO_CLOSE), SIMATTACK_FAR_FROM_LEADER);
                const float t = m_fn_fDraw();
                if (bFavourite)
                    IRS2_SIMLOG(*this, "  >>> %s est favori de la course mais loin au g\xe9n\xe9ral: test %.2f < %.2f",
                                roCyclist.m_szName, t, h);
                else
                    IRS2_SIMLOG(*this, "  >>> %s est %d\xe8me du g\xe9n\xe9ral mais loin: test %.2f < %.2f", roCyclist.m_szName,
                                roCyclist.m_fn_iGetClassificationRank(), t, h);
                // The further behind the leader, the higher the ratio and the more often the rider
                // is let go: with a ratio of 0.25 a draw of 0.60 holds him back and one of 0.20
                // lets him through.
                if (h < t)
                {
                    if (poPlayerCyclist != nullptr)
                        poPlayerCyclist->m_iRefusedByDraw = 1;
                    continue;
                }
            }
        }
        // Copying the rider and writing the three variables below must both come before the two
        // evaluations, as they are the inputs for this rider.
        roCyclist.m_fn_vCopyInto(roLib, true);
        *pfSameCountry = roCyclist.m_iCountry == m_iRaceCountry ? 1.0f : 0.0f;
        *pfBaroudeur = static_cast<float>(roCyclist.m_iBaroudeur);
        *pfDays = static_cast<float>(roCyclist.m_iDaysSinceBreakAway);
        roLib.m_fn_vLog(1, roCyclist.m_szName);
        roLib.m_fn_vNewLine(1);
        const float o = m_fn_fEvaluate(eFormula_OtherCyclists);
        const float q = m_fn_fEvaluate(eFormula_GoodCyclists);
        // The same rider goes into both lists under different scores. That is why filling the
        // group has to check whether someone from the second list is already in.
        vecGood.emplace_back(&roCyclist, -q);
        vecOthers.emplace_back(&roCyclist, -o);
        if (poPlayerCyclist != nullptr)
            poPlayerCyclist->m_fBreakAwayScore = std::max(q, o);
    }
    s_fn_vSortScores(vecGood);
    s_fn_vSortScores(vecOthers);
    m_fn_vLogScoredList("liste des divers", vecOthers);
    m_fn_vLogScoredList("liste des bons", vecGood);

    // A new group handed back as a plain pointer; nothing here keeps hold of it, so the caller has
    // to take it over. The lists passed below are held by reference and need to last only for that
    // call.
    auto* poBreakAway = new IRS2_CSimulatedGroup(this, eSimulatedGroup_BreakAway);
    m_fn_vFillGroup(*poBreakAway, {vecGood, iNumGood, "bon"}, {vecOthers, iNumOthers, "divers"},
                    &IRS2_CSimulatedCyclistBase::m_iInBreakAway);
    return poBreakAway;
}

float IRS2_CSimulatedRace::m_fn_fGetBreakAwayCatchProbability(CSimulatedPlayerTeam& _roTeam, IRS2_CSimulatedGroup& _roBreakAway)
{
    IRS2_SIMLOG(*this, "Calcul de la probabilit\xe9 de rattrapper l'\xe9" "chapp\xe9" "e");
    float* pfTeamRank = m_fn_pfGetVariable(eFormula_ProbaBase, "TeamRank");
    float* pfTeammateRank = m_fn_pfGetVariable(eFormula_ProbaBase, "TeamateRank");
    _roTeam.m_iTeamRank = _roTeam.m_fn_iGetTeamRank(_roBreakAway, m_iStageNumber);
    *pfTeamRank = 0.0f;
    // The base is evaluated twice, first with rank 0 and then with the team's real rank. The first
    // value is only stored on the team; the probability goes on from the second, so the real rank
    // must be written in between.
    _roTeam.m_fBaseProbabilityRank0 = m_fn_fEvaluate(eFormula_ProbaBase);
    *pfTeamRank = static_cast<float>(_roTeam.m_iTeamRank);
    float p = m_fn_fEvaluate(eFormula_ProbaBase);
    _roTeam.m_fBaseProbability = p;
    IRS2_SIMLOG(*this, " - proba de base (rang  #%d) : %.2f", _roTeam.m_iTeamRank, p);
    *m_fn_pfGetVariable(eFormula_ProbaBase, "x") = m_fn_fGetLengthRatio();

    // A team-mate adds to the chase only if his tactic is that of a team-mate and he works against
    // this particular breakaway.
    fnScoreTeammates(_roTeam, m_apoFormulas[eFormula_TeamateValue], [&](IRS2_CSimulatedCyclist* _poCyclist) {
        return _poCyclist->m_fn_bIsTeammateTactic() && _poCyclist->m_fn_bWorksOnChase(_roBreakAway, m_iNumStages, m_iStageNumber, this);
    });
    for (std::size_t i = 0; i < _roTeam.m_vecTeammateScores.size(); ++i)
    {
        IRS2_CSimulatedCyclist& roCyclist = *_roTeam.m_vecTeammateScores[i].first;
        const float v = -_roTeam.m_vecTeammateScores[i].second;
        const float fRatio = Math_fnGetRatioFloatInt(v, SIMATTACK_TEAMMATE_LOW, SIMATTACK_TEAMMATE_HIGH);
        VZ_ASSERT(fRatio >= 0.0f && fRatio <= 1.0f, "teammate ratio out of [0, 1]");
        // The factor runs from 0.5 for a value at the low bound to 1.5 at the high one. A
        // team-mate with factor 1.5 and a work value of 0.04 adds 0.06 to the probability.
        const float f = 0.5f + fRatio;
        *pfTeammateRank = static_cast<float>(i);
        // Depends on the rank written just above, which is the position in the sorted list, so the
        // best team-mate is evaluated as number 0.
        const float w = m_fn_fEvaluate(eFormula_TeamateWork);
        p += w * f;
        roCyclist.m_fChaseValue = v;
        IRS2_SIMLOG(*this, "  - %s [equipier #%d] travaille sur l'\xe9" "chapp\xe9" "e a hauteur de %.2f * %.2f = %.0f%%",
                    roCyclist.m_szName, static_cast<int>(i), f, w, 100.0f * w * f);
    }
    // The part of the probability owed to the team-mates alone, kept apart from the base. The sum
    // itself is returned as it stands and is not held to 1.
    _roTeam.m_fTeamWork = p - _roTeam.m_fBaseProbability;
    IRS2_SIMLOG(*this, " -> proba finale = %.2f", p);
    return p;
}

float IRS2_CSimulatedRace::m_fn_fGetShirtTakenProbability(CSimulatedPlayerTeam& _roTeam, IRS2_CSimulatedGroup& _roBreakAway,
                                                         bool _bPlayerIsLeader)
{
    *m_fn_pfGetVariable(eFormula_ProbaBaseToKeepLeaderShirt, "PlayerIsLeader") = _bPlayerIsLeader ? 1.0f : 0.0f;
    // The formula gives the chance that the peloton keeps the shirt, while the method returns the
    // opposite. If the leader is not the player's, 0.7 here gives 0.3 at once and the player's
    // team has no influence.
    float k = m_fn_fEvaluate(eFormula_ProbaBaseToKeepLeaderShirt);
    IRS2_SIMLOG(*this, " - proba de base peloton garde le maillot de leader: %.2f", k);
    if (!_bPlayerIsLeader)
        return 1.0f - k;
    // Only riders with the order to defend the shirt count, and none who sits in the breakaway
    // himself.
    fnScoreTeammates(_roTeam, m_apoFormulas[eFormula_TeamateValue], [&](IRS2_CSimulatedCyclist* _poCyclist) {
        return !_roBreakAway.m_fn_bContains(_poCyclist) &&
               _poCyclist->m_oSettings.m_fn_bHasOrder(IRS2_eSimulationOrder_DefendLeaderShirt);
    });
    float* pfTeammateRank = m_fn_pfGetVariable(eFormula_TeamateWorkToKeepLeaderShirt, "TeamateRank");
    for (std::size_t i = 0; i < _roTeam.m_vecTeammateScores.size(); ++i)
    {
        const float v = -_roTeam.m_vecTeammateScores[i].second;
        // A narrower range than in the chase, from 0.7 to 1.3. Starting from 0.50, one team-mate
        // with work 0.10 and factor 1.3 raises the chance of keeping the shirt to 0.63, so 0.37 is
        // returned.
        const float f = 0.7f + 0.6f * Math_fnGetRatioFloatInt(v, SIMATTACK_TEAMMATE_LOW, SIMATTACK_TEAMMATE_HIGH);
        *pfTeammateRank = static_cast<float>(i);
        const float w = m_fn_fEvaluate(eFormula_TeamateWorkToKeepLeaderShirt);
        k += w * f;
        IRS2_SIMLOG(*this, "  - %s [equipier #%d] travaille pour reprendre le maillot jaune \xe0 hauteur de %.2f * %.2f = %.0f%%",
                    _roTeam.m_vecTeammateScores[i].first->m_szName, static_cast<int>(i), f, w, 100.0f * w * f);
    }
    IRS2_SIMLOG(*this, " -> proba finale = %.2f", k);
    return 1.0f - k;
}

void IRS2_CSimulatedRace::m_fn_vBreakAwayArrives(IRS2_CSimulatedGroup& _roBreakAway, CSimulatedPlayerTeam& _roTeam)
{
    if (m_iOneDay != 0)
    {
        m_fn_vBreakAwayArrivesClassic(_roBreakAway);
        return;
    }
    const float m = m_fn_fEvaluate(eFormula_MaxTimeFromWhichLeaderShirtCantBeTaken);
    const float b = _roBreakAway.m_fBestTime;
    // With a limit of 600 seconds a breakaway whose best rider is 400 behind can take the shirt,
    // and one whose best is 700 behind cannot; no probability is then worked out and no draw is
    // used.
    const bool bCan = b < m_fLeaderTime + m;
    IRS2_SIMLOG(*this, "Calcul de la probabilit\xe9 que l'\xe9" "chapp\xe9" "e prenne le maillot de leader");
    IRS2_SIMLOG(*this,
                " - Difference d'\xe9" "cart entre le meilleur de l'\xe9" "chapp\xe9" "e et le leader: %s  : BreakAway Can Take Leader Shirt = %d ",
                fn_szFormatSimulationTime(b - m_fLeaderTime), bCan ? 1 : 0);
    bool bTaken = false;
    if (bCan)
    {
        const bool bPlayerIsLeader = m_poLeader != nullptr && m_poLeader->m_iPlayerCyclist != 0;
        const float p = m_fn_fGetShirtTakenProbability(_roTeam, _roBreakAway, bPlayerIsLeader);
        const float r = m_fn_fDraw();
        bTaken = p > r;
        IRS2_SIMLOG(*this, " - Prise du maillot par l'\xe9" "chapp\xe9" "e: %d (fRand=%.2f fProbaBreakAwayTakeLeaderShirt=%.2f)",
                    bTaken ? 1 : 0, r, p);
    }
    *m_fn_pfGetVariable(eFormula_DifferenceShirtTakenGroup1, "MinTimeToTakeLeaderShirt") = b - m_fLeaderTime;
    *m_fn_pfGetVariable(eFormula_DifferenceShirtTakenGroup1, "MaxTimeFromWhichLeaderShirtCantBeTaken") = m;
    // Both formulas are picked from the same outcome that is passed on to the split, so all parts
    // of the breakaway use either the shirt formulas or the ordinary ones.
    float fLead = m_fn_fEvaluate(bTaken ? eFormula_DifferenceShirtTakenGroup1 : eFormula_DifferenceGroup1);
    // Denied the shirt, the breakaway is held: the leader's team keeps its best-placed rider
    // behind the leader.
    if (!bTaken && m_poLeader != nullptr && m_poLeader->m_fn_iGetClassificationRank() >= 1 && !_roBreakAway.m_fn_bContains(m_poLeader))
    {
        // With the best-placed rider 300 seconds behind, the lead is held to 180, which leaves him
        // 120 behind a leader who finishes in the first time. If he is only 90 behind, the bound
        // is 0 and the breakaway gains nothing.
        const float fHeld = std::max(0.0f, b - m_fLeaderTime - SIMATTACK_SHIRT_MARGIN);
        if (fLead > fHeld)
        {
            IRS2_SIMLOG(*this, " - l'\xe9quipe du leader tient l'\xe9" "chapp\xe9" "e \xe0 %s", fn_szFormatSimulationTime(fHeld));
            fLead = fHeld;
        }
    }
    // A smaller time is an earlier arrival, so the lead is subtracted. It is taken after the hold,
    // and the library variable below gets the same held value before the split evaluates the next
    // gaps.
    _roBreakAway.m_fTime = m_fFirstTime - fLead;
    *m_fn_pfGetVariable(eFormula_DifferenceGroup1, "DifferenceWithPelotonInSeconds_Group1") = fLead;
    m_fn_vSplitBreakAway(_roBreakAway, bTaken);
}

void IRS2_CSimulatedRace::m_fn_vBreakAwayArrivesClassic(IRS2_CSimulatedGroup& _roBreakAway)
{
    // A one-day race has no shirt to defend, so the ordinary formula applies without a hold. The
    // lead is still written to the library before the split, as in a stage race.
    const float fLead = m_fn_fEvaluate(eFormula_DifferenceGroup1);
    _roBreakAway.m_fTime = m_fFirstTime - fLead;
    *m_fn_pfGetVariable(eFormula_DifferenceGroup1, "DifferenceWithPelotonInSeconds_Group1") = fLead;
    m_fn_vSplitBreakAway(_roBreakAway, false);
}

void IRS2_CSimulatedRace::m_fn_vSplitBreakAway(IRS2_CSimulatedGroup& _roBreakAway, bool _bShirtTaken)
{
    *m_apoLibs[eLib_Main]->m_fn_pfGetVariable("x") = 2.0f * m_fn_fGetLengthRatio();
    // Scoring and sorting have to come before any split, because the parts are cut from the end of
    // the list: the weakest riders by this formula drop back.
    _roBreakAway.m_fn_vScore(m_apoFormulas[eFormula_PreClassificationSmallGroups], false, false, false);
    _roBreakAway.m_fn_vSort();

    const int iSize = _roBreakAway.m_fn_iGetNumCyclists();
    *m_fn_pfGetVariable(eFormula_BreakAwaySplitProbability, "NumCyclists") = static_cast<float>(iSize);
    const float p = m_fn_fEvaluate(eFormula_BreakAwaySplitProbability);
    const float r = m_fn_fDraw();
    IRS2_CSimulatedGroup* poPart2 = nullptr;
    IRS2_CSimulatedGroup* poPart3 = nullptr;
    if (p > r)
    {
        IRS2_SIMLOG(*this, "  L'\xe9" "chapp\xe9" "e Splitte (rand=%.2f,  SplitProba=%.2f)", r, p);
        // A single rider cannot split.
        if (iSize >= 2)
        {
            CRandom& roRandom = *fn_poGetRandom();
            // At least one rider drops and at least one stays in front. With 8 riders and a draw
            // of 5, the first 3 stay and the last 5 form the second part.
            const int o = roRandom.m_fn_iGetIntRange(1, iSize - 1);
            poPart2 = _roBreakAway.m_fn_poSplitOffLast(o);
            m_fn_vAppendGroup(poPart2, "Echapp\xe9" "e #2");
            if (o > 1)
            {
                // Draws of 0 and 1 leave the second part whole, so a third part has at least two
                // riders. The upper bound keeps one rider in the second part: of 5, a draw of 2
                // leaves 3 there and moves 2 to the third.
                const int t = roRandom.m_fn_iGetIntRange(0, o - 1);
                if (t > 1)
                {
                    poPart3 = poPart2->m_fn_poSplitOffLast(t);
                    m_fn_vAppendGroup(poPart3, "Echapp\xe9" "e #3");
                }
            }
        }
    }
    else
        IRS2_SIMLOG(*this, "  L'\xe9" "chapp\xe9" "e arrive Group\xe9" "e (rand=%.2f,  SplitProba=%.2f)", r, p);
    // The player is told of a split only when the breakaway did come apart.
    m_oOutcome.m_bBreakAwaySplit = poPart2 != nullptr;

    IRS2_SIMLOG(*this, " ");
    IRS2_SIMLOG(*this, "  Classement a l'interieur de l'\xe9" "chapp\xe9" "e avec la formule PreClassificationSmallGroups");
    _roBreakAway.m_fn_vLog();
    if (poPart2 != nullptr)
        poPart2->m_fn_vLog();
    if (poPart3 != nullptr)
        poPart3->m_fn_vLog();
    IRS2_SIMLOG(*this, " ");
    IRS2_SIMLOG(*this, "  Determination du temps final");
    _roBreakAway.m_fn_vLog();
    if (poPart2 != nullptr)
    {
        // The times are set from front to back: the first lead is already in the library, and this
        // one is written there before the third is evaluated.
        const float fLead2 = m_fn_fEvaluate(_bShirtTaken ? eFormula_DifferenceShirtTakenGroup2 : eFormula_DifferenceGroup2);
        poPart2->m_fTime = m_fFirstTime - fLead2;
        *m_fn_pfGetVariable(eFormula_DifferenceGroup2, "DifferenceWithPelotonInSeconds_Group2") = fLead2;
        poPart2->m_fn_vLog();
    }
    if (poPart3 != nullptr)
    {
        const float fLead3 = m_fn_fEvaluate(_bShirtTaken ? eFormula_DifferenceShirtTakenGroup3 : eFormula_DifferenceGroup3);
        poPart3->m_fTime = m_fFirstTime - fLead3;
        poPart3->m_fn_vLog();
    }
}

// ---- the punchers ----

IRS2_CSimulatedGroup* IRS2_CSimulatedRace::m_fn_poCreatePunchers()
{
    XmlFunctionLib& roLib = *m_apoLibs[eLib_Punchers];
    *roLib.m_fn_pfGetVariable("x") = 10.0f + 20.0f * m_fn_fGetLengthRatio();
    auto* poPunchers = new IRS2_CSimulatedGroup(this, eSimulatedGroup_Punchers);
    const int iNumCyclists = static_cast<int>(m_vecSimulatedCyclists.size());
    const int b = std::clamp(s_fn_iTruncate(m_fn_fEvaluate(eFormula_PunchersNumCyclists)), 0, iNumCyclists);
    // With a gap of 10 or more all places go to baroudeurs. Below that they get half, rounded
    // down: of 5 places 2 go to baroudeurs and 3 to leaders.
    const int iNumBaroudeurs = m_fTimeGap >= 10.0f ? b : b / 2;
    const int iNumLeaders = b - iNumBaroudeurs;
    IRS2_SIMLOG(*this, "  -> %d baroudeurs / %d leaders", iNumBaroudeurs, iNumLeaders);
    const int C = fnFavouriteCount(iNumCyclists);

    float* pfDaysBreakAway = roLib.m_fn_pfGetVariable("DaysSinceLastBreakaway");
    float* pfDaysPunchers = roLib.m_fn_pfGetVariable("DaysSinceLastPunchers");
    float* pfFailedBreakAway = roLib.m_fn_pfGetVariable("WasInFailedBreakAway");
    TScoredList vecBaroudeurs;
    TScoredList vecLeaders;
    // Whether the breakaway was caught has to be settled before this loop, since the first test
    // relies on it.
    for (const auto& poCyclist : m_vecSimulatedCyclists)
    {
        IRS2_CSimulatedCyclistBase& roCyclist = *poCyclist;
        // A rider of a breakaway that goes to the finish finishes with it, not with the
        // punchers as well.
        if (roCyclist.m_iInBreakAway != 0 && !m_oOutcome.m_bBreakAwayCaught)
            continue;
        // These exclusions bind computer riders only; a rider of the player may be a favourite or
        // high in the classification and still be scored.
        if (roCyclist.m_iPlayerCyclist == 0)
        {
            if (roCyclist.m_iRaceFavouriteRank != INT_MAX)
            {
                IRS2_SIMLOG(*this, "    x %s ne peut etre puncher (race favorite)", roCyclist.m_szName);
                continue;
            }
            if (roCyclist.m_iStageFavouriteRank != INT_MAX)
            {
                IRS2_SIMLOG(*this, "    x %s ne peut etre puncher (stage favorite)", roCyclist.m_szName);
                continue;
            }
            if (m_fn_bPastFirstThird() && roCyclist.m_fn_iGetClassificationRank() <= C)
            {
                IRS2_SIMLOG(*this, "    x %s ne peut etre puncher a cause de son classement:%d", roCyclist.m_szName,
                            roCyclist.m_fn_iGetClassificationRank());
                continue;
            }
        }
        // Of the riders who were in the breakaway, only those of a caught one get this far, so the
        // failed-breakaway variable written below is 1 for exactly them.
        roCyclist.m_fn_vCopyInto(roLib, true);
        *pfDaysBreakAway = static_cast<float>(roCyclist.m_iDaysSinceBreakAway);
        *pfDaysPunchers = static_cast<float>(roCyclist.m_iDaysSincePunchers);
        *pfFailedBreakAway = static_cast<float>(roCyclist.m_iInBreakAway);
        roLib.m_fn_vLog(1, roCyclist.m_szName);
        roLib.m_fn_vNewLine(1);
        // A list without places stays empty, which saves its evaluations. Each score is the sum of
        // two formulas, negated for the sort.
        if (iNumBaroudeurs > 0)
            vecBaroudeurs.emplace_back(&roCyclist, -(m_fn_fEvaluate(eFormula_PunchersBaroudeurs) +
                                                     m_fn_fEvaluate(eFormula_PunchersBaroudeursCharac)));
        if (iNumLeaders > 0)
            vecLeaders.emplace_back(&roCyclist,
                                    -(m_fn_fEvaluate(eFormula_PunchersLeaders) + m_fn_fEvaluate(eFormula_PunchersLeadersCharac)));
    }
    s_fn_vSortScores(vecBaroudeurs);
    s_fn_vSortScores(vecLeaders);
    for (const TScoredList* poList : {&vecBaroudeurs, &vecLeaders})
        for (std::size_t i = 0; i < poList->size(); ++i)
        {
            IRS2_CSimulatedCyclistBase* poCyclist = (*poList)[i].first;
            if (poCyclist->m_iPlayerCyclist == 0)
                continue;
            auto* poPlayerCyclist = static_cast<IRS2_CSimulatedCyclist*>(poCyclist);
            // Keeps the better of his positions in the two lists, as a share of the whole field:
            // position 9 among 180 riders gives 0.05. It can only lower the value already there.
            poPlayerCyclist->m_fPuncherRankRatio =
                std::min(poPlayerCyclist->m_fPuncherRankRatio, static_cast<float>(i) / static_cast<float>(iNumCyclists));
        }
    m_fn_vLogScoredList("liste des baroudeurs", vecBaroudeurs);
    m_fn_vLogScoredList("liste des leaders", vecLeaders);

    // The leaders are taken first, so a rider high in both lists enters as a leader and the
    // baroudeurs' list moves on to its next rider.
    m_fn_vFillGroup(*poPunchers, {vecLeaders, iNumLeaders, "leader"}, {vecBaroudeurs, iNumBaroudeurs, "baroudeur"},
                    &IRS2_CSimulatedCyclistBase::m_iInPunchers);
    return poPunchers;
}

float IRS2_CSimulatedRace::m_fn_fGetPunchersCatchProbability(IRS2_CSimulatedGroup& _roPunchers)
{
    IRS2_SIMLOG(*this, "Calcul de la probabilit\xe9 de rattrapper les puncheurs");
    // The line below gives x another scale than the one used when the punchers were chosen, so it
    // must be written again before the force and success formulas run.
    XmlFunctionLib& roLib = *m_apoLibs[eLib_Punchers];
    *roLib.m_fn_pfGetVariable("x") = 2.0f * m_fn_fGetLengthRatio();
    const int iSize = _roPunchers.m_fn_iGetNumCyclists();
    // An empty group counts as caught for certain. Leaving here also keeps the average below from
    // dividing by zero.
    if (iSize == 0)
        return 1.0f;
    float fSum = 0.0f;
    for (const IRS2_CSimulatedGroup::SEntry& roEntry : _roPunchers.m_vecEntries)
    {
        roEntry.first->m_fn_vCopyInto(roLib, false);
        fSum += m_fn_fEvaluate(eFormula_PuncherForce);
    }
    *roLib.m_fn_pfGetVariable("PuncherForceAverage") = fSum / static_cast<float>(iSize);
    // The formula gives the punchers' chance of success from the average force written just above:
    // 0.3 means that they are caught with 0.7.
    return 1.0f - m_fn_fEvaluate(eFormula_PuncherSuccessProba);
}
