// The peloton of a simulated stage: everybody not ahead in a breakaway or with the punchers,
// pre-ranked, its weakest riders in the grupetto, the rest cut into big groups and each big
// group into small groups where the scores drift apart; and the intermediate sprints and
// climbs, ranked before the peloton forms.
#include "race/quicksim/SimulatedRace.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Saturate.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/checkpoints/SprintList.h"
#include "race/quicksim/XmlFunction.h"
#include "race/quicksim/XmlFunctionLib.h"
#include "race/server/cyclist/AbstractCyclist.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// Fewer riders than this after the grupetto make one group.
constexpr int SIMPELOTON_MIN_FOR_GROUPS = 10;
// Stage length (km) over which a big group's finish spreads out.
constexpr int SIMPELOTON_SHORT_STAGE = 60;
// Raw characteristics a checkpoint contender needs, and the ceiling of a sprinter's climbing.
constexpr int SIMPELOTON_RAW_MOUNTAIN = 1;
constexpr int SIMPELOTON_RAW_SPRINT = 3;
constexpr float SIMPELOTON_CONTENDER_LEVEL = 70.0f;
constexpr float SIMPELOTON_SPRINTER_MAX_MOUNTAIN = 73.0f;
// The first race favourites leave the climbs to others.
constexpr int SIMPELOTON_TOP_FAVOURITES = 4;
// Contenders are put this far ahead of everyone in a checkpoint's ranking.
constexpr float SIMPELOTON_CONTENDER_BONUS = 10000.0f;
// Checkpoint types: 1 to 5 climbs, 6 the intermediate sprint.
constexpr int SIMPELOTON_FIRST_CLIMB = 1;
constexpr int SIMPELOTON_LAST_CLIMB = 5;
constexpr int SIMPELOTON_SPRINT = 6;

float fnRaw(const IRS2_CSimulatedCyclistBase& _roCyclist, int _iIndex)
{
    return _roCyclist.m_poCyclist != nullptr ? _roCyclist.m_poCyclist->m_fn_roGetCharacs().m_afRaw[_iIndex] : 0.0f;
}

// Never returns null: a rider without a cyclist object, or without values for this kind, gets one
// shared default set, so callers can read the fields directly.
const IRS2_SClassificationValues* fnClassification(const IRS2_CSimulatedCyclistBase& _roCyclist, int _iKind)
{
    static const IRS2_SClassificationValues s_oNone;
    if (_roCyclist.m_poCyclist == nullptr)
        return &s_oNone;
    const IRS2_SClassificationValues* poValues = _roCyclist.m_poCyclist->m_fn_roGetClassification().m_fn_pfGet(_iKind);
    return poValues != nullptr ? poValues : &s_oNone;
}

// Whether a computer rider has a place to defend in a checkpoint classification.
bool fnHasClassificationPlace(const IRS2_CSimulatedCyclistBase& _roCyclist, int _iKind, int _iRankBelow)
{
    const IRS2_SClassificationValues* poValues = fnClassification(_roCyclist, _iKind);
    // The rank limit is exclusive: with a limit of 5, rank 4 passes and rank 5 does not. A value
    // of zero fails whatever the rank.
    return poValues->m_fValue > 0.0f && poValues->m_iRank < _iRankBelow;
}

bool fnIsSprinter(const IRS2_CSimulatedCyclistBase& _roCyclist)
{
    return fnRaw(_roCyclist, SIMPELOTON_RAW_MOUNTAIN) < SIMPELOTON_SPRINTER_MAX_MOUNTAIN &&
           fnRaw(_roCyclist, SIMPELOTON_RAW_SPRINT) > SIMPELOTON_CONTENDER_LEVEL;
}

bool fnIsClimber(const IRS2_CSimulatedCyclistBase& _roCyclist)
{
    return _roCyclist.m_iRaceFavouriteRank > SIMPELOTON_TOP_FAVOURITES &&
           fnRaw(_roCyclist, SIMPELOTON_RAW_MOUNTAIN) > SIMPELOTON_CONTENDER_LEVEL;
}

// Puts the group's contenders ahead of everyone else.
void fnFavourContenders(IRS2_CSimulatedGroup& _roGroup, const IRS2_CSimulatedGroup& _roContenders)
{
    // Lower scores rank ahead, so the bonus is subtracted: a contender at 35 drops to -9965 and
    // passes a rider at -120. It only changes scores, so it belongs after the scoring and before
    // the sort.
    for (IRS2_CSimulatedGroup::SEntry& roEntry : _roGroup.m_vecEntries)
        if (_roContenders.m_fn_bContains(roEntry.first))
            roEntry.second -= SIMPELOTON_CONTENDER_BONUS;
}

} // namespace

// ---- the peloton ----

IRS2_CSimulatedGroup* IRS2_CSimulatedRace::m_fn_poResolvePeloton()
{
    return m_fn_poSplitPeloton(m_fn_poCreatePeloton());
}

// Gives each rider who is not ahead a negated sum of two formula results and his general support,
// then sorts. The split depends on that order, because it cuts groups off both ends. The returned
// group belongs to the caller.
IRS2_CSimulatedGroup* IRS2_CSimulatedRace::m_fn_poCreatePeloton()
{
    // The literal is broken after the escape because a hex escape takes in every hex digit that
    // follows, here the "a".
    IRS2_SIMLOG(*this, "Cr\xe9" "ation du peloton");
    auto* poPeloton = new IRS2_CSimulatedGroup(this, eSimulatedGroup_Peloton);
    for (const auto& poCyclist : m_vecSimulatedCyclists)
    {
        // Riders of a caught attack fall back into the peloton, so the outcome flags must be
        // settled before this loop.
        const bool bAhead = (poCyclist->m_iInBreakAway != 0 && !m_oOutcome.m_bBreakAwayCaught) ||
                            (poCyclist->m_iInPunchers != 0 && !m_oOutcome.m_bPunchersCaught);
        if (!bAhead)
            poPeloton->m_fn_vAddCyclist(poCyclist.get());
    }
    IRS2_SIMLOG(*this, " - nombre de cyclistes : %d", poPeloton->m_fn_iGetNumCyclists());

    XmlFunctionLib& roMain = *m_apoLibs[eLib_Main];
    XmlFunctionLib& roPeloton = *m_apoLibs[eLib_Peloton];
    *roMain.m_fn_pfGetVariable("UseRandom") = 1.0f;
    *roMain.m_fn_pfGetVariable("x") = 2.0f * m_fn_fGetLengthRatio();
    // Looked up once, then refilled for each rider before the modifying formula is evaluated.
    // Helpers are counted for player riders only, and the failed attack values are 0 unless that
    // attack was caught.
    float* pfFallen = roPeloton.m_fn_pfGetVariable("HasFallen");
    float* pfPuncture = roPeloton.m_fn_pfGetVariable("HadPuncture");
    float* pfTeammates = roPeloton.m_fn_pfGetVariable("NumTeamates");
    float* pfFailedBreakAway = roPeloton.m_fn_pfGetVariable("WasInFailedBreakAway");
    float* pfFailedPunchers = roPeloton.m_fn_pfGetVariable("WasInFailedPunchers");
    for (IRS2_CSimulatedGroup::SEntry& roEntry : poPeloton->m_vecEntries)
    {
        const IRS2_CSimulatedCyclistBase& roCyclist = *roEntry.first;
        roCyclist.m_fn_vCopyInto(roMain, true);
        roMain.m_fn_vLog(1, roCyclist.m_szName);
        roMain.m_fn_vNewLine(1);
        const float s1 = m_fn_fEvaluate(eFormula_PreClassification);
        *pfFallen = static_cast<float>(roCyclist.m_iFell);
        *pfPuncture = static_cast<float>(roCyclist.m_iPuncture);
        *pfTeammates = roCyclist.m_iPlayerCyclist != 0 ? static_cast<float>(poPeloton->m_fn_iCountHelpers(&roCyclist)) : 0.0f;
        *pfFailedBreakAway = m_oOutcome.m_bBreakAwayCaught ? static_cast<float>(roCyclist.m_iInBreakAway) : 0.0f;
        *pfFailedPunchers = m_oOutcome.m_bPunchersCaught ? static_cast<float>(roCyclist.m_iInPunchers) : 0.0f;
        roPeloton.m_fn_vLog(1, roCyclist.m_szName);
        roPeloton.m_fn_vNewLine(1);
        const float s2 = m_fn_fEvaluate(eFormula_ModifOnPreClassification);
        // Negated so that the highest total sorts first: 40 + 5 + 2 gives -47, which ranks ahead
        // of -30.
        roEntry.second = -(s1 + s2 + m_fn_fGetGeneralSupport(roCyclist));
    }
    poPeloton->m_fn_vSort();
    IRS2_SIMLOG(*this, " --- Classement du peloton apr\xe8s PreClassification ---");
    poPeloton->m_fn_vLog();
    IRS2_SIMLOG(*this, " -----------------------------------------------------");
    return poPeloton;
}

// A selector formula picks which of three formulas gives the gap in seconds. It is cut to a whole
// number, so 2.9 picks the second; anything but 1 or 2 falls to the third.
float IRS2_CSimulatedRace::m_fn_fGetTimeDiffGroupGroup()
{
    switch (s_fn_iTruncate(m_fn_fEvaluate(eFormula_TimeDiffGroupGroupSelector)))
    {
    case 1: return m_fn_fEvaluate(eFormula_TimeDiffGroupGroupInSec1);
    case 2: return m_fn_fEvaluate(eFormula_TimeDiffGroupGroupInSec2);
    default: return m_fn_fEvaluate(eFormula_TimeDiffGroupGroupInSec3);
    }
}

float IRS2_CSimulatedRace::m_fn_fGetTimeDiffInterGroup()
{
    switch (s_fn_iTruncate(m_fn_fEvaluate(eFormula_TimeDiffInterGroupSelector)))
    {
    case 1: return m_fn_fEvaluate(eFormula_TimeDiffInterGroupInSec1);
    case 2: return m_fn_fEvaluate(eFormula_TimeDiffInterGroupInSec2);
    default: return m_fn_fEvaluate(eFormula_TimeDiffInterGroupInSec3);
    }
}

// Cuts the grupetto off the back of the ranked peloton, the first group off the front, then the
// middle groups, and keeps the remainder as the last one. Each big group's time starts from the
// one ahead, so they must be classified in this order.
IRS2_CSimulatedGroup* IRS2_CSimulatedRace::m_fn_poSplitPeloton(IRS2_CSimulatedGroup* _poPeloton)
{
    const int b = _poPeloton->m_fn_iGetNumCyclists();
    // The clamp keeps the count within the riders present whatever the formula returns. With 150
    // riders and a fraction of 0.15, 22.5 is cut to 22.
    const int g = std::clamp(s_fn_iTruncate(m_fn_fEvaluate(eFormula_FractionInGrupetto) * static_cast<float>(b)), 0, b);
    // Held here until the end, since its time is counted from the groups ahead, which have none
    // yet.
    std::unique_ptr<IRS2_CSimulatedGroup> poGrupetto(_poPeloton->m_fn_poSplitOffLast(g));
    poGrupetto->m_strName = "Grupetto";
    IRS2_SIMLOG(*this, " - nombre de cyclistes dans le grupetto: %d", g);
    const int r = b - g;
    // With fewer than 10 riders left the formula is not evaluated, and L = 0 leads to the same
    // single group as a result of 0 or less.
    const int L = r < SIMPELOTON_MIN_FOR_GROUPS ? 0 : s_fn_iTruncate(m_fn_fEvaluate(eFormula_NumGroups));
    IRS2_SIMLOG(*this, " ");
    IRS2_SIMLOG(*this, "~ Nombre de grands groupes dans le peloton: %d", L);
    float t = m_fFirstTime;
    IRS2_CSimulatedGroup* poFirst = _poPeloton;
    // The riders keep their pre-ranked order here: the group is neither scored for the stage nor
    // cut into small groups.
    if (L <= 0)
    {
        _poPeloton->m_fTime = t;
        m_fn_vAppendGroup(_poPeloton, "Peloton #1");
    }
    else if (L == 1)
    {
        const float d = m_fn_fEvaluate(eFormula_MinScoreDifferenceToCreateNewSmallGroup);
        _poPeloton->m_strName = "Peloton #1";
        m_fn_fClassifyBigGroup(_poPeloton, d, t);
    }
    else
    {
        const float d = m_fn_fEvaluate(eFormula_MinScoreDifferenceToCreateNewSmallGroup);
        const int f = std::clamp(s_fn_iTruncate(m_fn_fEvaluate(eFormula_FractionInFirstGroup) * static_cast<float>(r)), 0, r);
        // The front riders move to a new group, while the object passed in keeps the others and
        // ends up as the last big group.
        poFirst = _poPeloton->m_fn_poSplitOffFirst(f);
        poFirst->m_strName = "Peloton #1";
        int h = r - f;
        t = m_fn_fClassifyBigGroup(poFirst, d, t);
        CRandom& roRandom = *fn_poGetRandom();
        // Forms groups 2 to L - 1 and leaves the last to the code below. With L = 4 and h = 50,
        // group 2 may take at most 48, which leaves one rider each for groups 3 and 4.
        for (int i = 2; i <= L - 1 && h > 0; ++i)
        {
            // Too few riders for the groups still to form: each takes a single rider while
            // riders remain.
            const int iMost = h - (L - i);
            const int o = iMost >= 1 ? roRandom.m_fn_iGetIntRange(1, iMost) : 1;
            IRS2_CSimulatedGroup* poGroup = _poPeloton->m_fn_poSplitOffFirst(o);
            poGroup->m_strName = Basic_fnFormat("Peloton #%d", i);
            h -= o;
            // t is the time of the last small group ahead, so the gap is counted from the tail of
            // the previous big group and not from its head.
            t = m_fn_fClassifyBigGroup(poGroup, d, t + m_fn_fGetTimeDiffGroupGroup());
        }
        _poPeloton->m_strName = Basic_fnFormat("Peloton #%d", L);
        t = m_fn_fClassifyBigGroup(_poPeloton, d, t + m_fn_fGetTimeDiffGroupGroup());
    }
    // With a single big group t is still the peloton's time, whatever its small groups' times.
    poGrupetto->m_fTime = t + m_fn_fEvaluate(eFormula_TimeDiffGrupettoInSec);
    m_fn_vAppendGroup(poGrupetto.release(), nullptr);
    return poFirst;
}

// Ranks the group for the stage, cuts it into small groups and returns the time of the last one.
// From 1000, gaps of 12 and 8 seconds give the cut-off parts 1012 and 1020, and 1020 is returned;
// without a cut, _fTime comes back unchanged.
float IRS2_CSimulatedRace::m_fn_fClassifyBigGroup(IRS2_CSimulatedGroup* _poGroup, float _fScoreGap, float _fTime)
{
    XmlFunctionLib& roMain = *m_apoLibs[eLib_Main];
    *roMain.m_fn_pfGetVariable("x") = 2.0f * m_fn_fGetLengthRatio();
    *roMain.m_fn_pfGetVariable("y") = 4.0f * Math_fnGetRatioFloatInt(m_fLength, 0, SIMPELOTON_SHORT_STAGE);
    _poGroup->m_fn_vScore(m_apoFormulas[eFormula_ClassificationStage], false, false, false);
    _poGroup->m_fn_vAddScore(m_apoFormulas[eFormula_ModifOnClassificationStage], true, m_oOutcome.m_bBreakAwayCaught,
                             m_oOutcome.m_bPunchersCaught);
    // Sorted only after both formulas have added up, because the cut looks for score gaps along
    // the ranking.
    _poGroup->m_fn_vSort();
    IRS2_SIMLOG(*this, " --- Classement du groupe %s apr\xe8s ClassificationStage ---", _poGroup->m_strName.c_str());
    _poGroup->m_fn_vLog();
    IRS2_SIMLOG(*this, " -----------------------------------------------------------------");
    std::vector<IRS2_CSimulatedGroup*> vecParts;
    _poGroup->m_fn_vSplitByScoreGap(_fScoreGap, &vecParts);
    _poGroup->m_fTime = _fTime;
    // The front part stays in _poGroup and is added before the parts behind it, so the race
    // receives them in finishing order.
    m_fn_vAppendGroup(_poGroup, nullptr);
    for (IRS2_CSimulatedGroup* poPart : vecParts)
    {
        _fTime += m_fn_fGetTimeDiffInterGroup();
        poPart->m_fTime = _fTime;
        m_fn_vAppendGroup(poPart, nullptr);
    }
    return _fTime;
}

// ---- intermediate checkpoints ----

void IRS2_CSimulatedRace::m_fn_vResolveCheckpoints(bool _bBreakAwayCaught)
{
    // Picks who contends for sprints and climbs, then ranks the riders at each checkpoint and
    // records as many as it has places. Within the breakaway's stretch its riders take the first
    // places; elsewhere everyone is ranked together.
    IRS2_SIMLOG(*this, "R\xe9solution des sprints interm\xe9" "diaires");
    // A holds the riders still in the stage, and each of them is also in B (breakaway) or O (the
    // others). S and M only mark the contenders for sprints and climbs; they are not ranked
    // themselves.
    IRS2_CSimulatedGroup A(this, eSimulatedGroup_Peloton);
    IRS2_CSimulatedGroup B(this, eSimulatedGroup_Peloton);
    IRS2_CSimulatedGroup O(this, eSimulatedGroup_Peloton);
    IRS2_CSimulatedGroup S(this, eSimulatedGroup_Peloton);
    IRS2_CSimulatedGroup M(this, eSimulatedGroup_Peloton);
    CRandom& roRandom = *fn_poGetRandom();
    const int a = roRandom.m_fn_iGetIntRange(3, 8);
    for (const auto& poCyclist : m_vecSimulatedCyclists)
    {
        IRS2_CSimulatedCyclistBase& roCyclist = *poCyclist;
        if (roCyclist.m_fn_bIsOutOfTheStage())
            continue;
        A.m_fn_vAddCyclist(&roCyclist);
        (roCyclist.m_iInBreakAway != 0 ? B : O).m_fn_vAddCyclist(&roCyclist);
        const float fMountain = fnRaw(roCyclist, SIMPELOTON_RAW_MOUNTAIN);
        const float fSprint = fnRaw(roCyclist, SIMPELOTON_RAW_SPRINT);
        // The player's riders need an order as well as the raw level here; their place in the
        // classification plays no part.
        if (roCyclist.m_iPlayerCyclist != 0)
        {
            if (roCyclist.m_oSettings.m_fn_bHasOrder(IRS2_eSimulationOrder_Sprints) && fSprint > SIMPELOTON_CONTENDER_LEVEL)
                S.m_fn_vAddCyclist(&roCyclist);
            if (roCyclist.m_oSettings.m_fn_bHasOrder(IRS2_eSimulationOrder_MountainCheckpoints) &&
                fMountain > SIMPELOTON_CONTENDER_LEVEL)
                M.m_fn_vAddCyclist(&roCyclist);
            continue;
        }
        if (fnIsSprinter(roCyclist) && fnHasClassificationPlace(roCyclist, IRS2_eClassificationKind_Points, a))
            S.m_fn_vAddCyclist(&roCyclist);
        if (fnIsClimber(roCyclist) && fnHasClassificationPlace(roCyclist, IRS2_eClassificationKind_Mountain, a))
            M.m_fn_vAddCyclist(&roCyclist);
    }

    // The best riders of the day at each kind of checkpoint contend too.
    XmlFunctionLib& roMain = *m_apoLibs[eLib_Main];
    // UseRandom is 0 while the day's best are picked and goes back to 1 before a checkpoint is
    // scored.
    float* pfUseRandom = roMain.m_fn_pfGetVariable("UseRandom");
    *pfUseRandom = 0.0f;
    const struct
    {
        EFormula m_eFormula;
        IRS2_CSimulatedGroup* m_poContenders;
        bool (*m_pfnFits)(const IRS2_CSimulatedCyclistBase&);
    } aoBest[] = {{eFormula_ClassificationFlatCheckpoint, &S, fnIsSprinter},
                  {eFormula_ClassificationMountainCheckpoint, &M, fnIsClimber}};
    for (const auto& roBest : aoBest)
    {
        A.m_fn_vScore(m_apoFormulas[roBest.m_eFormula], false, false, false);
        A.m_fn_vSort();
        const int k = std::min(roRandom.m_fn_iGetIntRange(4, 7), A.m_fn_iGetNumCyclists());
        for (int i = 0; i < k; ++i)
        {
            IRS2_CSimulatedCyclistBase* poCyclist = A.m_vecEntries[i].first;
            // A rider who already contends or fails the test still uses up one of the k places, so
            // k = 6 may add fewer than six.
            if (!roBest.m_poContenders->m_fn_bContains(poCyclist) && roBest.m_pfnFits(*poCyclist))
                roBest.m_poContenders->m_fn_vAddCyclist(poCyclist);
        }
    }
    IRS2_SIMLOG(*this, "cyclistes qui vont disputer les sprints interm\xe9" "diaires :");
    S.m_fn_vLog();
    IRS2_SIMLOG(*this, "cyclistes qui vont disputer les GPM :");
    M.m_fn_vLog();

    const float fStart = m_fLength * m_fn_fEvaluate(eFormula_BreakAwayStartInPercent) / 100.0f;
    // A breakaway that was not caught lasts to the finish. On a 180 km stage, a caught one with an
    // end of 75 percent lasts to km 135.
    const float fEnd = _bBreakAwayCaught ? m_fLength * m_fn_fEvaluate(eFormula_BreakAwayEndInPercent) / 100.0f : m_fLength;
    IRS2_SIMLOG(*this, "L'\xe9" "chapp\xe9" "e dure entre les km %.2f et %.2f  (etape : %.2fkm)", fStart, fEnd, m_fLength);

    const int iNumCheckpoints = m_poCheckpoints != nullptr ? m_poCheckpoints->m_fn_iGetNumSprints() : 0;
    DBS_CAccessor oTypeName(m_poDatabase, STA_type_sprint_vab5_gene_sz_name);
    // The last checkpoint of the list is left out: four entries give c = 0 to 2, and a list of one
    // or none gives no pass at all.
    for (int c = 0; c + 1 < iNumCheckpoints; ++c)
    {
        IRS2_CSprint* poCheckpoint = m_poCheckpoints->m_fn_poGetSprint(c);
        if (poCheckpoint == nullptr)
            continue;
        const int iType = poCheckpoint->m_fn_iGetSprintType();
        const bool bClimb = iType >= SIMPELOTON_FIRST_CLIMB && iType <= SIMPELOTON_LAST_CLIMB;
        const int iPlaces =
            poCheckpoint->m_fn_iGetNumBonusValues(bClimb ? IRS2_eClassificationKind_Mountain : IRS2_eClassificationKind_Points);
        // Positions come in hundredths of a kilometre: 4250 is km 42.5, comparable with fStart and
        // fEnd.
        const float fKm = poCheckpoint->m_fn_fGetPosition() / 100.0f;
        // The place is added to this base, so riders get consecutive values: km 42.5 times 90
        // gives 3825, and places 0, 1 and 2 record 3825, 3826 and 3827.
        const int iBase = s_fn_iTruncate(fKm * m_fAverageSpeed);
        const char* szLabel = oTypeName.szGet(EROW_Key, iType);
        IRS2_SIMLOG(*this, "sprint #%d km:%d type:%s", c, s_fn_iTruncate(fKm), szLabel != nullptr ? szLabel : "");
        if (!bClimb && iType != SIMPELOTON_SPRINT)
        {
            IRS2_SIMLOG(*this, "  -> pas pris en compte");
            continue;
        }
        *pfUseRandom = 1.0f;
        XmlFunction* poFormula = m_apoFormulas[bClimb ? eFormula_ClassificationMountainCheckpoint : eFormula_ClassificationFlatCheckpoint];
        const IRS2_CSimulatedGroup& roContenders = bClimb ? M : S;
        // Both branches record the same way; the flag changes only the layout of the log line.
        auto fnRecord = [&](const IRS2_CSimulatedGroup::SEntry& _roEntry, int _iPlace, bool _bBreakAwayFirst) {
            poCheckpoint->m_fn_iRecordCyclist(_roEntry.first->m_poCyclist, _roEntry.first->m_iID, Basic_fnSaturatedAdd(_iPlace, iBase));
            if (_bBreakAwayFirst)
                IRS2_SIMLOG(*this, "  - #%d : %s [%.2f] ", _iPlace, _roEntry.first->m_szName, _roEntry.second);
            else
                IRS2_SIMLOG(*this, "  - #%d : %s  [%.2f]", _iPlace, _roEntry.first->m_szName, _roEntry.second);
        };
        // Both bounds are strict: a checkpoint exactly at fStart or fEnd is ranked with everyone
        // together.
        if (fStart < fKm && fKm < fEnd)
        {
            IRS2_SIMLOG(*this, "  l'\xe9" "chapp\xe9" "e (%d cyclistes) passe avant le peloton", B.m_fn_iGetNumCyclists());
            B.m_fn_vScore(poFormula, false, false, false);
            O.m_fn_vScore(poFormula, false, false, false);
            // The bonus goes to O only, so the order inside the breakaway comes from the formula
            // alone.
            fnFavourContenders(O, roContenders);
            B.m_fn_vSort();
            O.m_fn_vSort();
            const int iNumB = B.m_fn_iGetNumCyclists();
            const int iEnd = std::min(iPlaces, iNumB + O.m_fn_iGetNumCyclists());
            // B is used up before O: with 3 riders in B and 5 places, places 3 and 4 go to entries
            // 0 and 1 of O.
            for (int k = 0; k < iEnd; ++k)
                fnRecord(k < iNumB ? B.m_vecEntries[k] : O.m_vecEntries[k - iNumB], k, true);
        }
        else
        {
            A.m_fn_vScore(poFormula, false, false, false);
            fnFavourContenders(A, roContenders);
            A.m_fn_vSort();
            const int iEnd = std::min(iPlaces, A.m_fn_iGetNumCyclists());
            for (int k = 0; k < iEnd; ++k)
                fnRecord(A.m_vecEntries[k], k, false);
        }
    }
}
