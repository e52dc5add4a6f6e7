// The checks and the mapping of the affiliation vocabulary.
#include "manager/transfer/AffiliationStatus.h"

#include "core/basic/Assert.h"

// Turns raw integers into values that can index the plan and status arrays. The two checks return
// a valid index unchanged and replace others with a fallback, while the last function searches the
// id table.
int GM2_fnCheckAffiliationIndex(int _iIndex)
{
    if (!VZ_CHECK(_iIndex >= 0 && _iIndex < eAffiliationIndex_Count, "index d'affiliation invalide"))
        return eAffiliationIndex_NotAffiliated;
    return _iIndex;
}

int GM2_fnCheckAffiliationStatus(int _iStatus)
{
    if (!VZ_CHECK(_iStatus >= 0 && _iStatus < eAffiliationStatus_Count, "index de statut d'affiliation invalide"))
        return eAffiliationStatus_Equipier;
    return _iStatus;
}

eAffiliationStatus GM2_fnGetAffiliationStatus(int _iStatusId)
{
    // The position found is the status, not the id: id 8 sits at position 3, so it gives Equipier.
    for (int i = 0; i < eAffiliationStatus_Count; ++i)
        if (g_aiAffiliationStatusIds[i] == _iStatusId)
            return static_cast<eAffiliationStatus>(i);
    VZ_REPORT("0", "Pas d'eAffiliationStatus correspondant \xe0 l'ID de STA_cyclist_statut");
    return eAffiliationStatus_Equipier;
}
