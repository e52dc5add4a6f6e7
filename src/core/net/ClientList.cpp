// The client list.
#include "core/net/ClientList.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/net/Network.h"

#include <algorithm>

Net_CClientList::Net_CClientList(Net_COwner* _poManager) : m_poManager(_poManager) {}

// The members are not deleted; each is only told to drop its record of this list, which would
// otherwise point to a dead object.
Net_CClientList::~Net_CClientList()
{
    for (Net_CNetwork* poMember : m_lpoMembers)
        poMember->m_fn_iRemoveParentList(this);
}

// Unlike m_fn_bAdd, does not record the list in the member. Null and duplicates are refused.
bool Net_CClientList::m_fn_bAddUnique(Net_CNetwork* _poObject)
{
    if (_poObject == nullptr || m_fn_bContains(_poObject))
        return false;
    // New members go to the front: after adding A and then B, index 0 is B.
    m_lpoMembers.push_front(_poObject);
    return true;
}

// The record is made last in the condition, so a refused null or duplicate leaves no trace in the
// object.
bool Net_CClientList::m_fn_bAdd(Net_CNetwork* _poObject)
{
    // A member that could not record the list would leave it dangling when it dies.
    if (_poObject == nullptr || m_fn_bContains(_poObject) || !_poObject->m_fn_bAddParentList(this))
        return false;
    m_lpoMembers.push_front(_poObject);
    return true;
}

// The object is notified only if it really was a member, so null or a stranger just gives false.
bool Net_CClientList::m_fn_bRemove(Net_CNetwork* _poObject)
{
    if (!m_fn_bRemoveNoNotify(_poObject))
        return false;
    _poObject->m_fn_iRemoveParentList(this);
    return true;
}

// Takes the object out but leaves its own record of the list alone.
bool Net_CClientList::m_fn_bRemoveNoNotify(Net_CNetwork* _poObject)
{
    auto oFound = std::find(m_lpoMembers.begin(), m_lpoMembers.end(), _poObject);
    if (oFound == m_lpoMembers.end())
        return false;
    m_lpoMembers.erase(oFound);
    return true;
}

bool Net_CClientList::m_fn_bContains(const Net_CNetwork* _poObject) const
{
    return std::find(m_lpoMembers.begin(), m_lpoMembers.end(), _poObject) != m_lpoMembers.end();
}

// Searches from the front, so if two members share an id the one added last is found.
Net_CNetwork* Net_CClientList::m_fn_poFindById(int _iId) const
{
    for (Net_CNetwork* poMember : m_lpoMembers)
        if (poMember->m_fn_iGetId() == _iId)
            return poMember;
    return nullptr;
}

Net_CNetwork* Net_CClientList::m_fn_poGetClient(int _iIndex) const
{
    // With 3 members, indexes 0 to 2 are valid; 3 and -1 are reported and give null.
    if (_iIndex < 0 || _iIndex >= m_fn_iGetNumClients())
    {
        VZ_REPORT(_iIndex < 0 ? "_iIndex>=0" : "_iIndex<m_iNumClients", Basic_fnFormat("wrong index %i", _iIndex));
        return nullptr;
    }
    auto oAt = m_lpoMembers.begin();
    std::advance(oAt, _iIndex);
    return *oAt;
}

bool Net_CClientList::m_fn_bSendToAll(const unsigned char* _pucBytes, int _iLength)
{
    // A send may close a member, which then leaves its server's list: walk a copy. Closed
    // members stay alive until the manager's next flush.
    const std::vector<Net_CNetwork*> apoMembers(m_lpoMembers.begin(), m_lpoMembers.end());
    for (Net_CNetwork* poMember : apoMembers)
        poMember->m_fn_iSendData(_pucBytes, _iLength);
    // True whatever the single sends returned.
    return true;
}

void Net_CClientList::m_fn_vCloseAll()
{
    // The list is already empty when the first member closes, so a close that touches the list
    // cannot disturb this loop.
    for (Net_CNetwork* poMember : m_fn_apoTakeAll())
        poMember->m_fn_vClose(0);
}

// Deletes the objects themselves, so nobody else may own or still use them. They are detached
// first, so no destructor finds this list among its records.
void Net_CClientList::m_fn_vDeleteAll()
{
    for (Net_CNetwork* poMember : m_fn_apoTakeAll())
        delete poMember;
}

// Empties the list and clears the members' records of it, then hands them over in list order,
// newest first. The copy is needed because the list is cleared before the members are notified.
std::vector<Net_CNetwork*> Net_CClientList::m_fn_apoTakeAll()
{
    std::vector<Net_CNetwork*> apoMembers(m_lpoMembers.begin(), m_lpoMembers.end());
    m_lpoMembers.clear();
    for (Net_CNetwork* poMember : apoMembers)
        poMember->m_fn_iRemoveParentList(this);
    return apoMembers;
}
