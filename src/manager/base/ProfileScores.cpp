// The profile scores: each a table of weights over the criterion scores, fired through
// GetCriteriumScore.
#include "manager/base/ProfileScores.h"

#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "manager/base/GameManager_Common.h"
#include "rules/ManagerSignals.h"

#include <initializer_list>

namespace {

// One term of a profile score: a criterion and the share it has in the sum.
struct SWeight
{
    GM2_ECarac m_eCarac;
    float m_fWeight;
};

// Fires GetCriteriumScore once per weight and adds up the weighted answers. The weights of each
// profile below add up to 1, so a rider with 70 in every criterion scores about 70 in every
// profile, and the scores stay on the scale of the criteria.
float fnGetScore(int _iCyclist, int _iCriterion, std::initializer_list<SWeight> _aoWeights)
{
    // The ranking passes its criterion index; these scores stand for one criterion each.
    VZ_ASSERT(_iCriterion == 0, "bordel de sa race");
    float fScore = 0.0f;
    for (const SWeight& roWeight : _aoWeights)
        fScore += roWeight.m_fWeight * RegFire2(GetCriteriumScore(), static_cast<int>(roWeight.m_eCarac), _iCyclist);
    return fScore;
}

} // namespace

float GM2_fnGetFlatScore(int _iCyclist, int _iCriterion)
{
    return fnGetScore(_iCyclist, _iCriterion,
                      {{eCarac_Plain, 0.25f}, {eCarac_Endurance, 0.25f}, {eCarac_Sprint, 0.25f}, {eCarac_Hill, 0.15f},
                       {eCarac_Resistance, 0.1f}});
}

float GM2_fnGetHillScore(int _iCyclist, int _iCriterion)
{
    return fnGetScore(_iCyclist, _iCriterion,
                      {{eCarac_Hill, 0.6f}, {eCarac_Endurance, 0.2f}, {eCarac_Plain, 0.1f}, {eCarac_Resistance, 0.1f}});
}

// With hill 80, endurance 60, plain 70 and resistance 70, this gives 40 + 18 + 7 + 7 = 72, where
// GM2_fnGetHillScore gives 48 + 12 + 7 + 7 = 74.
float GM2_fnGetHillScoreInscription(int _iCyclist, int _iCriterion)
{
    return fnGetScore(_iCyclist, _iCriterion,
                      {{eCarac_Hill, 0.5f}, {eCarac_Endurance, 0.3f}, {eCarac_Plain, 0.1f}, {eCarac_Resistance, 0.1f}});
}

float GM2_fnGetMountainScore(int _iCyclist, int _iCriterion)
{
    return fnGetScore(_iCyclist, _iCriterion,
                      {{eCarac_Mountain, 0.5f}, {eCarac_Hill, 0.2f}, {eCarac_Endurance, 0.2f}, {eCarac_Resistance, 0.1f}});
}

// Resistance only separates riders of close time-trial level: 80 and 60 give 72 + 6 = 78.
float GM2_fnGetTimeTrialScore(int _iCyclist, int _iCriterion)
{
    return fnGetScore(_iCyclist, _iCriterion, {{eCarac_TimeTrial, 0.9f}, {eCarac_Resistance, 0.1f}});
}
