// The terms the stage race's attack rules share (see TourAttackTerms.h).
#include "race/tactics/stagerace/TourAttackTerms.h"

#include "rules/checkpoints/SprintList.h"
#include "race/common/SplineInfo.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/field/Peloton.h"
#include "race/server/field/Team.h"

namespace {

// A stage shorter than this is a short one, whose late windows open earlier.
constexpr float TOUR_SHORT_STAGE_LENGTH = 13500.0f;

// Adds the value read before the stage to what was gained on it. A rider without a row of the kind
// reads 0, which a caller can't tell from a real total of 0.
float fnClassificationValue(IRS2_CAbstractCyclist* _poCyclist, int _iKind)
{
    const IRS2_SClassificationValues* poValues = _poCyclist->m_fn_roGetClassification().m_fn_pfGet(_iKind);
    return poValues ? poValues->m_fValue + poValues->m_fGainedValue : 0.0f;
}

} // namespace

namespace IRS2_TourAttackTerms {

float fnGeneralTime(IRS2_CAbstractCyclist* _poCyclist)
{
    return fnClassificationValue(_poCyclist, IRS2_eClassificationKind_Time);
}

float fnMountainPoints(IRS2_CAbstractCyclist* _poCyclist)
{
    return fnClassificationValue(_poCyclist, IRS2_eClassificationKind_Mountain);
}

// The argument is a mask, not a type: type 3 is passed as fnTypeBit(3), which is 8. With several
// bits set one match is enough, and a mask of 0 matches nobody.
bool fnHoldsType(const IRS2_CAbstractCyclist* _poCyclist, int _iLeaderTypeMask)
{
    return (_poCyclist->m_fn_iGetLeaderTypeMask() & _iLeaderTypeMask) != 0;
}

bool fnTeamHoldsType(const IRS2_CAbstractCyclist* _poCyclist, int _iLeaderTypeMask)
{
    // A rider without a team counts as holding nothing.
    const IRS2_CTeam* poTeam = _poCyclist->m_fn_poGetTeam();
    return poTeam && (poTeam->m_fn_iGetLeaderTypeMask() & _iLeaderTypeMask) != 0;
}

bool fnIsLastStage(const IRS2_CAbstractRace& _roRace)
{
    return _roRace.m_fn_iGetNumNextStages() == 1;
}

float fnByStageLength(float _fShort, float _fLong)
{
    // The start need not lie at 0, so it is subtracted: from 500 to 13900 is 13400 and takes the
    // short value, while exactly 13500 already takes the long one.
    const float fLength = IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() - IRS2_CSplineActor::m_fn_fGetStartOfRacePosition();
    return fLength < TOUR_SHORT_STAGE_LENGTH ? _fShort : _fLong;
}

float fnRemainingDistance(const IRS2_CAbstractCyclist* _poCyclist)
{
    return IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() - _poCyclist->m_fn_fGetSplinePosition();
}

float fnZoneLength(const IRS2_CAbstractRace& _roRace, float _fFrom, float _fTo, int _iZoneMask)
{
    const SplineInfo* poZones = _roRace.m_fn_poGetZoneTable();
    if (!poZones)
        return 0.0f;
    // Each call measures from a place to the end of the race, so the difference leaves what lies
    // between: 4000 left at _fFrom and 1500 at _fTo give 2500. With _fTo behind _fFrom the result
    // is zero or negative.
    return poZones->m_fn_fGetRemainingZoneLength(_fFrom, _iZoneMask) - poZones->m_fn_fGetRemainingZoneLength(_fTo, _iZoneMask);
}

} // namespace IRS2_TourAttackTerms
