// The contenders' race for a stage race's general classification on its final decisive stages.
#include "race/quicksim/GeneralClassificationRace.h"

#include "core/tools/Random.h"
#include "race/quicksim/CheckpointCyclist.h"
#include "race/server/cyclist/AbstractCyclist.h"

#include <algorithm>
#include <cfloat>

namespace {

// A contender's form of the day: this many points either side of his value.
constexpr float GENERAL_FORM = 4.0f;
// Seconds a rider who cracks in the fight for the lead concedes at least, whatever his form.
constexpr float GENERAL_LEAST_CRACK = 30.0f;
constexpr float GENERAL_MOST_CRACK = 90.0f;
// In a time trial a contender loses this much (seconds) per point he lacks and per kilometre
// (a mountain time trial: per point of climbing), within the bounds; at most the most lost.
constexpr float GENERAL_TIME_TRIAL_PER_KM = 0.3f;
constexpr float GENERAL_MOUNTAIN_TIME_TRIAL_PER_KM = 0.8f;
constexpr float GENERAL_LEAST_PER_POINT = 3.0f;
constexpr float GENERAL_MOST_PER_POINT = 15.0f;
constexpr float GENERAL_TIME_TRIAL_MOST_LOST = 240.0f;

} // namespace

bool IRS2_fnRaceForTheGeneral(std::vector<IRS2_SGeneralContender>& _roRiders, CRandom& _roRandom, float _fSecondsPerPoint,
                              float _fMostLost)
{
    float fFirst = FLT_MAX;
    for (const IRS2_SGeneralContender& roRider : _roRiders)
        fFirst = std::min(fFirst, roRider.m_fOverall);
    std::vector<std::size_t> auiClose;
    for (std::size_t i = 0; i < _roRiders.size(); ++i)
        if (_roRiders[i].m_fOverall - fFirst < IRS2_GENERAL_CLOSE)
            auiClose.push_back(i);
    if (auiClose.size() < 2)
        return false;
    std::vector<float> afForm;
    std::size_t uiBest = 0;
    for (std::size_t k = 0; k < auiClose.size(); ++k)
    {
        afForm.push_back(_roRiders[auiClose[k]].m_fStrength + _roRandom.m_fn_fGetFloatRange(-GENERAL_FORM, GENERAL_FORM));
        if (afForm[k] > afForm[uiBest])
            uiBest = k;
    }
    const float fBest = _roRiders[auiClose[uiBest]].m_fOverall;
    for (std::size_t k = 0; k < auiClose.size(); ++k)
    {
        if (k == uiBest)
            continue;
        const float fCrack = _roRandom.m_fn_fGetFloatRange(GENERAL_LEAST_CRACK, GENERAL_MOST_CRACK);
        const float fLost = fCrack + std::min(_fMostLost, _fSecondsPerPoint * (afForm[uiBest] - afForm[k]));
        IRS2_SGeneralContender& roRider = _roRiders[auiClose[k]];
        roRider.m_fOverall = std::max(roRider.m_fOverall, fBest + fLost);
    }
    return true;
}

void IRS2_fnRaceForTheGeneralTimeTrial(IRS2_CCheckpointCyclist* _aoRanked, int _iCount, bool _bMountain, float _fLength,
                                       CRandom& _roRandom)
{
    // The times behind the first, and the overall times they give.
    std::vector<float> afTime(static_cast<std::size_t>(std::max(_iCount, 0)));
    std::vector<int> aiAt;
    std::vector<IRS2_SGeneralContender> aoRiders;
    for (int i = 0; i < _iCount; ++i)
    {
        afTime[i] = (i > 0 ? afTime[i - 1] : 0.0f) + _aoRanked[i].m_fGap;
        IRS2_CAbstractCyclist* poCyclist = _aoRanked[i].m_poInRaceServerCyclist;
        const IRS2_SClassificationValues* poGeneral =
            poCyclist != nullptr ? poCyclist->m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time) : nullptr;
        if (poGeneral == nullptr || poGeneral->m_iRank < 1)
            continue;
        const IRS2_SCyclistCharacs& roCharacs = poCyclist->m_fn_roGetCharacs();
        aiAt.push_back(i);
        aoRiders.push_back({poGeneral->m_fValue + afTime[i], _bMountain ? roCharacs.m_fMountain : roCharacs.m_fTimeTrial});
    }
    const float fPerPoint = std::clamp(_fLength * (_bMountain ? GENERAL_MOUNTAIN_TIME_TRIAL_PER_KM : GENERAL_TIME_TRIAL_PER_KM),
                                       GENERAL_LEAST_PER_POINT, GENERAL_MOST_PER_POINT);
    std::vector<IRS2_SGeneralContender> aoBefore = aoRiders;
    if (!IRS2_fnRaceForTheGeneral(aoRiders, _roRandom, fPerPoint, GENERAL_TIME_TRIAL_MOST_LOST))
        return;
    for (std::size_t k = 0; k < aiAt.size(); ++k)
        afTime[aiAt[k]] += aoRiders[k].m_fOverall - aoBefore[k].m_fOverall;
    // Ranked again by time, equal times in their former order, each gap behind the place before.
    std::vector<int> aiOrder(afTime.size());
    for (std::size_t i = 0; i < aiOrder.size(); ++i)
        aiOrder[i] = static_cast<int>(i);
    std::stable_sort(aiOrder.begin(), aiOrder.end(), [&](int _iA, int _iB) { return afTime[_iA] < afTime[_iB]; });
    const std::vector<IRS2_CCheckpointCyclist> aoRanked(_aoRanked, _aoRanked + _iCount);
    for (int i = 0; i < _iCount; ++i)
    {
        _aoRanked[i] = aoRanked[aiOrder[i]];
        _aoRanked[i].m_fGap = i > 0 ? afTime[aiOrder[i]] - afTime[aiOrder[i - 1]] : aoRanked[0].m_fGap;
    }
}
