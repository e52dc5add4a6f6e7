// The case-line simulators of time trials, their rating formulas and their gap and energy
// tables.
#include "race/quicksim/TimeTrialSimulators.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/tools/Random.h"
#include "race/server/cyclist/AbstractCyclist.h"

#include <algorithm>
#include <cfloat>

namespace {

// Gaps in seconds behind the previous place: place 1, a fixed group after it (places 2 to
// 9, or 2 to 4), then every further place; optionally rescaled per place over a range.
struct SGapTable
{
    float m_fBelowLength; // the row holds for lengths below this
    float m_fPlace1;
    int m_iGroupEnd;
    float m_fGroup;
    float m_fFurther;
    float m_fScaleLow; // both 0: no scaling
    float m_fScaleHigh;
};

// Rows must stand in rising order of their length bound, since fnRowForLength takes the first row
// that fits. The bound itself belongs to the next row: a 25 km time trial uses the row that ends
// at 45. The last row's FLT_MAX catches every longer stage.
const SGapTable g_aoFlatGaps[] = {
    {10.0f, 5.0f, 9, 3.0f, 0.5f, 0.0f, 0.0f},
    {25.0f, 20.0f, 9, 15.0f, 10.0f, 180.0f, 240.0f},
    {45.0f, 45.0f, 9, 25.0f, 15.0f, 420.0f, 540.0f},
    {FLT_MAX, 90.0f, 4, 60.0f, 30.0f, 600.0f, 720.0f},
};
const SGapTable g_aoMountainGaps[] = {
    {15.0f, 60.0f, 4, 30.0f, 20.0f, 300.0f, 420.0f},
    {20.0f, 75.0f, 4, 45.0f, 30.0f, 420.0f, 540.0f},
    {FLT_MAX, 90.0f, 4, 60.0f, 40.0f, 480.0f, 600.0f},
};
// A high scale of 0 makes fnDrawGaps stop after the raw draws, so the gaps of teams stay the
// seconds drawn here.
const SGapTable g_aoTeamGaps[] = {
    {35.0f, 20.0f, 4, 15.0f, 10.0f, 0.0f, 0.0f},
    {50.0f, 45.0f, 4, 30.0f, 20.0f, 0.0f, 0.0f},
    {FLT_MAX, 60.0f, 4, 45.0f, 25.0f, 0.0f, 0.0f},
};

// Energy ranges by rank class (top, middle, rest).
struct SEnergyTable
{
    float m_fBelowLength;
    float m_aafRange[3][2];
};

// Each row holds three low and high pairs, indexed by the result of fn_iGetRankClass, so their
// order must follow its classes 0, 1 and 2.
const SEnergyTable g_aoFlatEnergies[] = {
    {10.0f, {{1.0f, 2.0f}, {1.0f, 1.5f}, {0.5f, 1.5f}}},
    {45.0f, {{2.5f, 3.5f}, {2.0f, 3.0f}, {1.5f, 3.0f}}},
    {FLT_MAX, {{4.0f, 5.0f}, {3.5f, 5.0f}, {3.0f, 4.5f}}},
};
// The mountain and the team time trial share these.
const SEnergyTable g_aoClimbEnergies[] = {
    {10.0f, {{2.0f, 3.0f}, {1.5f, 3.0f}, {1.0f, 2.5f}}},
    {45.0f, {{3.0f, 4.0f}, {2.5f, 4.0f}, {2.0f, 3.5f}}},
    {FLT_MAX, {{4.0f, 5.0f}, {3.5f, 5.0f}, {3.0f, 4.5f}}},
};

// The array is taken by reference so that its size N is deduced and a table can gain rows without
// a count to update. The comparison is strict: with the flat gaps, 9.9 km gives the first row and
// 10 km the second.
template <typename TRow, std::size_t N>
const TRow& fnRowForLength(const TRow (&_aoTable)[N], float _fLength)
{
    for (const TRow& roRow : _aoTable)
        if (_fLength < roRow.m_fBelowLength)
            return roRow;
    return _aoTable[N - 1];
}

// The gaps of the table's places into _afGaps (place 0 keeps 0). The fixed group is drawn
// whole even when fewer places exist, so the draws do not depend on the field's size.
void fnDrawGaps(const SGapTable& _roTable, float* _afGaps, int _iCount, CRandom& _roRandom)
{
    // Drawn before the count is tested, so a field of one still uses up this draw.
    const float fPlace1 = _roRandom.m_fn_fGetFloatRange(0.0f, _roTable.m_fPlace1);
    if (_iCount > 1)
        _afGaps[1] = fPlace1;
    for (int i = 2; i <= _roTable.m_iGroupEnd; ++i)
    {
        const float fGap = _roRandom.m_fn_fGetFloatRange(0.0f, _roTable.m_fGroup);
        if (i < _iCount)
            _afGaps[i] = fGap;
    }
    // From here on the number of draws follows the count, one for each place left.
    for (int i = _roTable.m_iGroupEnd + 1; i < _iCount; ++i)
        _afGaps[i] = _roRandom.m_fn_fGetFloatRange(0.0f, _roTable.m_fFurther);
    // The high bound alone decides whether the row scales; the low one is not tested.
    if (_roTable.m_fScaleHigh <= 0.0f)
        return;
    float fSum = 0.0f;
    for (int i = 0; i < _iCount; ++i)
        fSum += _afGaps[i];
    // Every gap drawn 0 leaves nothing to spread.
    if (fSum == 0.0f)
        return;
    // Each gap becomes its share of the sum times a total drawn anew for each place. With a sum of
    // 300, a gap of 15 and a drawn total of 200, the place ends 15 * 200 / 300 = 10 seconds behind
    // the one before. When place 0 holds 0, the gaps together then come to a value between the low
    // and high scale, however many places there are.
    for (int i = 1; i < _iCount; ++i)
        _afGaps[i] = _afGaps[i] * _roRandom.m_fn_fGetFloatRange(_roTable.m_fScaleLow, _roTable.m_fScaleHigh) / fSum;
}

// The place is 0-based and must already be the ranked one. The first of 100 riders on a 30 km flat
// time trial is in class 0 and draws between 2.5 and 3.5.
float fnDrawEnergy(const SEnergyTable& _roTable, int _iPlace, int _iCount, CRandom& _roRandom)
{
    const float* afRange = _roTable.m_aafRange[fn_iGetRankClass(_iPlace, _iCount)];
    return _roRandom.m_fn_fGetFloatRange(afRange[0], afRange[1]);
}

const IRS2_SCyclistCharacs& fnCharacs(const IRS2_CCheckpointCyclist& _roEntry)
{
    // Static, so the reference returned for an entry without an in-race cyclist stays valid after
    // the call.
    static const IRS2_SCyclistCharacs s_oNone;
    return _roEntry.m_poInRaceServerCyclist != nullptr ? _roEntry.m_poInRaceServerCyclist->m_fn_roGetCharacs() : s_oNone;
}

// The weight of a draw: the first band below 2, then below 80 (95 for the team) and 95 (98).
float fnWeight(float _fDraw, const float (&_afWeights)[4], const float (&_afBands)[3])
{
    // The bands must rise, and a draw equal to a band goes to the next weight: with bands 2, 80
    // and 95, a draw of 2 takes the second weight and a draw of 95 the last.
    for (int i = 0; i < 3; ++i)
        if (_fDraw < _afBands[i])
            return _afWeights[i];
    return _afWeights[3];
}

// A simulator's count, kept within the arrays the entry operation holds.
int fnClampCount(int _iCount, int _iMax)
{
    // Too high a count is reported and cut to the maximum, which drops the entries at the end of
    // the caller's array; a negative count becomes 0.
    if (!VZ_CHECK(_iCount <= _iMax, Basic_fnFormat("%d entries, at most %d are simulated", _iCount, _iMax)))
        return _iMax;
    return std::max(_iCount, 0);
}

// Ranks a local copy, then draws gaps and energies by place and writes the result last, so
// _aoResult may be the same array as _aoEntries. Ratings, gaps and energies take their random
// numbers from one generator in that order; swapping the steps would change the outcome for the
// same generator state.
void fnSimulateIndividual(const IRS2_SQuickStage& _roStage, const IRS2_CCheckpointCyclist* _aoEntries,
                          IRS2_CCheckpointCyclist* _aoResult, int _iCount, int _iCriterion, int _iCaseLine,
                          const SGapTable& _roGaps, const SEnergyTable& _roEnergies)
{
    // Without a generator the result array is left as the caller passed it.
    if (!VZ_CHECK(_roStage.m_poRandom != nullptr, "no random generator"))
        return;
    CRandom& roRandom = *_roStage.m_poRandom;
    const int iCount = fnClampCount(_iCount, IRS2_QUICKSIM_MAX_CYCLISTS);
    IRS2_CCheckpointCyclist aoEntries[IRS2_QUICKSIM_MAX_CYCLISTS];
    std::copy(_aoEntries, _aoEntries + iCount, aoEntries);
    fn_iRateAndSortSimCyclists(aoEntries, iCount, _roStage.m_fLength, _iCriterion, roRandom);
    Log_fnPrintf("\tWe've simulated stage ID %d using case line %d\n", _roStage.m_iStageID, _iCaseLine);
    float afGaps[IRS2_QUICKSIM_MAX_CYCLISTS] = {};
    // Read after the sort, so the values follow the new places. fnDrawGaps overwrites them all
    // except place 0, whose entry keeps the gap it came with.
    for (int i = 0; i < iCount; ++i)
        afGaps[i] = aoEntries[i].m_fGap;
    fnDrawGaps(_roGaps, afGaps, iCount, roRandom);
    for (int i = 0; i < iCount; ++i)
    {
        aoEntries[i].m_fGap = afGaps[i];
        // The index is now the place in the ranking, which is what the rank class needs.
        aoEntries[i].m_fEnergy = fnDrawEnergy(_roEnergies, i, iCount, roRandom);
    }
    std::copy(aoEntries, aoEntries + iCount, _aoResult);
}

} // namespace

// The widened shares matter at the limits. With 20 entries the top limit is just above 3, so place
// 3 still counts as top, while the middle limit is just below 9, so place 8 is middle and place 9
// is in the rest.
int fn_iGetRankClass(int _iPlace, int _iCount)
{
    // The shares are floats widened to double: 0.15 is 0.15000000596046448.
    const double dTop = static_cast<double>(0.15f) * _iCount;
    const double dMiddle = static_cast<double>(0.45f) * _iCount;
    if (_iPlace < dTop)
        return 0;
    return _iPlace < dMiddle ? 1 : 2;
}

// A low draw means a good day, since the weights fall as the draw rises. With a time trial of 70,
// an endurance of 60, 30 km and a draw of 50, the rating is 70 * 4.0 + 0.5 * 60 = 310, plus up to
// 15 for luck.
float fn_fRateTimeTrial(const IRS2_CCheckpointCyclist& _roEntry, float _fDraw, float _fLength, CRandom& _roRandom)
{
    static const float s_afBands[3] = {2.0f, 80.0f, 95.0f};
    static const float s_afShort[4] = {3.7f, 3.5f, 3.3f, 3.0f};
    static const float s_afLong[4] = {4.2f, 4.0f, 3.8f, 3.5f};
    const IRS2_SCyclistCharacs& roCharacs = fnCharacs(_roEntry);
    const float fWeight = fnWeight(_fDraw, _fLength < 25.0f ? s_afShort : s_afLong, s_afBands);
    float fExtra;
    // The second characteristic changes with the distance, and each limit belongs to the longer
    // class: exactly 10 km already counts resistance.
    if (_fLength < 10.0f)
        fExtra = 0.5f * roCharacs.m_fAcceleration;
    else if (_fLength < 25.0f)
        fExtra = 0.5f * roCharacs.m_fResistance;
    else if (_fLength < 45.0f)
        fExtra = 0.5f * roCharacs.m_fEndurance;
    else
        fExtra = 0.75f * roCharacs.m_fEndurance;
    const float fLuck = _roRandom.m_fn_fGetFloatRange(0.0f, 1.0f);
    return roCharacs.m_fTimeTrial * fWeight + fExtra + 0.15f * 100.0f * fLuck;
}

// Built like fn_fRateTimeTrial, but the weights change at 20 km and luck adds at most 5. With a
// mountain of 70, a resistance of 60, 12 km and a draw of 1, the rating is 70 * 3.2 + 0.25 * 60 =
// 239 before luck.
float fn_fRateMountainTimeTrial(const IRS2_CCheckpointCyclist& _roEntry, float _fDraw, float _fLength, CRandom& _roRandom)
{
    static const float s_afBands[3] = {2.0f, 80.0f, 95.0f};
    static const float s_afShort[4] = {3.2f, 3.0f, 2.8f, 2.6f};
    static const float s_afLong[4] = {3.7f, 3.5f, 3.3f, 3.0f};
    const IRS2_SCyclistCharacs& roCharacs = fnCharacs(_roEntry);
    const float fWeight = fnWeight(_fDraw, _fLength < 20.0f ? s_afShort : s_afLong, s_afBands);
    float fExtra;
    if (_fLength < 15.0f)
        fExtra = 0.25f * roCharacs.m_fResistance;
    else if (_fLength < 20.0f)
        fExtra = 0.5f * roCharacs.m_fResistance;
    else
        fExtra = 0.25f * roCharacs.m_fTimeTrial + 0.25f * roCharacs.m_fEndurance;
    const float fLuck = _roRandom.m_fn_fGetFloatRange(0.0f, 1.0f);
    return roCharacs.m_fMountain * fWeight + fExtra + 0.05f * 100.0f * fLuck;
}

// The score is a sum over the riders, not an average, so a missing rider costs the team his whole
// term. The length plays no part in it.
float fn_fRateTeamTimeTrial(const IRS2_CCheckpointTeam& _roTeam, float _fDraw, float, CRandom& _roRandom)
{
    static const float s_afBands[3] = {2.0f, 95.0f, 98.0f};
    static const float s_afWeights[4] = {3.55f, 3.5f, 3.45f, 3.4f};
    // One weight from the team's draw serves all its riders; only the luck is drawn for each.
    const float fWeight = fnWeight(_fDraw, s_afWeights, s_afBands);
    float fScore = 0.0f;
    const int iNumCyclists = std::clamp(_roTeam.m_iNumCyclists, 0, DEF_ROSTER_MAX_CYCLIST);
    for (int i = 0; i < iNumCyclists; ++i)
    {
        const float fLuck = _roRandom.m_fn_fGetFloatRange(0.0f, 1.0f);
        fScore += fnCharacs(_roTeam.m_aoCyclists[i]).m_fTimeTrial * fWeight + 0.05f * 100.0f * fLuck;
    }
    return fScore;
}

int fn_iRateAndSortSimCyclists(IRS2_CCheckpointCyclist* _aoEntries, int _iCount, float _fLength, int _iCriterion,
                               CRandom& _roRandom)
{
    // Refused before any draw or sort, so the entries and the generator stay as they were.
    if (_iCriterion != IRS2_eSimCriterion_TimeTrial && _iCriterion != IRS2_eSimCriterion_MountainTimeTrial)
    {
        VZ_REPORT("falsex", Basic_fnFormat("uncoded criterion %d", _iCriterion));
        return 0;
    }
    // Luck is drawn in the order the entries arrive, so the same field in another order can rank
    // differently from the same generator state.
    for (int i = 0; i < _iCount; ++i)
    {
        IRS2_CCheckpointCyclist& roEntry = _aoEntries[i];
        roEntry.m_fScore = _iCriterion == IRS2_eSimCriterion_TimeTrial
                               ? fn_fRateTimeTrial(roEntry, roEntry.m_fDraw, _fLength, _roRandom)
                               : fn_fRateMountainTimeTrial(roEntry, roEntry.m_fDraw, _fLength, _roRandom);
    }
    // Equal scores keep the field's order, so a run can be repeated.
    std::stable_sort(_aoEntries, _aoEntries + _iCount,
                     [](const IRS2_CCheckpointCyclist& _roA, const IRS2_CCheckpointCyclist& _roB) {
                         // Strictly greater, as a sort comparison must be: with >= two equal
                         // scores would each come before the other.
                         return _roA.m_fScore > _roB.m_fScore;
                     });
    return _iCount;
}

void fn_vRateAndSortSimTeams(IRS2_CCheckpointTeam* _aoTeams, int _iCount, float _fLength, int _iCriterion,
                             CRandom& _roRandom)
{
    if (_iCriterion != IRS2_eSimCriterion_TeamTimeTrial)
        return;
    for (int i = 0; i < _iCount; ++i)
        _aoTeams[i].m_fTeamScore = fn_fRateTeamTimeTrial(_aoTeams[i], _aoTeams[i].m_fTeamDraw, _fLength, _roRandom);
    std::stable_sort(_aoTeams, _aoTeams + _iCount, [](const IRS2_CCheckpointTeam& _roA, const IRS2_CCheckpointTeam& _roB) {
        return _roA.m_fTeamScore > _roB.m_fTeamScore;
    });
}

// The length picks the gap row and the energy row separately, since the two tables have different
// limits: 20 km falls in the gap row below 25 and the energy row below 45.
void IRS2_fnSimulateTimeTrial(const IRS2_SQuickStage& _roStage, const IRS2_CCheckpointCyclist* _aoEntries,
                              IRS2_CCheckpointCyclist* _aoResult, int _iCount)
{
    fnSimulateIndividual(_roStage, _aoEntries, _aoResult, _iCount, IRS2_eSimCriterion_TimeTrial, IRS2_CASE_LINE_TIME_TRIAL,
                         fnRowForLength(g_aoFlatGaps, _roStage.m_fLength),
                         fnRowForLength(g_aoFlatEnergies, _roStage.m_fLength));
}

void IRS2_fnSimulateMountainTimeTrial(const IRS2_SQuickStage& _roStage, const IRS2_CCheckpointCyclist* _aoEntries,
                                      IRS2_CCheckpointCyclist* _aoResult, int _iCount)
{
    fnSimulateIndividual(_roStage, _aoEntries, _aoResult, _iCount, IRS2_eSimCriterion_MountainTimeTrial,
                         IRS2_CASE_LINE_MOUNTAIN_TIME_TRIAL, fnRowForLength(g_aoMountainGaps, _roStage.m_fLength),
                         fnRowForLength(g_aoClimbEnergies, _roStage.m_fLength));
}

// Follows the same steps as fnSimulateIndividual with teams as the places, and also works on a
// copy that reaches _aoResult only at the end.
void IRS2_fnSimulateTeamTimeTrial(const IRS2_SQuickStage& _roStage, const IRS2_CCheckpointTeam* _aoTeams,
                                  IRS2_CCheckpointTeam* _aoResult, int _iNumTeams)
{
    if (!VZ_CHECK(_roStage.m_poRandom != nullptr, "no random generator"))
        return;
    CRandom& roRandom = *_roStage.m_poRandom;
    const int iNumTeams = fnClampCount(_iNumTeams, IRS2_QUICKSIM_MAX_TEAMS);
    IRS2_CCheckpointTeam aoTeams[IRS2_QUICKSIM_MAX_TEAMS];
    std::copy(_aoTeams, _aoTeams + iNumTeams, aoTeams);
    fn_vRateAndSortSimTeams(aoTeams, iNumTeams, _roStage.m_fLength, IRS2_eSimCriterion_TeamTimeTrial, roRandom);
    Log_fnPrintf("\tWe've simulated stage ID %d using case line %d\n", _roStage.m_iStageID, IRS2_CASE_LINE_TEAM_TIME_TRIAL);
    float afGaps[IRS2_QUICKSIM_MAX_TEAMS] = {};
    for (int t = 0; t < iNumTeams; ++t)
        afGaps[t] = aoTeams[t].m_fTeamGap;
    fnDrawGaps(fnRowForLength(g_aoTeamGaps, _roStage.m_fLength), afGaps, iNumTeams, roRandom);
    const SEnergyTable& roEnergies = fnRowForLength(g_aoClimbEnergies, _roStage.m_fLength);
    for (int t = 0; t < iNumTeams; ++t)
    {
        IRS2_CCheckpointTeam& roTeam = aoTeams[t];
        roTeam.m_fTeamGap = afGaps[t];
        const int iNumCyclists = std::clamp(roTeam.m_iNumCyclists, 0, DEF_ROSTER_MAX_CYCLIST);
        // The rank class is the team's, from its place t, but each rider draws his own value
        // within that range. His own gap is not touched here; the time lost is held by the team.
        for (int i = 0; i < iNumCyclists; ++i)
            roTeam.m_aoCyclists[i].m_fEnergy = fnDrawEnergy(roEnergies, t, iNumTeams, roRandom);
    }
    std::copy(aoTeams, aoTeams + iNumTeams, _aoResult);
}
