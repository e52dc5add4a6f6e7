// The column types of the database, their codes as stored in database files, and the two
// classifications the engine reads and writes cells by.
#pragma once

#include <cstdint>

enum EDATATYPE : std::int32_t
{
    EDATATYPE_Int = 0,       // 32-bit signed integer
    EDATATYPE_Float = 1,     // 32-bit float
    EDATATYPE_String = 2,    // text in the column's text pool
    EDATATYPE_Bool = 3,      // one bit per row
    EDATATYPE_Int8 = 4,      // 8-bit signed integer
    EDATATYPE_Int16 = 5,     // 16-bit signed integer
    EDATATYPE_Double = 6,    // 64-bit float
    EDATATYPE_ListFloat = 10, // a run of floats in the column's float pool
    EDATATYPE_ListInt = 11,  // a run of integers in the column's integer pool
    EDATATYPE_Unknown = 666, // not typed yet
};
// Codes 7, 8 and 9 are reserved: a column of such a type counts its rows and stores nothing.

namespace DBS_DataType {

// Read and written as integers.
constexpr bool IsInt(std::int32_t _eType)
{
    return _eType == EDATATYPE_Int || _eType == EDATATYPE_Bool || _eType == EDATATYPE_Int8 ||
           _eType == EDATATYPE_Int16;
}

// Read and written as floats.
constexpr bool IsFloat(std::int32_t _eType)
{
    return _eType == EDATATYPE_Float || _eType == EDATATYPE_Double;
}

// Texts and lists keep a run per row in a pool of the column.
constexpr bool IsVariable(std::int32_t _eType)
{
    return _eType == EDATATYPE_String || _eType == EDATATYPE_ListFloat || _eType == EDATATYPE_ListInt;
}

// 0 for the integer kinds, 1 for the float kinds, the code itself otherwise.
constexpr std::int32_t GetBaseType(std::int32_t _eType)
{
    return IsInt(_eType) ? EDATATYPE_Int : IsFloat(_eType) ? EDATATYPE_Float : _eType;
}

// Bytes of a fixed cell.
constexpr int GetElementSize(std::int32_t _eType)
{
    switch (_eType)
    {
    case EDATATYPE_Bool: return 0;
    case EDATATYPE_Int8: return 1;
    case EDATATYPE_Int16: return 2;
    case EDATATYPE_Double: return 8;
    default: return 4;
    }
}

// A code the engine knows: the types above, the reserved codes and the untyped marker.
constexpr bool IsKnown(std::int32_t _eType)
{
    return (_eType >= EDATATYPE_Int && _eType <= EDATATYPE_ListInt) || _eType == EDATATYPE_Unknown;
}

// The conversion of a float to an integer the engine uses everywhere: toward zero, and, as
// the x86 conversion the data was made with, the lowest integer for values out of range.
inline std::int32_t TruncToInt(double _dValue)
{
    if (!(_dValue > -2147483649.0 && _dValue < 2147483648.0))
        return INT32_MIN;
    return static_cast<std::int32_t>(_dValue);
}

} // namespace DBS_DataType
