// DBS_CColumn: typed cell storage of one column, its reads and writes with their conversions,
// and the row comparison of sorts.
#include "database/Column.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "database/ColumnOwner.h"
#include "database/Storage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace {

// Pools grow to at least this many units.
constexpr int g_iMinPoolCapacity = 256;

// How a column lays out its rows. Allocation, growth, emptying, moving and raw access branch on
// this instead of on the data type, so a new type of a known layout needs its case in
// fnGetStorage, while reads and writes still branch on the type itself.
enum EStorage
{
    EStorage_None,     // untyped or reserved codes: rows are counted, nothing is stored
    EStorage_Fixed,    // one cell of the element size per row
    EStorage_Bits,     // one bit per row
    EStorage_Variable, // a run per row in a pool
};

// The default covers EDATATYPE_Unknown as well as codes without a case here, so a column of such a
// code still counts rows but must not touch its cell arrays, which stay null.
EStorage fnGetStorage(EDATATYPE _eType)
{
    switch (_eType)
    {
    case EDATATYPE_Int:
    case EDATATYPE_Float:
    case EDATATYPE_Int8:
    case EDATATYPE_Int16:
    case EDATATYPE_Double: return EStorage_Fixed;
    case EDATATYPE_Bool: return EStorage_Bits;
    case EDATATYPE_String:
    case EDATATYPE_ListFloat:
    case EDATATYPE_ListInt: return EStorage_Variable;
    default: return EStorage_None;
    }
}

// T must have the column's element size, as the byte offset is the row times sizeof(T): row 3 of
// an Int16 column is bytes 6 and 7. Going through memcpy lets one byte array hold each of the
// fixed types, and the widening to size_t keeps the offset from overflowing an int.
template <class T>
T fnLoad(const std::uint8_t* _pCells, int _iRowIndex)
{
    T xValue;
    std::memcpy(&xValue, _pCells + static_cast<std::size_t>(_iRowIndex) * sizeof(T), sizeof(T));
    return xValue;
}

template <class T>
void fnStore(std::uint8_t* _pCells, int _iRowIndex, T _xValue)
{
    std::memcpy(_pCells + static_cast<std::size_t>(_iRowIndex) * sizeof(T), &_xValue, sizeof(T));
}

// strcmp promises a sign but no magnitude; this brings its result to the same -1, 0 or 1 that
// fnCompare gives.
int fnSign(int _iValue) { return (_iValue > 0) - (_iValue < 0); }

// Compares instead of subtracting, because the difference of two 32-bit values can overflow:
// 2000000000 against -2000000000 must give 1.
template <class T>
int fnCompare(T _xA, T _xB)
{
    // Unordered floats compare equal.
    return _xA < _xB ? -1 : (_xB < _xA ? 1 : 0);
}

} // namespace

// The owner is kept as a plain pointer and is not freed by the column. It may be null: the table
// name is then empty, the row count starts at 0 and changes notify nobody.
DBS_CColumn::DBS_CColumn(DBS_CColumnOwner* _poTable) : m_poTable(_poTable) {}

// FreeData leaves the name alone, since SetDataType uses it on a column that lives on, so the name
// is released separately here.
DBS_CColumn::~DBS_CColumn()
{
    FreeData();
    DBS_CStorage::FreeArray(m_szColumnName);
}

void DBS_CColumn::SetName(const char* _szColumnName)
{
    if (!VZ_CHECK(_szColumnName != nullptr, "null column name"))
        return;
    if (!VZ_CHECK(std::strlen(_szColumnName) <= static_cast<std::size_t>(DBS_MAX_NAME_LENGTH), "column name too long"))
        return;
    // Being handed its own name pointer is a no-op; otherwise CopyString would get the same text
    // both as the old one to replace and as the one to copy.
    if (_szColumnName == m_szColumnName)
        return;
    m_szColumnName = DBS_CStorage::CopyString(m_szColumnName, _szColumnName);
    // Decided again at each renaming, and case counts: "local_x" is local, "Local_x" is not.
    // Writes to a local column skip the owner's notification in m_fn_vNotify.
    m_bIsLocal = std::strncmp(_szColumnName, "local_", 6) == 0;
}

// An unnamed column answers the empty text, so the reports can pass the result straight to %s.
const char* DBS_CColumn::GetName() const { return m_szColumnName ? m_szColumnName : ""; }

const char* DBS_CColumn::m_fn_szTableName() const { return m_poTable ? m_poTable->GetName() : ""; }

// Gives the column its type and one empty cell per row of the owner. Setting a type on a column
// that already has one is reported but carried out, and the values are lost even when the type is
// the same.
void DBS_CColumn::SetDataType(EDATATYPE _eDataType)
{
    // The cells of the old type do not fit the new one: they go.
    if (!VZ_CHECK(m_eDataType == EDATATYPE_Unknown, "Can not change type of column"))
        FreeData();
    // Type and element size have to be in place before the rows are allocated: SetNumAllocatedRows
    // picks the arrays and their byte counts from them, and does nothing while the type is
    // unknown.
    m_eDataType = _eDataType;
    m_iElementSize = DBS_DataType::GetElementSize(_eDataType);
    SetNumAllocatedRows(m_poTable ? m_poTable->GetNumRows() : 0);
}

// Drops the values but keeps name, type and element size. The pointers and counts must be reset
// together: the next SetNumAllocatedRows compares with m_iNumRows and resizes from
// m_iNumAllocatedRows, so a stale count would make it skip the allocation or copy from a freed
// array.
void DBS_CColumn::FreeData()
{
    DBS_CStorage::FreeArray(m_pCells);
    DBS_CStorage::FreeArray(m_diPositions);
    DBS_CStorage::FreeArray(m_diSizes);
    DBS_CStorage::FreeArray(m_szVariableValues);
    DBS_CStorage::FreeArray(m_diListIntValues);
    DBS_CStorage::FreeArray(m_dfListFloatValues);
    m_pCells = nullptr;
    m_diPositions = nullptr;
    m_diSizes = nullptr;
    m_szVariableValues = nullptr;
    m_diListIntValues = nullptr;
    m_dfListFloatValues = nullptr;
    m_iNumRows = 0;
    m_iNumAllocatedRows = 0;
    m_iVariableCapacity = 0;
    m_iVariableUsed = 0;
}

// Sets the number of rows in use and makes sure that many are allocated. Memory is not given back:
// going from 10 rows to 4 and then to 8 leaves 10 allocated, and rows 4 to 7 are emptied on the
// way back up. Growing allocates exactly the count asked for, without the reserve that AddRow gets
// from GrowArray.
void DBS_CColumn::SetNumAllocatedRows(int _iNumRows)
{
    if (!VZ_CHECK(_iNumRows >= 0 && _iNumRows <= DBS_MAX_ROWS, Basic_fnFormat("wrong row count %d", _iNumRows)))
        return;
    if (_iNumRows == m_iNumRows || m_eDataType == EDATATYPE_Unknown)
        return;
    const int iOldNumRows = m_iNumRows;
    const int iOldAllocated = m_iNumAllocatedRows;
    m_iNumRows = _iNumRows;
    if (iOldAllocated < _iNumRows)
    {
        // Existing cells are kept and the new ones zeroed, as GrowArray does.
        switch (fnGetStorage(m_eDataType))
        {
        case EStorage_Fixed:
            m_pCells = static_cast<std::uint8_t*>(DBS_CStorage::ResizeArray(
                m_pCells, static_cast<std::size_t>(iOldAllocated) * m_iElementSize,
                static_cast<std::size_t>(_iNumRows) * m_iElementSize));
            break;
        case EStorage_Bits:
            // Bits are counted in whole bytes, rounded up: 10 rows take (10 + 7) / 8 = 2 bytes,
            // and growing from 10 to 16 rows needs no further byte.
            m_pCells = static_cast<std::uint8_t*>(
                DBS_CStorage::ResizeArray(m_pCells, (iOldAllocated + 7) / 8, (_iNumRows + 7) / 8));
            break;
        case EStorage_Variable:
            // A zeroed position and size make an empty run, so new rows need no pool space until
            // their first write.
            m_diPositions = static_cast<std::int32_t*>(DBS_CStorage::ResizeArray(
                m_diPositions, iOldAllocated * sizeof(std::int32_t), _iNumRows * sizeof(std::int32_t)));
            m_diSizes = static_cast<std::int32_t*>(DBS_CStorage::ResizeArray(
                m_diSizes, iOldAllocated * sizeof(std::int32_t), _iNumRows * sizeof(std::int32_t)));
            break;
        case EStorage_None: break;
        }
        m_iNumAllocatedRows = _iNumRows;
    }
    // Rows that come back into use after the count was lowered start empty.
    for (int i = iOldNumRows; i < _iNumRows && i < iOldAllocated; ++i)
        m_fn_vEmptyRow(i);
}

// Moves the count within the rows already allocated and allocates nothing; a count outside that
// range is clamped. Unlike SetNumAllocatedRows it does not empty rows that come back into use, so
// they show what their cells last held.
void DBS_CColumn::SetNumRows(int _iNumRows)
{
    VZ_CHECK(_iNumRows <= m_iNumAllocatedRows,
             Basic_fnFormat("row num too large %d<%d", _iNumRows, m_iNumAllocatedRows));
    m_iNumRows = std::clamp(_iNumRows, 0, m_iNumAllocatedRows);
}

// Works on the storage without checks or notification. The row must be allocated but need not be
// counted yet, as AddRow empties a row before counting it. For texts and lists the row just lets
// go of its run; the pool space stays taken.
void DBS_CColumn::m_fn_vEmptyRow(int _iRowIndex)
{
    switch (fnGetStorage(m_eDataType))
    {
    case EStorage_Fixed:
        std::memset(m_pCells + static_cast<std::size_t>(_iRowIndex) * m_iElementSize, 0, m_iElementSize);
        break;
    case EStorage_Bits: m_fn_vSetBit(_iRowIndex, false); break;
    case EStorage_Variable:
        m_diPositions[_iRowIndex] = 0;
        m_diSizes[_iRowIndex] = 0;
        break;
    case EStorage_None: break;
    }
}

// Appends one empty row without notifying the owner. Storage grows when the allocated rows are
// used up, and the owner has to add the row to each of its columns to keep their counts equal.
void DBS_CColumn::AddRow()
{
    if (m_eDataType == EDATATYPE_Unknown)
        return;
    if (m_iNumRows == m_iNumAllocatedRows)
    {
        switch (fnGetStorage(m_eDataType))
        {
        case EStorage_Fixed:
            m_pCells = static_cast<std::uint8_t*>(
                DBS_CStorage::GrowArray(m_pCells, &m_iNumAllocatedRows, m_iElementSize));
            break;
        case EStorage_Bits:
        {
            // The growth is done in bytes and turned back into rows: 10 allocated rows are 2
            // bytes, and if these grew to 4 the column would have room for 32 rows.
            int iNumBytes = (m_iNumAllocatedRows + 7) / 8;
            m_pCells = DBS_CStorage::GrowArray(m_pCells, &iNumBytes);
            m_iNumAllocatedRows = 8 * iNumBytes;
            break;
        }
        case EStorage_Variable:
        {
            // Both arrays have to grow from the same old count. GrowArray updates the count it is
            // given, so the positions use a copy and the sizes, grown last, update the member.
            int iNumAllocated = m_iNumAllocatedRows;
            m_diPositions = DBS_CStorage::GrowArray(m_diPositions, &iNumAllocated);
            m_diSizes = DBS_CStorage::GrowArray(m_diSizes, &m_iNumAllocatedRows);
            break;
        }
        case EStorage_None: m_iNumAllocatedRows = m_iNumRows + 1; break;
        }
    }
    // The slot may have been used before the count was lowered, so it is emptied even when nothing
    // was allocated. This comes before the increment because m_iNumRows is still the index of the
    // new row.
    m_fn_vEmptyRow(m_iNumRows);
    ++m_iNumRows;
}

// Eight rows share a byte, lowest bit first: row 13 is byte 13 >> 3 = 1 and bit 13 & 7 = 5, mask
// 32. The other seven rows of the byte keep their values.
void DBS_CColumn::m_fn_vSetBit(int _iRowIndex, bool _bValue)
{
    const std::uint8_t ucMask = static_cast<std::uint8_t>(1u << (_iRowIndex & 7));
    if (_bValue)
        m_pCells[_iRowIndex >> 3] |= ucMask;
    else
        m_pCells[_iRowIndex >> 3] &= static_cast<std::uint8_t>(~ucMask);
}

// The row test of the plain reads, which answer 0 or the empty text when it fails. As unsigned, -1
// becomes 4294967295, so one comparison catches negative rows as well as those past the end.
bool DBS_CColumn::m_fn_bCheckReadRow(int _iRowIndex) const
{
    if (static_cast<unsigned>(_iRowIndex) < static_cast<unsigned>(m_iNumRows))
        return true;
    VZ_REPORT("ui32x(_iRowIndex)<ui32x(m_iNumRows)",
              Basic_fnFormat("row index=%i - table=%s - column=%s", _iRowIndex, m_fn_szTableName(), GetName()));
    return false;
}

// The row rule of writes and list reads: a row outside the range is reported and moved to the
// nearest end. With 10 rows, -3 becomes 0 and 12 becomes 9. Callers must go on with the returned
// index, not their argument, and stop on -1.
int DBS_CColumn::m_fn_iClampRow(int _iRowIndex) const
{
    if (_iRowIndex < 0)
    {
        VZ_REPORT("ui32x(_iRowIndex)<ui32x(m_iNumRows)", "ERROR: OUT OF ARRAY BOUND (i < 0) !");
        _iRowIndex = 0;
    }
    else if (_iRowIndex >= m_iNumRows)
    {
        VZ_REPORT("ui32x(_iRowIndex)<ui32x(m_iNumRows)", "ERROR: OUT OF ARRAY BOUND (i >= SIZE) !");
        _iRowIndex = m_iNumRows - 1;
    }
    // A column without rows has nothing to clamp to.
    return m_iNumRows > 0 ? _iRowIndex : -1;
}

// Reads m_diSizes directly, so the row must already be clamped and the column must hold runs. An
// index is valid from 0 to size - 1; an empty list accepts none.
bool DBS_CColumn::m_fn_bCheckListIndex(int _iRowIndex, int _iListIndex) const
{
    if (static_cast<unsigned>(_iListIndex) < static_cast<unsigned>(m_diSizes[_iRowIndex]))
        return true;
    VZ_REPORT("ui32x(_iListIndex)<ui32x(m_diSizes[_iRowIndex])",
              Basic_fnFormat("row index=%i - List index=%d - table=%s - column=%s", _iRowIndex, _iListIndex,
                             m_fn_szTableName(), GetName()));
    return false;
}

// Called after the value is stored, so that an owner reading the cell in OnCellChanged finds the
// new one. m_iIndex tells the owner which column changed.
void DBS_CColumn::m_fn_vNotify(int _iRowIndex, bool _bNoNotify)
{
    if (!_bNoNotify && !m_bIsLocal && m_poTable)
        m_poTable->OnCellChanged(m_iIndex, _iRowIndex);
}

// Numbers of every stored kind are converted: a Bool gives 0 or 1, Int8 and Int16 keep their sign,
// and floating values go through TruncToInt. Texts and lists are reported and read 0.
std::int32_t DBS_CColumn::iGet(int _iRowIndex) const
{
    if (!m_fn_bCheckReadRow(_iRowIndex))
        return 0;
    switch (m_eDataType)
    {
    case EDATATYPE_Int: return fnLoad<std::int32_t>(m_pCells, _iRowIndex);
    case EDATATYPE_Bool: return m_fn_bGetBit(_iRowIndex);
    case EDATATYPE_Int8: return fnLoad<std::int8_t>(m_pCells, _iRowIndex);
    case EDATATYPE_Int16: return fnLoad<std::int16_t>(m_pCells, _iRowIndex);
    case EDATATYPE_Float: return DBS_DataType::TruncToInt(fnLoad<float>(m_pCells, _iRowIndex));
    case EDATATYPE_Double: return DBS_DataType::TruncToInt(fnLoad<double>(m_pCells, _iRowIndex));
    default: VZ_REPORT("DBS_DataType::IsInt(m_eDataType)", "wrong type"); return 0;
    }
}

// A Double column is read at full precision; the other types take the way through fGet and its
// conversions. A Double row out of range ends there too, and reads 0.
double DBS_CColumn::dGet(int _iRowIndex) const
{
    if (m_eDataType == EDATATYPE_Double && m_fn_bCheckReadRow(_iRowIndex))
        return fnLoad<double>(m_pCells, _iRowIndex);
    return fGet(_iRowIndex);
}

float DBS_CColumn::fGet(int _iRowIndex) const
{
    if (!m_fn_bCheckReadRow(_iRowIndex))
        return 0.0f;
    switch (m_eDataType)
    {
    // A float holds 24 significant bits, so whole numbers beyond 16777216 can come back rounded:
    // 16777217 reads as 16777216. Use iGet where the exact value matters, as for keys.
    case EDATATYPE_Int: return static_cast<float>(fnLoad<std::int32_t>(m_pCells, _iRowIndex));
    case EDATATYPE_Bool: return m_fn_bGetBit(_iRowIndex) ? 1.0f : 0.0f;
    case EDATATYPE_Int8: return fnLoad<std::int8_t>(m_pCells, _iRowIndex);
    case EDATATYPE_Int16: return fnLoad<std::int16_t>(m_pCells, _iRowIndex);
    case EDATATYPE_Float: return fnLoad<float>(m_pCells, _iRowIndex);
    case EDATATYPE_Double: return static_cast<float>(fnLoad<double>(m_pCells, _iRowIndex));
    default: VZ_REPORT("DBS_DataType::IsFloat(m_eDataType)", "wrong type"); return 0.0f;
    }
}

// Gives a pointer into the column's pool, not a copy. A later write to any row can move the pool,
// so a caller that keeps the text across writes has to copy it. The result is not null.
const char* DBS_CColumn::szGet(int _iRowIndex) const
{
    if (m_eDataType != EDATATYPE_String)
    {
        VZ_REPORT("m_eDataType==EDATATYPE_String", Basic_fnFormat("wrong type (%s)", GetName()));
        return "";
    }
    // A run of size 0 has no terminator of its own, so its position must not be read as a text.
    if (!m_fn_bCheckReadRow(_iRowIndex) || m_szVariableValues == nullptr || m_diSizes[_iRowIndex] == 0)
        return "";
    return m_szVariableValues + m_diPositions[_iRowIndex];
}

int DBS_CColumn::GetListSize(int _iRowIndex) const
{
    if (m_eDataType != EDATATYPE_ListInt && m_eDataType != EDATATYPE_ListFloat)
    {
        VZ_REPORT("(m_eDataType==EDATATYPE_ListInt) || (m_eDataType==EDATATYPE_ListFloat)",
                  Basic_fnFormat("row index=%i - table=%s - column=%s", _iRowIndex, m_fn_szTableName(), GetName()));
        // A text answers its byte capacity; a column without runs answers 0.
        if (m_eDataType != EDATATYPE_String)
            return 0;
    }
    // A row out of range answers the size at the nearest end. For a text that size counts the
    // terminator: after a first write of "abc" it is 4, and it stays 4 when "x" is written later.
    const int iRowIndex = m_fn_iClampRow(_iRowIndex);
    return iRowIndex < 0 ? 0 : m_diSizes[iRowIndex];
}

// A list of floats is reported but still read, through fListGet with truncation. fListGet does the
// same in the other direction; each passes on just the other's own type, so the two cannot call
// each other endlessly.
std::int32_t DBS_CColumn::iListGet(int _iRowIndex, int _iListIndex) const
{
    if (m_eDataType == EDATATYPE_ListFloat)
    {
        VZ_REPORT("m_eDataType==EDATATYPE_ListInt", "wrong data type");
        return DBS_DataType::TruncToInt(fListGet(_iRowIndex, _iListIndex));
    }
    if (m_eDataType != EDATATYPE_ListInt)
    {
        VZ_REPORT("m_eDataType==EDATATYPE_ListInt",
                  Basic_fnFormat("row index=%i - List index=%d - table=%s - column=%s", _iRowIndex, _iListIndex,
                                 m_fn_szTableName(), GetName()));
        return 0;
    }
    // The row is clamped first because the check of the list index looks up that row's size.
    const int iRowIndex = m_fn_iClampRow(_iRowIndex);
    if (iRowIndex < 0 || !m_fn_bCheckListIndex(iRowIndex, _iListIndex))
        return 0;
    // Lists of all rows share one pool: with the row's run starting at 40, element 2 is unit 42.
    return m_diListIntValues[m_diPositions[iRowIndex] + _iListIndex];
}

float DBS_CColumn::fListGet(int _iRowIndex, int _iListIndex) const
{
    if (m_eDataType == EDATATYPE_ListInt)
    {
        VZ_REPORT("m_eDataType==EDATATYPE_ListFloat", "wrong data type");
        return static_cast<float>(iListGet(_iRowIndex, _iListIndex));
    }
    if (m_eDataType != EDATATYPE_ListFloat)
    {
        VZ_REPORT("m_eDataType==EDATATYPE_ListFloat",
                  Basic_fnFormat("row index=%i - List index=%d - table=%s - column=%s", _iRowIndex, _iListIndex,
                                 m_fn_szTableName(), GetName()));
        return 0.0f;
    }
    const int iRowIndex = m_fn_iClampRow(_iRowIndex);
    if (iRowIndex < 0 || !m_fn_bCheckListIndex(iRowIndex, _iListIndex))
        return 0.0f;
    return m_dfListFloatValues[m_diPositions[iRowIndex] + _iListIndex];
}

// Writes do not convert between kinds as the reads do: an integer sent to a floating column is
// reported and dropped. Int8 and Int16 keep the low bits of the value without a report, so 300
// becomes 44 in an Int8 column.
void DBS_CColumn::iSet(int _iRowIndex, std::int32_t _iValue, bool _bNoNotify)
{
    if (!DBS_DataType::IsInt(m_eDataType))
    {
        VZ_REPORT("DBS_DataType::IsInt(m_eDataType)", "wrong data type");
        return;
    }
    const int iRowIndex = m_fn_iClampRow(_iRowIndex);
    if (iRowIndex < 0)
        return;
    // Columns whose name begins with "ID" are taken for keys. A zero is reported there but stored
    // all the same.
    if (_iValue == 0 && m_szColumnName && std::strncmp(m_szColumnName, "ID", 2) == 0)
        VZ_REPORT("_iValue!=0", Basic_fnFormat("null key in table %s:%s", m_fn_szTableName(), GetName()));
    switch (m_eDataType)
    {
    case EDATATYPE_Int: fnStore<std::int32_t>(m_pCells, iRowIndex, _iValue); break;
    case EDATATYPE_Int8: fnStore<std::int8_t>(m_pCells, iRowIndex, static_cast<std::int8_t>(_iValue)); break;
    case EDATATYPE_Int16: fnStore<std::int16_t>(m_pCells, iRowIndex, static_cast<std::int16_t>(_iValue)); break;
    // The Bool case. A value other than 0 and 1 is reported and then stored as true, so 5 reads
    // back as 1.
    default:
        if (_iValue != 0 && _iValue != 1)
            VZ_REPORT("_iValue==0 || _iValue==1", "Unexpected value assigned to a bool data type");
        m_fn_vSetBit(iRowIndex, _iValue != 0);
        break;
    }
    m_fn_vNotify(iRowIndex, _bNoNotify);
}

// Takes floating columns alone. A Double column stores the widened float, which carries the
// float's rounding; dSet avoids that.
void DBS_CColumn::fSet(int _iRowIndex, float _fValue, bool _bNoNotify)
{
    if (!DBS_DataType::IsFloat(m_eDataType))
    {
        VZ_REPORT("m_eDataType==EDATATYPE_Float || m_eDataType==EDATATYPE_Double", "wrong data type");
        return;
    }
    const int iRowIndex = m_fn_iClampRow(_iRowIndex);
    if (iRowIndex < 0)
        return;
    if (m_eDataType == EDATATYPE_Float)
        fnStore<float>(m_pCells, iRowIndex, _fValue);
    else
        fnStore<double>(m_pCells, iRowIndex, _fValue);
    m_fn_vNotify(iRowIndex, _bNoNotify);
}

// Other types are left to fSet, which narrows the value for a Float column and reports the rest.
void DBS_CColumn::dSet(int _iRowIndex, double _dValue, bool _bNoNotify)
{
    if (m_eDataType != EDATATYPE_Double)
    {
        fSet(_iRowIndex, static_cast<float>(_dValue), _bNoNotify);
        return;
    }
    const int iRowIndex = m_fn_iClampRow(_iRowIndex);
    if (iRowIndex < 0)
        return;
    fnStore<double>(m_pCells, iRowIndex, _dValue);
    m_fn_vNotify(iRowIndex, _bNoNotify);
}

// Stores a copy of the text, terminator included, in the row's run, asking m_fn_bResizeRun for a
// new run when the old one is too short. A null text is reported and stored as the empty one. When
// the pool is full the old text stays and no notification is sent.
void DBS_CColumn::szSet(int _iRowIndex, const char* _szValue, bool _bNoNotify)
{
    if (m_eDataType != EDATATYPE_String)
    {
        VZ_REPORT("m_eDataType==EDATATYPE_String", "wrong data type");
        return;
    }
    const int iRowIndex = m_fn_iClampRow(_iRowIndex);
    if (iRowIndex < 0)
        return;
    if (_szValue == nullptr)
    {
        VZ_REPORT("_szValue!=NULL", "string null");
        _szValue = "";
    }
    const std::size_t uiLength = std::strlen(_szValue);
    // Checked on the size_t, so that the length plus terminator fits the int below.
    if (!VZ_CHECK(uiLength < static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 4), "string too long"))
        return;
    const int iNeeded = static_cast<int>(uiLength) + 1;
    // The text may lie in this very pool, which the resize can move: it is copied aside.
    std::string strCopy;
    // This happens when one row is set from another's szGet. The copy also keeps the memcpy below
    // from working on overlapping bytes, as when a row is given the tail of its own text.
    if (m_szVariableValues && _szValue >= m_szVariableValues && _szValue < m_szVariableValues + m_iVariableCapacity)
    {
        strCopy.assign(_szValue, uiLength);
        _szValue = strCopy.c_str();
    }
    // A row's text capacity never shrinks.
    if (iNeeded > m_diSizes[iRowIndex] && !m_fn_bResizeRun(iRowIndex, iNeeded))
        return;
    // The pool pointer and the position are read here, after the resize, because both may have
    // changed in it.
    std::memcpy(m_szVariableValues + m_diPositions[iRowIndex], _szValue, iNeeded);
    m_fn_vNotify(iRowIndex, _bNoNotify);
}

// Shrinking lowers the size in place. Growing takes a fresh run at the end of the pool: with 100
// units used, a list going from 3 to 5 elements moves to units 100 to 104 and 105 are used. The
// old units are not reused, and growing again after a shrink takes another run, as no earlier
// capacity is remembered. On false the row is unchanged.
bool DBS_CColumn::m_fn_bResizeRun(int _iRowIndex, int _iSize)
{
    if (_iSize > m_diSizes[_iRowIndex])
    {
        // Summed in 64 bits, so the sum cannot wrap before it is compared with the limit.
        const std::int64_t lNeeded = static_cast<std::int64_t>(m_iVariableUsed) + _iSize;
        if (!VZ_CHECK(lNeeded <= DBS_MAX_POOL, Basic_fnFormat("pool of column %s is full", GetName())))
            return false;
        if (lNeeded > m_iVariableCapacity)
        {
            // Room for twice the need keeps repeated growth from reallocating each time: a need of
            // 105 gives the minimum of 256, a need of 1000 gives 2000, and near the limit
            // DBS_MAX_POOL caps it.
            const int iCapacity = static_cast<int>(std::clamp<std::int64_t>(2 * lNeeded, g_iMinPoolCapacity, DBS_MAX_POOL));
            if (m_eDataType == EDATATYPE_String)
                m_szVariableValues = static_cast<char*>(
                    DBS_CStorage::ResizeArray(m_szVariableValues, m_iVariableCapacity, iCapacity));
            else if (m_eDataType == EDATATYPE_ListInt)
                m_diListIntValues = static_cast<std::int32_t*>(DBS_CStorage::ResizeArray(
                    m_diListIntValues, m_iVariableCapacity * sizeof(std::int32_t), iCapacity * sizeof(std::int32_t)));
            else
                m_dfListFloatValues = static_cast<float*>(DBS_CStorage::ResizeArray(
                    m_dfListFloatValues, m_iVariableCapacity * sizeof(float), iCapacity * sizeof(float)));
            m_iVariableCapacity = iCapacity;
        }
        const int iOldPosition = m_diPositions[_iRowIndex];
        // The new run starts behind everything in use, so it cannot overlap the old one. The old
        // size must still be in m_diSizes while the elements are copied; it is replaced last.
        const int iNewPosition = m_iVariableUsed;
        // Texts are not copied: the text write rewrites them.
        if (m_eDataType == EDATATYPE_ListInt)
            std::memcpy(m_diListIntValues + iNewPosition, m_diListIntValues + iOldPosition,
                        m_diSizes[_iRowIndex] * sizeof(std::int32_t));
        else if (m_eDataType == EDATATYPE_ListFloat)
            std::memcpy(m_dfListFloatValues + iNewPosition, m_dfListFloatValues + iOldPosition,
                        m_diSizes[_iRowIndex] * sizeof(float));
        m_diPositions[_iRowIndex] = iNewPosition;
        m_iVariableUsed += _iSize;
    }
    m_diSizes[_iRowIndex] = _iSize;
    return true;
}

// Sets the number of elements, or for a text the bytes reserved. Elements kept by both sizes keep
// their values, and those added read 0, as they lie in zeroed pool space. A refused resize sends
// no notification.
void DBS_CColumn::SetListSize(int _iRowIndex, int _iSize, bool _bNoNotify)
{
    if (!DBS_DataType::IsVariable(m_eDataType))
    {
        VZ_REPORT("((m_eDataType==EDATATYPE_ListInt) || (m_eDataType==EDATATYPE_ListFloat)|| "
                  "(m_eDataType==EDATATYPE_String))",
                  "wrong data type");
        return;
    }
    const int iRowIndex = m_fn_iClampRow(_iRowIndex);
    if (iRowIndex < 0)
        return;
    if (!VZ_CHECK(_iSize >= 0, Basic_fnFormat("wrong list size %d", _iSize)))
        return;
    if (m_fn_bResizeRun(iRowIndex, _iSize))
        m_fn_vNotify(iRowIndex, _bNoNotify);
}

// Does not lengthen the list: call SetListSize first. With a size of 3, indexes 0 to 2 are written
// and 3 is reported and dropped. Each element written notifies the owner once.
void DBS_CColumn::iListSet(int _iRowIndex, int _iListIndex, std::int32_t _iValue, bool _bNoNotify)
{
    if (m_eDataType != EDATATYPE_ListInt)
    {
        VZ_REPORT("m_eDataType==EDATATYPE_ListInt",
                  Basic_fnFormat("row index=%i - List index=%d - table=%s - column=%s", _iRowIndex, _iListIndex,
                                 m_fn_szTableName(), GetName()));
        return;
    }
    const int iRowIndex = m_fn_iClampRow(_iRowIndex);
    if (iRowIndex < 0 || !m_fn_bCheckListIndex(iRowIndex, _iListIndex))
        return;
    m_diListIntValues[m_diPositions[iRowIndex] + _iListIndex] = _iValue;
    m_fn_vNotify(iRowIndex, _bNoNotify);
}

// The float counterpart of iListSet; it does not convert into a list of integers, although
// fListGet reads one.
void DBS_CColumn::fListSet(int _iRowIndex, int _iListIndex, float _fValue, bool _bNoNotify)
{
    if (m_eDataType != EDATATYPE_ListFloat)
    {
        VZ_REPORT("m_eDataType==EDATATYPE_ListFloat",
                  Basic_fnFormat("row index=%i - List index=%d - table=%s - column=%s", _iRowIndex, _iListIndex,
                                 m_fn_szTableName(), GetName()));
        return;
    }
    const int iRowIndex = m_fn_iClampRow(_iRowIndex);
    if (iRowIndex < 0 || !m_fn_bCheckListIndex(iRowIndex, _iListIndex))
        return;
    m_dfListFloatValues[m_diPositions[iRowIndex] + _iListIndex] = _fValue;
    m_fn_vNotify(iRowIndex, _bNoNotify);
}

// Clears the value but, unlike m_fn_vEmptyRow, keeps the run: a list 4, 5, 6 becomes 0, 0, 0 with
// size 3, and a text keeps its capacity for the next write. False means a type that stores
// nothing; a row out of range is passed over with true.
bool DBS_CColumn::ResetRow(int _iRowIndex, bool _bNoNotify)
{
    if (static_cast<unsigned>(_iRowIndex) >= static_cast<unsigned>(m_iNumRows))
        return true;
    switch (m_eDataType)
    {
    case EDATATYPE_Int:
    case EDATATYPE_Float:
    case EDATATYPE_Int8:
    case EDATATYPE_Int16:
    case EDATATYPE_Double:
    case EDATATYPE_Bool: m_fn_vEmptyRow(_iRowIndex); break;
    case EDATATYPE_String:
        // A terminator in the first byte is enough to make the text empty. A row without a run
        // already reads empty and has no byte to write.
        if (m_diSizes[_iRowIndex] > 0)
            m_szVariableValues[m_diPositions[_iRowIndex]] = 0;
        break;
    case EDATATYPE_ListInt:
        std::fill_n(m_diListIntValues + m_diPositions[_iRowIndex], m_diSizes[_iRowIndex], 0);
        break;
    case EDATATYPE_ListFloat:
        std::fill_n(m_dfListFloatValues + m_diPositions[_iRowIndex], m_diSizes[_iRowIndex], 0.0f);
        break;
    default: return false;
    }
    m_fn_vNotify(_iRowIndex, _bNoNotify);
    return true;
}

// Copies the cell over row _iTo without checks or notification; both rows must be allocated. For
// texts and lists just the position and size are copied, so both rows then name the same run. The
// source row has to be dropped or overwritten before either is written to.
void DBS_CColumn::MoveRow(int _iFrom, int _iTo)
{
    switch (fnGetStorage(m_eDataType))
    {
    case EStorage_Fixed:
        std::memcpy(m_pCells + static_cast<std::size_t>(_iTo) * m_iElementSize,
                    m_pCells + static_cast<std::size_t>(_iFrom) * m_iElementSize, m_iElementSize);
        break;
    case EStorage_Bits: m_fn_vSetBit(_iTo, m_fn_bGetBit(_iFrom)); break;
    case EStorage_Variable:
        m_diPositions[_iTo] = m_diPositions[_iFrom];
        m_diSizes[_iTo] = m_diSizes[_iFrom];
        break;
    case EStorage_None: break;
    }
}

// Gives -1, 0 or 1 in ascending order. Lists and types without storage have no order and compare
// equal, as does a pair with a row out of range after its report.
int DBS_CColumn::CompareRows(int _iRowIndex1, int _iRowIndex2) const
{
    // The report names the offending row: the second when the first is in range, else the first.
    if (!VZ_CHECK(static_cast<unsigned>(_iRowIndex1) < static_cast<unsigned>(m_iNumRows) &&
                      static_cast<unsigned>(_iRowIndex2) < static_cast<unsigned>(m_iNumRows),
                  Basic_fnFormat("Wrong row index (%i) in table %s column %s",
                                 static_cast<unsigned>(_iRowIndex1) < static_cast<unsigned>(m_iNumRows) ? _iRowIndex2
                                                                                                       : _iRowIndex1,
                                 m_fn_szTableName(), GetName())))
        return 0;
    switch (m_eDataType)
    {
    case EDATATYPE_Int:
    case EDATATYPE_Int8:
    case EDATATYPE_Int16: return fnCompare(iGet(_iRowIndex1), iGet(_iRowIndex2));
    // The difference of two bits stays within -1 to 1, and false sorts before true.
    case EDATATYPE_Bool: return static_cast<int>(m_fn_bGetBit(_iRowIndex1)) - static_cast<int>(m_fn_bGetBit(_iRowIndex2));
    case EDATATYPE_Float: return fnCompare(fnLoad<float>(m_pCells, _iRowIndex1), fnLoad<float>(m_pCells, _iRowIndex2));
    case EDATATYPE_Double:
        return fnCompare(fnLoad<double>(m_pCells, _iRowIndex1), fnLoad<double>(m_pCells, _iRowIndex2));
    // Bytes are compared, not letters of a language: "B" comes before "a". A row without text
    // counts as the empty text and comes first.
    case EDATATYPE_String: return fnSign(std::strcmp(szGet(_iRowIndex1), szGet(_iRowIndex2)));
    default: return 0;
    }
}

// Gives the array that describes the rows, GetRawSize bytes long, for reading or filling as a
// block. For texts and lists that is the sizes, not the pool: positions follow from the sizes
// through RebuildPositions. The pointer holds until the array is next reallocated.
void* DBS_CColumn::GetRawData()
{
    switch (fnGetStorage(m_eDataType))
    {
    case EStorage_Fixed:
    case EStorage_Bits: return m_pCells;
    case EStorage_Variable: return m_diSizes;
    case EStorage_None: break;
    }
    return nullptr;
}

int DBS_CColumn::GetRawSize() const { return static_cast<int>(s_fn_lGetRawSize(m_eDataType, m_iNumRows)); }

// Needs no column, so a size can be worked out from a type and row count before anything is
// allocated. For 10 rows an Int takes 40 bytes, a Bool 2, and a text or list 40 for its sizes,
// pool not included. The 64-bit result keeps large counts from overflowing.
std::int64_t DBS_CColumn::s_fn_lGetRawSize(EDATATYPE _eDataType, int _iNumRows)
{
    const std::int64_t lNumRows = _iNumRows;
    switch (fnGetStorage(_eDataType))
    {
    case EStorage_Fixed: return DBS_DataType::GetElementSize(_eDataType) * lNumRows;
    case EStorage_Bits: return (lNumRows + 7) / 8;
    case EStorage_Variable: return 4 * lNumRows;
    case EStorage_None: break;
    }
    return 0;
}

// Replaces the pool by one of exactly _iSize units, bytes for texts and 4-byte elements for lists,
// for the caller to fill. The old values are lost. The sizes are filled through GetRawData; once
// IsVariableDataConsistent accepts them, RebuildPositions makes the rows point into the new pool.
// Null means a wrong type or size, with the old pool untouched.
void* DBS_CColumn::AllocVariableData(int _iSize)
{
    if (!DBS_DataType::IsVariable(m_eDataType) || _iSize < 0 || _iSize > DBS_MAX_POOL)
        return nullptr;
    DBS_CStorage::FreeArray(m_szVariableValues);
    DBS_CStorage::FreeArray(m_diListIntValues);
    DBS_CStorage::FreeArray(m_dfListFloatValues);
    m_szVariableValues = nullptr;
    m_diListIntValues = nullptr;
    m_dfListFloatValues = nullptr;
    const std::size_t uiUnit = m_eDataType == EDATATYPE_String ? 1 : 4;
    void* pPool = DBS_CStorage::ResizeArray(nullptr, 0, uiUnit * _iSize);
    if (m_eDataType == EDATATYPE_String)
        m_szVariableValues = static_cast<char*>(pPool);
    else if (m_eDataType == EDATATYPE_ListInt)
        m_diListIntValues = static_cast<std::int32_t*>(pPool);
    else
        m_dfListFloatValues = static_cast<float*>(pPool);
    m_iVariableCapacity = _iSize;
    // The whole pool counts as used, so a run that grows later is placed behind the filled data
    // and not over it. IsVariableDataConsistent also measures against this number.
    m_iVariableUsed = _iSize;
    return pPool;
}

// Lays the runs end to end in row order, so sizes 3, 0, 5 give positions 0, 3, 3. This fits a pool
// filled in that order; on a column whose runs have moved through writes it would point rows at
// others' data.
void DBS_CColumn::RebuildPositions()
{
    if (!DBS_DataType::IsVariable(m_eDataType))
        return;
    std::int32_t iPosition = 0;
    for (int i = 0; i < m_iNumRows; ++i)
    {
        m_diPositions[i] = iPosition;
        iPosition += m_diSizes[i];
    }
}

// Tests sizes and pool as a block laid out in row order, without looking at the positions. The
// sizes must add up to exactly the used units: 3, 0, 5 need 8. A column that has had runs replaced
// leaves gaps and answers false, so this suits freshly filled data.
bool DBS_CColumn::IsVariableDataConsistent() const
{
    if (!DBS_DataType::IsVariable(m_eDataType))
        return true;
    // In 64 bits, so that a huge size in the array cannot wrap the sum and pass the bound.
    std::int64_t lPosition = 0;
    for (int i = 0; i < m_iNumRows; ++i)
    {
        const std::int32_t iSize = m_diSizes[i];
        if (iSize < 0 || lPosition + iSize > m_iVariableUsed)
            return false;
        // Each text that has a run must end within it, or szGet would hand out a text running into
        // the next row. The bound was tested just before, so the search stays inside the pool.
        if (m_eDataType == EDATATYPE_String && iSize > 0 &&
            std::memchr(m_szVariableValues + lPosition, 0, static_cast<std::size_t>(iSize)) == nullptr)
            return false;
        lPosition += iSize;
    }
    return lPosition == m_iVariableUsed;
}

// Exchanges rows and pools by swapping pointers and counts, without copying cells or notifying.
// Type, element size, name, owner and index stay where they are, so both columns must have the
// same type, or the cells would be read with the wrong layout.
void DBS_CColumn::SwapData(DBS_CColumn& _roOther)
{
    std::swap(m_iNumRows, _roOther.m_iNumRows);
    std::swap(m_iNumAllocatedRows, _roOther.m_iNumAllocatedRows);
    std::swap(m_pCells, _roOther.m_pCells);
    std::swap(m_diPositions, _roOther.m_diPositions);
    std::swap(m_diSizes, _roOther.m_diSizes);
    std::swap(m_iVariableCapacity, _roOther.m_iVariableCapacity);
    std::swap(m_iVariableUsed, _roOther.m_iVariableUsed);
    std::swap(m_szVariableValues, _roOther.m_szVariableValues);
    std::swap(m_diListIntValues, _roOther.m_diListIntValues);
    std::swap(m_dfListFloatValues, _roOther.m_dfListFloatValues);
}
