// DBS_CTableDiff: the key status transitions that record a table's changes.
#include "database/TableDiff.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "database/Database.h"
#include "database/TableData.h"

DBS_CTableDiff::~DBS_CTableDiff() { DBS_CDatabase::FreeArray(m_diKeyStatusArray); }

void DBS_CTableDiff::Init(const std::int32_t* _diKeyToIndex, int _iLastKey)
{
    DBS_CDatabase::FreeArray(m_diKeyStatusArray);
    m_iKeyStatusArraySize = _iLastKey + 1;
    m_diKeyStatusArray = static_cast<std::int32_t*>(
        DBS_CDatabase::ResizeArray(nullptr, 0, m_iKeyStatusArraySize * sizeof(std::int32_t)));
    for (int k = 1; k <= _iLastKey; ++k)
        m_diKeyStatusArray[k] = _diKeyToIndex[k] != 0 ? DBS_EKeyStatus_PRESENT : DBS_EKeyStatus_FREE;
    m_iNumDeleted = 0;
    m_iNumAdded = 0;
    m_iNumModified = 0;
    m_dbColumnChanged.assign(m_poTable ? m_poTable->GetNumColumns() : 0, false);
}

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

void DBS_CTableDiff::Clear()
{
    DBS_CDatabase::FreeArray(m_diKeyStatusArray);
    m_diKeyStatusArray = nullptr;
    m_iKeyStatusArraySize = 0;
    m_iNumDeleted = 0;
    m_iNumAdded = 0;
    m_iNumModified = 0;
    m_dbColumnChanged.assign(m_dbColumnChanged.size(), false);
}

DBS_EKeyStatus DBS_CTableDiff::GetKeyStatus(int _iKey) const
{
    if (_iKey < 0 || _iKey >= m_iKeyStatusArraySize)
        return DBS_EKeyStatus_FREE;
    return static_cast<DBS_EKeyStatus>(m_diKeyStatusArray[_iKey]);
}

bool DBS_CTableDiff::IsColumnChanged(int _iColumnIndex) const
{
    return _iColumnIndex >= 0 && static_cast<std::size_t>(_iColumnIndex) < m_dbColumnChanged.size() &&
           m_dbColumnChanged[_iColumnIndex];
}

void DBS_CTableDiff::AddKey(int _iKey, bool _bSilent)
{
    if (!VZ_CHECK(_iKey >= 1, Basic_fnFormat("internal error in synchronization while adding key %d", _iKey)))
        return;
    while (_iKey >= m_iKeyStatusArraySize)
        m_diKeyStatusArray = DBS_CDatabase::GrowArray(m_diKeyStatusArray, &m_iKeyStatusArraySize);
    std::int32_t& riStatus = m_diKeyStatusArray[_iKey];
    if (_bSilent)
    {
        VZ_CHECK(riStatus == DBS_EKeyStatus_FREE, "db internal error");
        riStatus = DBS_EKeyStatus_PRESENT;
        return;
    }
    switch (riStatus)
    {
    case DBS_EKeyStatus_FREE:
        riStatus = DBS_EKeyStatus_ADDED;
        ++m_iNumAdded;
        break;
    case DBS_EKeyStatus_DELETED:
        riStatus = DBS_EKeyStatus_RECREATED;
        --m_iNumDeleted;
        ++m_iNumModified;
        break;
    default: VZ_REPORT("0", Basic_fnFormat("internal error in synchronization while adding key %d", _iKey)); break;
    }
}

void DBS_CTableDiff::DeleteKey(int _iKey, bool _bSilent)
{
    if (!VZ_CHECK(_iKey >= 1 && _iKey < m_iKeyStatusArraySize,
                  Basic_fnFormat("internal error in synchronization while deleting key %d", _iKey)))
        return;
    std::int32_t& riStatus = m_diKeyStatusArray[_iKey];
    if (_bSilent)
    {
        // The counts follow the statuses whatever the status was.
        if (riStatus == DBS_EKeyStatus_MODIFIED || riStatus == DBS_EKeyStatus_RECREATED)
            --m_iNumModified;
        else if (riStatus == DBS_EKeyStatus_ADDED)
            --m_iNumAdded;
        else if (riStatus == DBS_EKeyStatus_DELETED)
            --m_iNumDeleted;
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
    case DBS_EKeyStatus_ADDED:
        riStatus = DBS_EKeyStatus_FREE;
        --m_iNumAdded;
        break;
    case DBS_EKeyStatus_MODIFIED:
    case DBS_EKeyStatus_RECREATED:
        riStatus = DBS_EKeyStatus_DELETED;
        --m_iNumModified;
        ++m_iNumDeleted;
        break;
    default: break;
    }
}

void DBS_CTableDiff::MarkModified(int _iColumnIndex, int _iKey, bool _bSilent)
{
    if (!VZ_CHECK(_iKey >= 0 && _iKey < m_iKeyStatusArraySize,
                  Basic_fnFormat("out of array key:%d size:%d", _iKey, m_iKeyStatusArraySize)))
        return;
    std::int32_t& riStatus = m_diKeyStatusArray[_iKey];
    if (!VZ_CHECK(riStatus != DBS_EKeyStatus_DELETED, Basic_fnFormat("trying to modify deleted data %d", _iKey)) ||
        !VZ_CHECK(riStatus != DBS_EKeyStatus_FREE, Basic_fnFormat("trying to modify null data %d", _iKey)) || _bSilent)
        return;
    if (_iColumnIndex >= 0)
    {
        if (static_cast<std::size_t>(_iColumnIndex) >= m_dbColumnChanged.size())
            m_dbColumnChanged.resize(_iColumnIndex + 1, false);
        m_dbColumnChanged[_iColumnIndex] = true;
    }
    if (riStatus == DBS_EKeyStatus_PRESENT)
    {
        riStatus = DBS_EKeyStatus_MODIFIED;
        ++m_iNumModified;
    }
}

bool DBS_CTableDiff::IsRowChanged(int _iRowIndex) const
{
    const int iKey = m_poTable ? m_poTable->GetKeyFromIndex(_iRowIndex) : -1;
    if (!VZ_CHECK(iKey >= 1 && iKey < m_iKeyStatusArraySize, "index has no key"))
        return false;
    const std::int32_t iStatus = m_diKeyStatusArray[iKey];
    return iStatus == DBS_EKeyStatus_ADDED || iStatus == DBS_EKeyStatus_MODIFIED || iStatus == DBS_EKeyStatus_RECREATED;
}
