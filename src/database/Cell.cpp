// DBS_CCell: reads and writes of one cell, forwarded to its column with notification on (the
// column's copy of a cell's value is in ColumnCell.cpp).
#include "database/Cell.h"

#include "core/basic/Assert.h"
#include "database/Column.h"

// What makes the cell invalid afterwards is the null column; the row becomes 0, not the -1 of a
// default-built cell, so ask IsValid instead of comparing the row.
void DBS_CCell::Clear()
{
    m_poColumn = nullptr;
    m_iRowIndex = 0;
}

// IsValid rules out a missing column and row -1, nothing else. Another row outside the table, say
// 12 in a table of 10, goes on to the column, which checks it against its own row count and
// reports it.
std::int32_t DBS_CCell::iGet() const { return IsValid() ? m_poColumn->iGet(m_iRowIndex) : 0; }
float DBS_CCell::fGet() const { return IsValid() ? m_poColumn->fGet(m_iRowIndex) : 0.0f; }
double DBS_CCell::dGet() const { return IsValid() ? m_poColumn->dGet(m_iRowIndex) : 0.0; }
const char* DBS_CCell::szGet() const { return IsValid() ? m_poColumn->szGet(m_iRowIndex) : ""; }
int DBS_CCell::GetListSize() const { return IsValid() ? m_poColumn->GetListSize(m_iRowIndex) : 0; }

std::int32_t DBS_CCell::iListGet(int _iListIndex) const
{
    return IsValid() ? m_poColumn->iListGet(m_iRowIndex, _iListIndex) : 0;
}

float DBS_CCell::fListGet(int _iListIndex) const
{
    return IsValid() ? m_poColumn->fListGet(m_iRowIndex, _iListIndex) : 0.0f;
}

void DBS_CCell::iSet(std::int32_t _iValue)
{
    if (IsValid())
        m_poColumn->iSet(m_iRowIndex, _iValue);
}

void DBS_CCell::fSet(float _fValue)
{
    if (IsValid())
        m_poColumn->fSet(m_iRowIndex, _fValue);
}

void DBS_CCell::szSet(const char* _szValue)
{
    if (IsValid())
        m_poColumn->szSet(m_iRowIndex, _szValue);
}

void DBS_CCell::SetListSize(int _iSize)
{
    if (IsValid())
        m_poColumn->SetListSize(m_iRowIndex, _iSize);
}

void DBS_CCell::iListSet(int _iListIndex, std::int32_t _iValue)
{
    if (IsValid())
        m_poColumn->iListSet(m_iRowIndex, _iListIndex, _iValue);
}

void DBS_CCell::fListSet(int _iListIndex, float _fValue)
{
    if (IsValid())
        m_poColumn->fListSet(m_iRowIndex, _iListIndex, _fValue);
}

// This checks the target alone. The source is handed on as it stands, valid or not, and the
// target's column picks the conversion.
void DBS_CCell::Set(const DBS_CCell& _roSource)
{
    if (IsValid())
        m_poColumn->SetFromCell(m_iRowIndex, _roSource);
}
