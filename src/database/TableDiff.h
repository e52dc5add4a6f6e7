// DBS_CTableDiff: what changed in a table, one status per key and one changed flag per
// column. Every table with storage keeps two: the synchronisation difference (changes not yet
// sent to the peers) and the global-delta difference (changes since a delta was begun). The
// table records its added and deleted keys and its changed cells here; the difference writes
// the table's part of a difference file and applies a part read from one (DiffFile.h).
#pragma once

#include <cstdint>
#include <vector>

class Chk_CSave;
class DBS_CSyncState;
class DBS_CTable;
struct DBS_SDiffTable;

enum DBS_EKeyStatus : std::int32_t
{
    DBS_EKeyStatus_FREE = 0,      // no row has this key
    DBS_EKeyStatus_PRESENT = 1,   // the row exists and is unchanged
    DBS_EKeyStatus_ADDED = 2,     // the row was added
    DBS_EKeyStatus_DELETED = 3,   // the row was deleted
    DBS_EKeyStatus_MODIFIED = 4,  // a cell of the row was changed
    DBS_EKeyStatus_RECREATED = 5, // the row was deleted and a row with the same key added again
};

class DBS_CTableDiff
{
public:
    DBS_CTableDiff() = default;
    ~DBS_CTableDiff();

    DBS_CTableDiff(const DBS_CTableDiff&) = delete;
    DBS_CTableDiff& operator=(const DBS_CTableDiff&) = delete;

    // The table whose changes are recorded, and the synchronisation state of its database
    // (null when the database is not one that is synchronised).
    void Bind(DBS_CTable* _poTable, const DBS_CSyncState* _poSyncState)
    {
        m_poTable = _poTable;
        m_poSyncState = _poSyncState;
    }

    // Starts recording from the table's key map: keys with a row PRESENT, others FREE.
    void Init(const std::int32_t* _diKeyToIndex, int _iLastKey);
    // After the changes were sent: ADDED, MODIFIED and RECREATED become PRESENT, DELETED FREE.
    void Reset();
    // Forgets everything (the table was reloaded).
    void Clear();
    bool HasChanges() const { return m_iNumDeleted > 0 || m_iNumAdded > 0 || m_iNumModified > 0; }

    // The transitions. Silent ones apply a change received from a peer: the key's status
    // follows the row without anything to send.
    void AddKey(int _iKey, bool _bSilent);
    void DeleteKey(int _iKey, bool _bSilent);
    void MarkModified(int _iColumnIndex, int _iKey, bool _bSilent);
    // True when the row's key was added, modified or recreated.
    bool IsRowChanged(int _iRowIndex) const;

    // Writes the table's part of a difference file into the open table chunk: the recreated,
    // deleted and added keys, then the changed rows' values of the key column and of every
    // changed column.
    void Save(Chk_CSave& _roWriter);
    // Applies a part read from a difference file to the table, chunk by chunk in file order,
    // through the table's own operations (so that the table's differences record it as any
    // change). Keys the table lacks, or already has when they come as new, are passed over
    // with a warning; a synchronised host takes no new rows from its clients.
    void Load(const DBS_SDiffTable& _roPart);

    DBS_EKeyStatus GetKeyStatus(int _iKey) const;
    int GetKeyStatusArraySize() const { return m_iKeyStatusArraySize; }
    int GetNumDeleted() const { return m_iNumDeleted; }
    int GetNumAdded() const { return m_iNumAdded; }
    int GetNumModified() const { return m_iNumModified; }
    bool IsColumnChanged(int _iColumnIndex) const;

private:
    // A key leaves a status silently: the counts follow whatever the status was.
    void m_fn_vUncount(std::int32_t _iStatus);

    DBS_CTable* m_poTable = nullptr;
    const DBS_CSyncState* m_poSyncState = nullptr;
    std::int32_t* m_diKeyStatusArray = nullptr;
    int m_iKeyStatusArraySize = 0;
    int m_iNumDeleted = 0;
    int m_iNumAdded = 0;
    int m_iNumModified = 0;
    std::vector<bool> m_dbColumnChanged;
};
