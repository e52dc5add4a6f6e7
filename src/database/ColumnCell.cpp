// DBS_CColumn's copy of a cell's value, which reads the source through its cell: the column's own
// code knows no cell.
#include "database/Column.h"

#include "core/basic/Assert.h"
#include "database/Cell.h"

void DBS_CColumn::SetFromCell(int _iRowIndex, const DBS_CCell& _roSource, bool _bNoNotify)
{
    if (DBS_DataType::IsInt(m_eDataType))
    {
        std::int32_t iValue = _roSource.iGet();
        if (m_eDataType == EDATATYPE_Bool && iValue != 0 && iValue != 1)
        {
            VZ_REPORT("iValue == 0 || iValue == 1", "Unexpected value assigned to a bool data type");
            iValue = 1;
        }
        iSet(_iRowIndex, iValue, _bNoNotify);
    }
    else if (DBS_DataType::IsFloat(m_eDataType))
    {
        // Doubles keep their precision; every other source goes through its float read.
        if (_roSource.IsValid() && _roSource.m_poColumn->GetDataType() == EDATATYPE_Double)
            dSet(_iRowIndex, _roSource.dGet(), _bNoNotify);
        else
            fSet(_iRowIndex, _roSource.fGet(), _bNoNotify);
    }
    else if (m_eDataType == EDATATYPE_String)
        szSet(_iRowIndex, _roSource.szGet(), _bNoNotify);
    else if (m_eDataType == EDATATYPE_ListInt || m_eDataType == EDATATYPE_ListFloat)
    {
        const int iSize = _roSource.GetListSize();
        SetListSize(_iRowIndex, iSize, _bNoNotify);
        for (int i = 0; i < iSize; ++i)
        {
            if (m_eDataType == EDATATYPE_ListInt)
                iListSet(_iRowIndex, i, _roSource.iListGet(i), _bNoNotify);
            else
                fListSet(_iRowIndex, i, _roSource.fListGet(i), _bNoNotify);
        }
    }
}
