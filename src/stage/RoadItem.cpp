// The id registries and the ids of stage items.
#include "stage/RoadItem.h"

#include "core/basic/Assert.h"

#include <limits>

int CIDManager::fnGetNextFreeID()
{
    if (m_mapItems.empty())
        m_iHighestID = 0;
    // A file can name the highest id there is: after it, no id is free.
    if (!VZ_CHECK(m_iHighestID < std::numeric_limits<int>::max(), "no free ID left"))
        return 0;
    return m_iHighestID + 1;
}

CRoadItem* CIDManager::fnGetItem(int _iID)
{
    // An id looked up counts as held, as one registered does.
    if (_iID > m_iHighestID)
        m_iHighestID = _iID;
    return m_mapItems[_iID];
}

void CIDManager::fnRegister(int _iID, CRoadItem* _poItem)
{
    if (_iID > m_iHighestID)
        m_iHighestID = _iID;
    m_mapItems[_iID] = _poItem;
}

void CIDManager::fnUnregister(int _iID, const CRoadItem* _poItem)
{
    const auto oEntry = m_mapItems.find(_iID);
    if (oEntry != m_mapItems.end() && oEntry->second == _poItem)
        m_mapItems.erase(oEntry);
}

void CIDManager::fnClear()
{
    m_mapItems.clear();
    m_iHighestID = 0;
}

CIDManager& CIDManager_fnGetRegistry(CIDManager_ERegistry _eRegistry)
{
    // Never destroyed: items may outlive the end of main (a stage released at exit).
    static CIDManager* const s_aoRegistries = new CIDManager[CIDManager_eNumRegistries];
    if (!VZ_CHECK(_eRegistry >= 0 && _eRegistry < CIDManager_eNumRegistries, "unknown registry"))
        return s_aoRegistries[0];
    return s_aoRegistries[_eRegistry];
}

CRoadItem::~CRoadItem()
{
    if (m_iID != 0)
        fnGetIDManager().fnUnregister(m_iID, this);
}

void CRoadItem::fnSetID(int _iID)
{
    if (m_iID != 0 && m_iID != _iID)
        fnGetIDManager().fnUnregister(m_iID, this);
    m_iID = _iID;
    // 0 means "no id": nothing to register.
    if (_iID != 0)
        fnGetIDManager().fnRegister(_iID, this);
}
