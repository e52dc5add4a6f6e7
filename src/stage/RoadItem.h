// CRoadItem and CIDManager: the 32-bit ids by which stage items refer to each other, in memory
// and in the stage file, and the program-wide registries that hand them out (one each for
// waypoints, road points, roads, rivers, river points and isolated buildings).
#pragma once

#include <map>

class CRoadItem;

class CIDManager
{
public:
    // One above the highest id held so far; an empty registry starts again at 1. Ids are not
    // reused while the registry holds any entry. 0 (reported) once the highest int is held.
    int fnGetNextFreeID();
    // The item under _iID. Looking up an id that is not registered adds an empty entry (which
    // counts for the next free id) and answers null.
    CRoadItem* fnGetItem(int _iID);
    // Registers _poItem under _iID, replacing whatever was registered there.
    void fnRegister(int _iID, CRoadItem* _poItem);
    // Erases the entry of _iID when it holds _poItem.
    void fnUnregister(int _iID, const CRoadItem* _poItem);
    // Forgets every entry (and so the highest id).
    void fnClear();
    // The entries, for checks that an id is registered (find, never an insertion).
    const std::map<int, CRoadItem*>& fnGetMap() const { return m_mapItems; }

private:
    std::map<int, CRoadItem*> m_mapItems;
    // The highest id held since the registry was last empty.
    int m_iHighestID = 0;
};

// The program-wide registries. They live until the program ends, whatever is destroyed last.
enum CIDManager_ERegistry
{
    CIDManager_eWaypoints = 0,
    CIDManager_eRoadPoints,
    CIDManager_eRoads,
    CIDManager_eRivers,
    CIDManager_eRiverPoints,
    CIDManager_eIsolatedBuildings,
    CIDManager_eNumRegistries,
};
CIDManager& CIDManager_fnGetRegistry(CIDManager_ERegistry _eRegistry);

// An item that carries an id (0: none) in the registry of its class. Destroying an item with an
// id erases its entry.
class CRoadItem
{
public:
    explicit CRoadItem(CIDManager_ERegistry _eRegistry) : m_eRegistry(_eRegistry) {}
    // A copy belongs to the same registry and has no id until it is given one.
    CRoadItem(const CRoadItem& _roOther) : m_eRegistry(_roOther.m_eRegistry) {}
    CRoadItem& operator=(const CRoadItem&) { return *this; }
    virtual ~CRoadItem();

    // The registry of the item's class.
    CIDManager& fnGetIDManager() const { return CIDManager_fnGetRegistry(m_eRegistry); }

    int fnGetID() const { return m_iID; }
    // Stores the id and registers the item under it (an earlier id of the item is released).
    void fnSetID(int _iID);
    int fnGetNextFreeID() const { return fnGetIDManager().fnGetNextFreeID(); }
    // Gives the item the registry's next free id.
    void fnTakeNextFreeID() { fnSetID(fnGetNextFreeID()); }

private:
    CIDManager_ERegistry m_eRegistry;
    int m_iID = 0;
};

// The item of a class registered under an id, or null.
template <class T>
T* CRoadItem_fnGetByID(CIDManager_ERegistry _eRegistry, int _iID)
{
    return static_cast<T*>(CIDManager_fnGetRegistry(_eRegistry).fnGetItem(_iID));
}

// A copy of an item; a source with an id gives the copy a fresh one and records old -> new.
template <class T>
T* CRoadItem_fnCloneWithNewID(const T& _roSource, std::map<int, int>& _rmapIDs)
{
    T* poCopy = new T(_roSource);
    if (_roSource.fnGetID() != 0)
    {
        poCopy->fnTakeNextFreeID();
        _rmapIDs[_roSource.fnGetID()] = poCopy->fnGetID();
    }
    return poCopy;
}
