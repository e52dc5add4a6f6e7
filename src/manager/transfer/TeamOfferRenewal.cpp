// Whether a team offer renews, as not affiliated, a rider of its own team.
#include "manager/transfer/TeamOffer.h"

#include "gamedata/Schema.h"
#include "manager/transfer/CyclistOffer.h"
#include "manager/transfer/TransferDatabase.h"
#include "manager/transfer/TransferLog.h"
#include "manager/transfer/TransferRows.h"

#include <string>

// Decides whether this place can re-sign the rider by three checks in turn, the status he can
// demand from a team of this level, his salary wish and his best rank, and stops at the first that
// fails.
bool CTeamOffer::m_fn_bTestNotAffiliatedResign(const CCyclistOffer& _roCyclistOffer) const
{
    const int iDemanded =
        CCyclistOffer::m_fn_iGetRequiredStatus(_roCyclistOffer.m_iBestRank, _roCyclistOffer.m_iAge, m_iTeamLevel);
    // Both refusals come before the first log line, so such a rider leaves no trace in the
    // transfer log.
    if (iDemanded == 0 || m_fn_iGetStatusGap(m_iStatusId, iDemanded) < 0)
        return false;
    GM2_fnTransferDebugLog("  Test de resignature pour %s en NON AFFILIE-%s statut d\xe9mand\xe9 par le cycliste: %s",
                           GM2_fnTransferCyclistName(_roCyclistOffer.m_iCyclist).c_str(),
                           GM2_fnTransferStatusName(m_iStatusId).c_str(),
                           GM2_fnTransferStatusName(iDemanded).c_str());
    if (_roCyclistOffer.m_fSalaryWish > m_fMaxSalary)
    {
        GM2_fnTransferDebugLog("    ECHEC salaire : (cycliste:%f  equipe:%f)", _roCyclistOffer.m_fSalaryWish,
                               m_fMaxSalary);
        return false;
    }
    // An equal rank passes: with a maximum of 40, rank 40 is kept and 41 refused.
    if (m_iMaxRank >= _roCyclistOffer.m_iBestRank)
    {
        GM2_fnTransferDebugLog("    OK");
        return true;
    }
    GM2_fnTransferDebugLog("    ECHEC rang : (cycliste:%d  equipe:%d)", _roCyclistOffer.m_iBestRank, m_iMaxRank);
    return false;
}
