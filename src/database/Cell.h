// DBS_CCell: a reference to one cell (a column and a row), through which accessors, queries,
// row copies and the database file read and write cells without knowing their type.
#pragma once

#include <cstdint>

class DBS_CColumn;

class DBS_CCell
{
public:
    DBS_CCell() = default;
    DBS_CCell(DBS_CColumn* _poColumn, int _iRowIndex) : m_poColumn(_poColumn), m_iRowIndex(_iRowIndex) {}

    // No column, row 0.
    void Clear();
    // A cell without column or without row (-1) reads as 0, 0.0, the empty text or an empty
    // list, and ignores writes.
    bool IsValid() const { return m_poColumn != nullptr && m_iRowIndex != -1; }

    std::int32_t iGet() const;
    float fGet() const;
    double dGet() const;
    const char* szGet() const;
    int GetListSize() const;
    std::int32_t iListGet(int _iListIndex) const;
    float fListGet(int _iListIndex) const;

    void iSet(std::int32_t _iValue);
    void fSet(float _fValue);
    void szSet(const char* _szValue);
    void SetListSize(int _iSize);
    void iListSet(int _iListIndex, std::int32_t _iValue);
    void fListSet(int _iListIndex, float _fValue);
    // Copies the source cell's value, converting by this cell's column type.
    void Set(const DBS_CCell& _roSource);

    DBS_CColumn* m_poColumn = nullptr;
    int m_iRowIndex = -1;
};
