// DBS_CTableDiff: the key status transitions that record a table's changes, and the table's
// part of a difference file, written and applied.
#include "database/TableDiff.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/chunk/ChunkSave.h"
#include "database/Cell.h"
#include "database/DiffFile.h"
#include "database/Storage.h"
#include "database/SyncState.h"
#include "database/Table.h"
#include "platform/Endian.h"

#include <cstring>

// The status array is a raw block owned by this object, obtained from and returned to
// DBS_CStorage, which is why the class forbids copying: two copies would free the same block.
DBS_CTableDiff::~DBS_CTableDiff() { DBS_CStorage::FreeArray(m_diKeyStatusArray); }

// A second call discards the earlier recording. Keys index the array directly, so it has one slot
// more than the largest key: with a last key of 5 there are slots 0 to 5, and slot 0 belongs to no
// row.
void DBS_CTableDiff::Init(const std::int32_t* _diKeyToIndex, int _iLastKey)
{
    DBS_CStorage::FreeArray(m_diKeyStatusArray);
    m_iKeyStatusArraySize = _iLastKey + 1;
    m_diKeyStatusArray = static_cast<std::int32_t*>(
        DBS_CStorage::ResizeArray(nullptr, 0, m_iKeyStatusArraySize * sizeof(std::int32_t)));
    // The key map is read from key 1, and a zero entry in it means that no row has the key.
    for (int k = 1; k <= _iLastKey; ++k)
        m_diKeyStatusArray[k] = _diKeyToIndex[k] != 0 ? DBS_EKeyStatus_PRESENT : DBS_EKeyStatus_FREE;
    m_iNumDeleted = 0;
    m_iNumAdded = 0;
    m_iNumModified = 0;
    // The flags are sized from the bound table, so Bind has to come before Init; without a table
    // the list is empty and MarkModified extends it on demand.
    m_dbColumnChanged.assign(m_poTable ? m_poTable->GetNumColumns() : 0, false);
}

// The array keeps its size and the existing keys stay known, so recording goes on without another
// Init. The counters can simply be zeroed because no status that they count is left after the
// loop.
void DBS_CTableDiff::Reset()
{
    for (int k = 0; k < m_iKeyStatusArraySize; ++k)
    {
        switch (m_diKeyStatusArray[k])
        {
        case DBS_EKeyStatus_ADDED:
        case DBS_EKeyStatus_MODIFIED:
        case DBS_EKeyStatus_RECREATED: m_diKeyStatusArray[k] = DBS_EKeyStatus_PRESENT; break;
        case DBS_EKeyStatus_DELETED: m_diKeyStatusArray[k] = DBS_EKeyStatus_FREE; break;
        default: break;
        }
    }
    m_iNumDeleted = 0;
    m_iNumAdded = 0;
    m_iNumModified = 0;
    m_dbColumnChanged.assign(m_dbColumnChanged.size(), false);
}

// With a size of 0 each key reads as FREE, and DeleteKey and MarkModified refuse any key until
// Init or AddKey has given the array slots again.
void DBS_CTableDiff::Clear()
{
    DBS_CStorage::FreeArray(m_diKeyStatusArray);
    // Cleared together with the size, so that the next Init or the destructor is not handed the
    // freed block again.
    m_diKeyStatusArray = nullptr;
    m_iKeyStatusArraySize = 0;
    m_iNumDeleted = 0;
    m_iNumAdded = 0;
    m_iNumModified = 0;
    m_dbColumnChanged.assign(m_dbColumnChanged.size(), false);
}

DBS_EKeyStatus DBS_CTableDiff::GetKeyStatus(int _iKey) const
{
    // A key beyond the array was never recorded, which is the same as having no row, so it is
    // answered without a report.
    if (_iKey < 0 || _iKey >= m_iKeyStatusArraySize)
        return DBS_EKeyStatus_FREE;
    return static_cast<DBS_EKeyStatus>(m_diKeyStatusArray[_iKey]);
}

bool DBS_CTableDiff::IsColumnChanged(int _iColumnIndex) const
{
    // The flag list can be shorter than the table's columns, since it grows when a higher column
    // is first marked; a column past its end counts as unchanged.
    return _iColumnIndex >= 0 && static_cast<std::size_t>(_iColumnIndex) < m_dbColumnChanged.size() &&
           m_dbColumnChanged[_iColumnIndex];
}

// Adjusts the counters but not the status, so the caller must overwrite the status right after, or
// the same key would be counted out twice. RECREATED shares the counter of MODIFIED; FREE and
// PRESENT have none.
void DBS_CTableDiff::m_fn_vUncount(std::int32_t _iStatus)
{
    switch (_iStatus)
    {
    case DBS_EKeyStatus_ADDED: --m_iNumAdded; break;
    case DBS_EKeyStatus_DELETED: --m_iNumDeleted; break;
    case DBS_EKeyStatus_MODIFIED:
    case DBS_EKeyStatus_RECREATED: --m_iNumModified; break;
    default: break;
    }
}

void DBS_CTableDiff::AddKey(int _iKey, bool _bSilent)
{
    if (!VZ_CHECK(_iKey >= 1, Basic_fnFormat("internal error in synchronization while adding key %d", _iKey)))
        return;
    // Each pass enlarges the array and updates the size through the pointer, repeating until the
    // key has a slot. The reference to the slot is taken after this loop because growing may move
    // the array.
    while (_iKey >= m_iKeyStatusArraySize)
        m_diKeyStatusArray = DBS_CStorage::GrowArray(m_diKeyStatusArray, &m_iKeyStatusArraySize);
    std::int32_t& riStatus = m_diKeyStatusArray[_iKey];
    if (_bSilent)
    {
        // A status other than FREE is reported but does not stop the change: the old status is
        // counted out and the key becomes PRESENT, so the counters still agree with the array.
        VZ_CHECK(riStatus == DBS_EKeyStatus_FREE, "db internal error");
        m_fn_vUncount(riStatus);
        riStatus = DBS_EKeyStatus_PRESENT;
        return;
    }
    switch (riStatus)
    {
    case DBS_EKeyStatus_FREE:
        riStatus = DBS_EKeyStatus_ADDED;
        ++m_iNumAdded;
        break;
    // The peers still hold the old row under this key, so delete plus add amounts to a
    // replacement. For example, deleting key 7 and adding it again moves the deleted count 0, 1, 0
    // and leaves the modified count at 1.
    case DBS_EKeyStatus_DELETED:
        riStatus = DBS_EKeyStatus_RECREATED;
        --m_iNumDeleted;
        ++m_iNumModified;
        break;
    // The key already has a row in the remaining statuses; the call is reported and status and
    // counters stay as they are.
    default: VZ_REPORT("0", Basic_fnFormat("internal error in synchronization while adding key %d", _iKey)); break;
    }
}

// Unlike AddKey this does not grow the array: a key without a slot was never recorded, so there is
// nothing to delete.
void DBS_CTableDiff::DeleteKey(int _iKey, bool _bSilent)
{
    if (!VZ_CHECK(_iKey >= 1 && _iKey < m_iKeyStatusArraySize,
                  Basic_fnFormat("internal error in synchronization while deleting key %d", _iKey)))
        return;
    std::int32_t& riStatus = m_diKeyStatusArray[_iKey];
    if (_bSilent)
    {
        m_fn_vUncount(riStatus);
        riStatus = DBS_EKeyStatus_FREE;
        return;
    }
    switch (riStatus)
    {
    case DBS_EKeyStatus_FREE:
        VZ_REPORT("0", Basic_fnFormat("internal error in synchronization while deleting key %d", _iKey));
        break;
    case DBS_EKeyStatus_PRESENT:
        riStatus = DBS_EKeyStatus_DELETED;
        ++m_iNumDeleted;
        break;
    // The addition was not sent yet, so adding and deleting cancel out: key 9 added and then
    // deleted leaves the added count at 0 and nothing for Save to write.
    case DBS_EKeyStatus_ADDED:
        riStatus = DBS_EKeyStatus_FREE;
        --m_iNumAdded;
        break;
    // Whatever happened to the row since, the peers know the key from before, so the deletion must
    // be sent and replaces the pending modification in the counters.
    case DBS_EKeyStatus_MODIFIED:
    case DBS_EKeyStatus_RECREATED:
        riStatus = DBS_EKeyStatus_DELETED;
        --m_iNumModified;
        ++m_iNumDeleted;
        break;
    default: break;
    }
}

// Records a write at two levels, a flag for the column and a status for the key. The two are
// independent: which cell of which row changed is not kept, and Save writes the full grid of
// changed rows and changed columns.
void DBS_CTableDiff::MarkModified(int _iColumnIndex, int _iKey, bool _bSilent)
{
    if (!VZ_CHECK(_iKey >= 0 && _iKey < m_iKeyStatusArraySize,
                  Basic_fnFormat("out of array key:%d size:%d", _iKey, m_iKeyStatusArraySize)))
        return;
    std::int32_t& riStatus = m_diKeyStatusArray[_iKey];
    // The silent test comes last so that a silent write to a deleted or missing row is still
    // reported; a valid one then returns with nothing recorded.
    if (!VZ_CHECK(riStatus != DBS_EKeyStatus_DELETED, Basic_fnFormat("trying to modify deleted data %d", _iKey)) ||
        !VZ_CHECK(riStatus != DBS_EKeyStatus_FREE, Basic_fnFormat("trying to modify null data %d", _iKey)) || _bSilent)
        return;
    // A negative column marks the row alone. The flag is set before the status is looked at
    // because rows already ADDED or RECREATED need it too: Save writes their values just for the
    // flagged columns.
    if (_iColumnIndex >= 0)
    {
        if (static_cast<std::size_t>(_iColumnIndex) >= m_dbColumnChanged.size())
            m_dbColumnChanged.resize(_iColumnIndex + 1, false);
        m_dbColumnChanged[_iColumnIndex] = true;
    }
    // ADDED, MODIFIED and RECREATED rows are sent anyway, so their status stays and the row is not
    // counted twice: three writes to one PRESENT row raise the modified count by 1.
    if (riStatus == DBS_EKeyStatus_PRESENT)
    {
        riStatus = DBS_EKeyStatus_MODIFIED;
        ++m_iNumModified;
    }
}

bool DBS_CTableDiff::IsRowChanged(int _iRowIndex) const
{
    // Without a bound table the key becomes -1 and fails the range check below, giving false.
    const int iKey = m_poTable ? m_poTable->GetKeyFromIndex(_iRowIndex) : -1;
    if (!VZ_CHECK(iKey >= 1 && iKey < m_iKeyStatusArraySize, "index has no key"))
        return false;
    const std::int32_t iStatus = m_diKeyStatusArray[iKey];
    return iStatus == DBS_EKeyStatus_ADDED || iStatus == DBS_EKeyStatus_MODIFIED || iStatus == DBS_EKeyStatus_RECREATED;
}

namespace {

// The statuses whose rows have values in the difference file. A DELETED row travels as its key
// alone.
bool fnIsSent(std::int32_t _iStatus)
{
    return _iStatus == DBS_EKeyStatus_ADDED || _iStatus == DBS_EKeyStatus_MODIFIED ||
           _iStatus == DBS_EKeyStatus_RECREATED;
}

void fnAppendU32(std::vector<std::uint8_t>& _roBytes, std::uint32_t _uiValue)
{
    const std::size_t uiAt = _roBytes.size();
    // The offset is remembered and the address taken after the resize, which may move the bytes.
    _roBytes.resize(uiAt + 4);
    Plat_fnWriteU32(&_roBytes[uiAt], _uiValue);
}

void fnAppendF32(std::vector<std::uint8_t>& _roBytes, float _fValue)
{
    const std::size_t uiAt = _roBytes.size();
    _roBytes.resize(uiAt + 4);
    Plat_fnWriteF32(&_roBytes[uiAt], _fValue);
}

// A cell as a difference carries it: integer kinds as i32, float kinds as f32, texts as their
// size with the terminating zero followed by the bytes, lists as their size and elements.
void fnAppendCell(std::vector<std::uint8_t>& _roBytes, const DBS_CCell& _roCell, std::int32_t _iBaseType)
{
    switch (_iBaseType)
    {
    case EDATATYPE_Int: fnAppendU32(_roBytes, static_cast<std::uint32_t>(_roCell.iGet())); break;
    case EDATATYPE_Float: fnAppendF32(_roBytes, _roCell.fGet()); break;
    case EDATATYPE_String:
    {
        const char* szText = _roCell.szGet();
        // The terminating zero is counted and copied: "abc" gives a size of 4 followed by 4 bytes,
        // and an empty text a size of 1 and a single zero.
        const std::size_t uiSize = std::strlen(szText) + 1;
        fnAppendU32(_roBytes, static_cast<std::uint32_t>(uiSize));
        _roBytes.insert(_roBytes.end(), szText, szText + uiSize);
        break;
    }
    case EDATATYPE_ListInt:
    case EDATATYPE_ListFloat:
    {
        // The size counts elements, not bytes: a list of three integers takes 4 bytes for the size
        // and 12 for the elements.
        const int iSize = _roCell.GetListSize();
        fnAppendU32(_roBytes, static_cast<std::uint32_t>(iSize));
        for (int i = 0; i < iSize; ++i)
        {
            if (_iBaseType == EDATATYPE_ListInt)
                fnAppendU32(_roBytes, static_cast<std::uint32_t>(_roCell.iListGet(i)));
            else
                fnAppendF32(_roBytes, _roCell.fListGet(i));
        }
        break;
    }
    default: VZ_REPORT("0", "Unhandled type yet."); break;
    }
}

void fnWriteKeys(Chk_CSave& _roWriter, DBS_EDiffChunk _eChunk, const std::vector<std::uint32_t>& _auiKeys)
{
    // An empty list leaves no chunk at all, so a reader meets just the kinds of key change that
    // occurred.
    if (_auiKeys.empty())
        return;
    std::vector<std::uint8_t> aucBytes;
    aucBytes.reserve(4 * _auiKeys.size());
    for (std::uint32_t uiKey : _auiKeys)
        fnAppendU32(aucBytes, uiKey);
    _roWriter.vOpenChunk(_eChunk);
    // The array is opened with the number of keys while the write takes bytes: 3 keys are 12
    // bytes.
    _roWriter.vOpenArray(static_cast<unsigned int>(_auiKeys.size()));
    _roWriter.vWrite(aucBytes.data(), static_cast<unsigned int>(aucBytes.size()));
    _roWriter.vCloseArray();
    _roWriter.vCloseChunk(_eChunk);
}

// Row r's value of a column read from a difference, written into the cell.
void fnWriteCell(DBS_CCell& _roCell, const DBS_SDiffColumn& _roColumn, std::size_t _uiRow)
{
    switch (_roColumn.m_iBaseType)
    {
    case EDATATYPE_Int: _roCell.iSet(_roColumn.m_aiValues[_uiRow]); break;
    case EDATATYPE_Float: _roCell.fSet(_roColumn.m_afValues[_uiRow]); break;
    // The texts of a column lie one after another in a single buffer; the row's start offset leads
    // to its text, which ends at its own zero.
    case EDATATYPE_String: _roCell.szSet(&_roColumn.m_acTexts[_roColumn.m_auiStarts[_uiRow]]); break;
    case EDATATYPE_ListInt:
    case EDATATYPE_ListFloat:
    {
        const std::uint32_t uiStart = _roColumn.m_auiStarts[_uiRow];
        // A list ends where the next row's begins, so the starts need one entry more than there
        // are rows. With starts 0, 2, 5, row 1 has 5 - 2 = 3 elements, at positions 2 to 4.
        const int iSize = static_cast<int>(_roColumn.m_auiStarts[_uiRow + 1] - uiStart);
        // The list gets its length before the elements are set by index; a size of 0 leaves it
        // empty.
        _roCell.SetListSize(iSize);
        for (int i = 0; i < iSize; ++i)
        {
            if (_roColumn.m_iBaseType == EDATATYPE_ListInt)
                _roCell.iListSet(i, _roColumn.m_aiValues[uiStart + i]);
            else
                _roCell.fListSet(i, _roColumn.m_afValues[uiStart + i]);
        }
        break;
    }
    default: break;
    }
}

} // namespace

void DBS_CTableDiff::Save(Chk_CSave& _roWriter)
{
    if (!VZ_CHECK(m_poTable != nullptr, "difference of no table"))
        return;
    std::vector<std::uint32_t> auiRecreated;
    std::vector<std::uint32_t> auiDeleted;
    std::vector<std::uint32_t> auiAdded;
    // One pass sorts the keys by status in ascending order. MODIFIED keys get no list: their rows
    // already exist at the receiver and show up with the values alone.
    for (int k = 1; k < m_iKeyStatusArraySize; ++k)
    {
        switch (m_diKeyStatusArray[k])
        {
        case DBS_EKeyStatus_RECREATED: auiRecreated.push_back(static_cast<std::uint32_t>(k)); break;
        case DBS_EKeyStatus_DELETED: auiDeleted.push_back(static_cast<std::uint32_t>(k)); break;
        case DBS_EKeyStatus_ADDED: auiAdded.push_back(static_cast<std::uint32_t>(k)); break;
        default: break;
        }
    }
    // The counters are kept by the transitions and the lists come from the array; a difference
    // between them is reported, and writing goes on.
    VZ_CHECK(static_cast<int>(auiDeleted.size()) == m_iNumDeleted, "internal error");
    VZ_CHECK(static_cast<int>(auiAdded.size()) == m_iNumAdded, "internal error");
    // Clients let the host create rows; what a client created is sent all the same.
    if (!auiAdded.empty() && m_poSyncState != nullptr && m_poSyncState->IsClientSynchronized())
        VZ_REPORT("m_poDatabase->IsClientSynchronized()==falsex", "client has created rows");
    // Load applies the chunks in file order, so this order matters: old rows are reset, deleted
    // rows leave, new rows appear, and the values written last find their rows in place.
    fnWriteKeys(_roWriter, DBS_EDiffChunk_RecreatedKeys, auiRecreated);
    fnWriteKeys(_roWriter, DBS_EDiffChunk_DeletedKeys, auiDeleted);
    fnWriteKeys(_roWriter, DBS_EDiffChunk_AddedKeys, auiAdded);

    // Recreated rows are included through the modified count. With 2 added, 1 modified and 1
    // recreated key this is 4; with deletions alone it is 0 and the part ends after the key lists.
    const int iNumRows = m_iNumAdded + m_iNumModified;
    if (iNumRows <= 0)
        return;
    std::vector<int> aiRows;
    DBS_CCell oCell;
    // The rows are collected once, in table order, and reused for each column, so that the value
    // at a given position belongs to the same row throughout.
    for (int r = 0; r < m_poTable->GetNumRows(); ++r)
    {
        const int iKey = m_poTable->GetKeyFromIndex(r);
        if (iKey >= 1 && iKey < m_iKeyStatusArraySize && fnIsSent(m_diKeyStatusArray[iKey]))
            aiRows.push_back(r);
    }
    VZ_CHECK(static_cast<int>(aiRows.size()) == iNumRows, "internal error");

    // The key column goes first and without regard to its flag, because its values tell the
    // receiver which row the other values belong to. The loop therefore starts at the column after
    // it.
    std::vector<int> aiColumns{DBS_MPRIMARY_KEY_COLUMN};
    for (int c = DBS_MPRIMARY_KEY_COLUMN + 1; c < m_poTable->GetNumColumns(); ++c)
        if (IsColumnChanged(c))
            aiColumns.push_back(c);

    std::uint8_t aucCount[4];
    Plat_fnWriteI32(aucCount, iNumRows);
    _roWriter.vOpenChunk(DBS_EDiffChunk_NumRows);
    _roWriter.vWrite(aucCount, 4);
    _roWriter.vCloseChunk(DBS_EDiffChunk_NumRows);
    _roWriter.vOpenChunk(DBS_EDiffChunk_Columns);
    _roWriter.vOpenArray(static_cast<unsigned int>(aiColumns.size()));
    std::vector<std::uint8_t> aucValues;
    for (int iColumn : aiColumns)
    {
        const std::int32_t iBaseType = m_poTable->GetColumnBaseType(iColumn);
        aucValues.clear();
        for (int iRow : aiRows)
        {
            m_poTable->GetCell(iColumn, iRow, oCell);
            // An invalid key is reported with the table's name but still written, which keeps the
            // positions of the following rows aligned.
            if (iColumn == DBS_MPRIMARY_KEY_COLUMN)
                VZ_CHECK(oCell.iGet() > 0, Basic_fnFormat("Error when saving table %s : invalid key %d",
                                                          m_poTable->GetName(), oCell.iGet()));
            fnAppendCell(aucValues, oCell, iBaseType);
        }
        _roWriter.vOpenChunk(DBS_EDiffChunk_Column, m_poTable->GetColumnName(iColumn));
        _roWriter.vOpenChunk(DBS_EDiffChunk_Values);
        _roWriter.vWrite(aucValues.data(), static_cast<unsigned int>(aucValues.size()));
        _roWriter.vCloseChunk(DBS_EDiffChunk_Values);
        _roWriter.vCloseChunk(DBS_EDiffChunk_Column);
    }
    _roWriter.vCloseArray();
    _roWriter.vCloseChunk(DBS_EDiffChunk_Columns);
}

void DBS_CTableDiff::Load(const DBS_SDiffTable& _roPart)
{
    if (!VZ_CHECK(m_poTable != nullptr, "difference of no table"))
        return;
    DBS_CCell oCell;
    for (const DBS_SDiffStep& roStep : _roPart.m_aoSteps)
    {
        switch (roStep.m_eKind)
        {
        case DBS_EDiffChunk_RecreatedKeys:
            for (std::int32_t iKey : roStep.m_aiKeys)
            {
                // The key is tested first because the two tables may have drifted apart. An
                // existing row is reset under its key instead of being deleted and added.
                const bool bIsKey = m_poTable->IsKey(iKey);
                VZ_WARNING(bIsKey, Basic_fnFormat("old key %d drop", iKey));
                if (bIsKey)
                    m_poTable->ResetRow(iKey, EROW_Key);
            }
            break;
        case DBS_EDiffChunk_DeletedKeys:
            for (std::int32_t iKey : roStep.m_aiKeys)
            {
                const bool bIsKey = m_poTable->IsKey(iKey);
                VZ_WARNING(bIsKey, Basic_fnFormat("old key %d drop", iKey));
                if (bIsKey)
                    m_poTable->DeleteRow(iKey, EROW_Key);
            }
            // DeleteRow just marks rows; compacting once after the loop spares moving the columns
            // for each key, and it is done before a later step adds rows.
            m_poTable->DeleteNow();
            break;
        // When a host skips these keys, the values that follow for those it has no row for are
        // passed over by the key test in the columns step.
        case DBS_EDiffChunk_AddedKeys:
            // Only the host creates rows: rows a client made are not taken.
            if (m_poSyncState != nullptr && m_poSyncState->IsServerSynchronized())
                break;
            for (std::int32_t iKey : roStep.m_aiKeys)
            {
                const bool bIsFree = !m_poTable->IsKey(iKey);
                VZ_WARNING(bIsFree, Basic_fnFormat("new key %d drop", iKey));
                if (bIsFree)
                    m_poTable->AddRow(EROW_Index, iKey);
            }
            break;
        case DBS_EDiffChunk_Columns:
            for (const DBS_SDiffColumn& roColumn : roStep.m_aoColumns)
            {
                // The step's keys and a column's values run in parallel: position r in both is the
                // same row.
                for (std::size_t r = 0; r < roStep.m_aiKeys.size(); ++r)
                {
                    const std::int32_t iKey = roStep.m_aiKeys[r];
                    const bool bIsKey = m_poTable->IsKey(iKey);
                    VZ_WARNING(bIsKey, Basic_fnFormat("Table %s : key is dropped %d", m_poTable->GetName(), iKey));
                    if (!bIsKey)
                        continue;
                    // The cell is looked up by key, not by row index, since the same row can stand
                    // at different indexes in the sender's and the receiver's table.
                    m_poTable->GetCellFromKey(roColumn.m_iColumnIndex, iKey, oCell);
                    fnWriteCell(oCell, roColumn, r);
                }
            }
            break;
        default: break;
        }
    }
}
