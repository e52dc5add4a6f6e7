// Leader types: how a rider's rating ranks make him a leader of a kind, how a team sheds leaders
// it has too many of, and the tables that tell when a kind of leader works for others.
#include "race/tactics/strategy/NormalStrategy.h"

#include "core/basic/Assert.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/field/Team.h"

namespace {

// One-day and stage-race leader types index the same table, so a row means whichever type has that
// number in the current race kind.
constexpr int LEADER_TYPE_TABLE_SIZE = eRaceLeaderType_Number;

// The defaults hold no companions, and both checks answer false when the companion mask shares no
// bit with the team's, so a type without a rule leaves its rider leading.
struct SLeaderTypeRule
{
    float m_fProgressLow = 0.0f;
    float m_fProgressHigh = 1.0f;
    int m_iCompanionMask = 0;
    float m_fCheckpointDistance = 3.4028235e38f;
    int m_bMountain = 1;
    int m_iCheckpointCompanionMask = 0;
};

SLeaderTypeRule g_aoLeaderTypeRules[LEADER_TYPE_TABLE_SIZE];

bool fnIsValidTableType(int _eLeaderType)
{
    return VZ_CHECK(_eLeaderType >= 0 && _eLeaderType < LEADER_TYPE_TABLE_SIZE, "leader type out of the tables");
}

} // namespace

void IRS2_fnResetLeaderTypeTables()
{
    for (SLeaderTypeRule& roRule : g_aoLeaderTypeRules)
        roRule = SLeaderTypeRule();
}

void IRS2_fnSetLeaderTypeProgressWindow(int _eLeaderType, int _iCompanionMask, float _fLow, float _fHigh)
{
    if (!fnIsValidTableType(_eLeaderType))
        return;
    SLeaderTypeRule& roRule = g_aoLeaderTypeRules[_eLeaderType];
    roRule.m_fProgressLow = _fLow;
    roRule.m_fProgressHigh = _fHigh;
    // The team mask handed to the checks includes the rider's own types, so without clearing this
    // bit a rider would count as his own companion.
    roRule.m_iCompanionMask = _iCompanionMask & ~(1 << _eLeaderType);
}

void IRS2_fnSetLeaderTypeCheckpointRule(int _eLeaderType, int _iCompanionMask, float _fDistance, int _bMountain)
{
    if (!fnIsValidTableType(_eLeaderType))
        return;
    SLeaderTypeRule& roRule = g_aoLeaderTypeRules[_eLeaderType];
    roRule.m_fCheckpointDistance = _fDistance;
    roRule.m_bMountain = _bMountain;
    roRule.m_iCheckpointCompanionMask = _iCompanionMask & ~(1 << _eLeaderType);
}

// True means the rider works for a companion, and the group rebuild negates it. Each type he holds
// must be inside its window and have a companion in the group; one type that fails is enough to
// make him lead. A mask with no type below the limit gives true, so the caller filters such riders
// first.
bool IRS2_fnCheckLeaderTypeProgressWindow(int _iRiderMask, int _iTeamMask, float _fProgress, int _iNumTypes)
{
    for (int i = 0; i < _iNumTypes && i < LEADER_TYPE_TABLE_SIZE; ++i)
    {
        if (!(_iRiderMask & (1 << i)))
            continue;
        const SLeaderTypeRule& roRule = g_aoLeaderTypeRules[i];
        // A window whose high end lies below its low end wraps around: with low 0.8 and high 0.2,
        // progress 0.5 is outside while 0.9 and 0.1 are inside. Both ends belong to the window.
        const bool bOutside = roRule.m_fProgressHigh < roRule.m_fProgressLow
                                  ? (roRule.m_fProgressHigh < _fProgress && _fProgress < roRule.m_fProgressLow)
                                  : (_fProgress < roRule.m_fProgressLow || _fProgress > roRule.m_fProgressHigh);
        if (bOutside || !(_iTeamMask & roRule.m_iCompanionMask))
            return false;
    }
    return true;
}

bool IRS2_fnCheckLeaderTypeCheckpointRule(int _iRiderMask, int _iTeamMask, float _fDistance, int _bMountain, int _iNumTypes)
{
    for (int i = 0; i < _iNumTypes && i < LEADER_TYPE_TABLE_SIZE; ++i)
    {
        if (!(_iRiderMask & (1 << i)))
            continue;
        const SLeaderTypeRule& roRule = g_aoLeaderTypeRules[i];
        // Close to a checkpoint of the kind his type is after, a rider rides for himself. The kind
        // is compared for equality, so both sides must use 0 and 1.
        if ((_fDistance < roRule.m_fCheckpointDistance && _bMountain == roRule.m_bMountain)
            || !(_iTeamMask & roRule.m_iCheckpointCompanionMask))
            return false;
    }
    return true;
}

IRS2_SLeaderFinder::IRS2_SLeaderFinder()
{
    for (int& riRatingType : m_aiRatingType)
        riRatingType = eRatingType_None;
}

// The type is worked out from the rating ranks on each call and not read from the rider's mask, so
// a rider whose mask was reset still gets his former type here.
int IRS2_CNormalStrategy::m_fn_eGetLeaderType(IRS2_CAbstractCyclist* _poCyclist)
{
    if (m_roRace.m_fn_iGetRaceRuleType() != eAIRuleType_Race_Classic)
        return eLeaderType_None;
    IRS2_CAbstractCyclistManager* poManager = m_roRace.m_fn_poGetCyclistManager();
    const int n = poManager ? poManager->m_fn_iGetNumCyclists() : 0;
    for (int i = 0; i < eLeaderType_Number; ++i)
    {
        // Truncation turns shares into ranks: in a field of 180 the band 0.035 to 0.115 gives 6.3
        // and 20.7, so ranks 6 to 20.
        const int iLow = static_cast<int>(m_oLeaderFinder.m_afBandLow[i] * static_cast<float>(n));
        const int iHigh = static_cast<int>(m_oLeaderFinder.m_afBandHigh[i] * static_cast<float>(n));
        const int eRating = m_oLeaderFinder.m_aiRatingType[i];
        // In a small field a narrow band vanishes: 0.017 of 50 riders is 0.85, which truncates to
        // 0, and even rank 0 is then refused.
        if ((iLow == 0 && iHigh == 0) || eRating < 0 || eRating >= IRS2_CAbstractCyclist::s_iNumRatings)
            continue;
        const int iRank = _poCyclist->m_fn_iGetRatingRank(eRating);
        // Both ends count, so neighbouring bands share a rank, and the type with the lower number
        // takes it.
        if (iLow <= iRank && iRank <= iHigh)
            return i;
    }
    return eLeaderType_None;
}

// Gives up the electrons first, then the outsiders, then the leaders. Within one type the team's
// slot order decides, not the rating.
void IRS2_CNormalStrategy::m_fn_vRemoveLeaders(IRS2_CTeam& _roTeam, int _iNumToRemove)
{
    for (const int eType : {eLeaderType_LeaderElectron, eLeaderType_LeaderOutsider, eLeaderType_Leader})
    {
        for (int i = 0; i < IRS2_CTeam::s_iMaxCyclists && _iNumToRemove > 0; ++i)
        {
            IRS2_CAbstractCyclist* poCyclist = s_fn_poGetTeamRider(_roTeam, i);
            if (poCyclist && m_fn_eGetLeaderType(poCyclist) == eType)
            {
                poCyclist->m_fn_vSetLeaderTypeMask(1 << eLeaderType_None);
                --_iNumToRemove;
            }
        }
        if (_iNumToRemove == 0)
            return;
    }
    // Reached when the team has fewer riders of the three types than were to be removed.
    VZ_REPORT("falsex", "wrong number of leaders to remove");
}

void IRS2_CNormalStrategy::m_fn_vRemoveLeaderType(IRS2_CTeam& _roTeam, int _eLeaderType, int _iNumToRemove)
{
    for (int i = 0; i < IRS2_CTeam::s_iMaxCyclists && _iNumToRemove > 0; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = s_fn_poGetTeamRider(_roTeam, i);
        if (poCyclist && m_fn_eGetLeaderType(poCyclist) == _eLeaderType)
        {
            poCyclist->m_fn_vSetLeaderTypeMask(1 << eLeaderType_None);
            --_iNumToRemove;
        }
    }
}
