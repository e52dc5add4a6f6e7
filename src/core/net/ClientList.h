// Net_CClientList: a list of network objects that each member knows it belongs to, so that a
// member that dies leaves every list that holds it. Servers keep their connections in one,
// the manager its close and delete lists, the race replication and the database
// synchronisation their peers. The member added last comes first.
#pragma once

#include "core/net/NetHolders.h"

#include <list>
#include <vector>

class Net_CNetwork;

class Net_CClientList final : public Net_CParentList
{
public:
    explicit Net_CClientList(Net_COwner* _poManager);
    // Every member forgets the list.
    ~Net_CClientList();
    Net_CClientList(const Net_CClientList&) = delete;
    Net_CClientList& operator=(const Net_CClientList&) = delete;

    // Puts the object in front without telling it; false when it is a member already.
    bool m_fn_bAddUnique(Net_CNetwork* _poObject);
    // The object records the list among its parent lists and is put in front; false when it
    // is a member already or belongs to too many lists.
    bool m_fn_bAdd(Net_CNetwork* _poObject);
    // The object forgets the list and leaves it; false when it was not a member.
    bool m_fn_bRemove(Net_CNetwork* _poObject);
    // The object leaves the list without being told; true when it was a member.
    bool m_fn_bRemoveNoNotify(Net_CNetwork* _poObject) override;

    Net_COwner* m_fn_poGetManager() const { return m_poManager; }
    int m_fn_iGetNumClients() const { return static_cast<int>(m_lpoMembers.size()); }
    bool m_fn_bContains(const Net_CNetwork* _poObject) const;
    // The first member with that id, or null.
    Net_CNetwork* m_fn_poFindById(int _iId) const;
    // The member at that position (0: the one added last); null after a report out of range.
    Net_CNetwork* m_fn_poGetClient(int _iIndex) const;

    // Sends the bytes through every member; true.
    bool m_fn_bSendToAll(const unsigned char* _pucBytes, int _iLength);
    // Empties the list, then each former member forgets it and is closed with reason 0.
    void m_fn_vCloseAll();
    // Empties the list, then destroys each former member.
    void m_fn_vDeleteAll();
    // Empties the list (each former member forgets it) and returns the former members.
    std::vector<Net_CNetwork*> m_fn_apoTakeAll();

private:
    Net_COwner* m_poManager;
    std::list<Net_CNetwork*> m_lpoMembers;
};
