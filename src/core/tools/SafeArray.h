// Arrays of pointer-sized values (ints or object pointers) whose reads never leave the array:
// CArray gives 0 outside it, CIntTable clamps the index to its ends.
#pragma once

#include "core/basic/Assert.h"
#include "core/tools/MathTool.h"

#include <cstdint>
#include <type_traits>
#include <vector>

template <class T>
concept PointerSized = (std::is_pointer_v<T> || std::is_integral_v<T>) && sizeof(T) == sizeof(void*);

// A growable array; its size is the number of elements.
template <PointerSized T = std::intptr_t>
class CArray
{
public:
    void m_fn_vAdd(T _Value) { m_aValues.push_back(_Value); }
    void m_fn_vClear() { m_aValues.clear(); }
    int m_fn_iGetSize() const { return static_cast<int>(m_aValues.size()); }
    T& operator[](int _iIndex) { return m_aValues[static_cast<std::size_t>(_iIndex)]; }

    // The element, or 0 when the index is negative or not below the size.
    T m_fn_iGetSafe(int _iIndex) const
    {
        return _iIndex < 0 ? T{} : m_fn_iGetSafeUnsigned(static_cast<unsigned>(_iIndex));
    }
    // The element, or 0 when the index is not below the size.
    T m_fn_iGetSafeUnsigned(unsigned _uiIndex) const
    {
        return _uiIndex < m_aValues.size() ? m_aValues[_uiIndex] : T{};
    }

private:
    std::vector<T> m_aValues;
};

// A table of at most 127 values (its count is a signed byte).
template <PointerSized T = std::intptr_t>
class CIntTable
{
public:
    static constexpr int s_iMaxCount = 127;

    // A count outside 0..127 is reported and brought into it.
    void m_fn_vSetCount(int _iCount)
    {
        if (!VZ_CHECK(_iCount >= 0 && _iCount <= s_iMaxCount, "Bad table size"))
            _iCount = _iCount < 0 ? 0 : s_iMaxCount;
        m_scCount = static_cast<signed char>(_iCount);
        m_aValues.resize(static_cast<std::size_t>(_iCount));
    }
    int m_fn_iGetCount() const { return m_scCount; }
    T& operator[](int _iIndex) { return m_aValues[static_cast<std::size_t>(_iIndex)]; }

    // The element at the index clamped to the table's ends; an empty table is reported by the
    // clamp and gives 0.
    T m_fn_iGetClamped(int _iIndex) const
    {
        Math_fnClampInt(_iIndex, 0, m_scCount - 1);
        return m_scCount < 1 ? T{} : m_aValues[static_cast<std::size_t>(_iIndex)];
    }

private:
    std::vector<T> m_aValues;
    signed char m_scCount = 0;
};
