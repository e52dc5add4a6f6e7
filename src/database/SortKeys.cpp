// DBS_CSortKeys: keys read from cells as the column's type compares them, and the stable radix
// sort of rows by those keys, with the texts that tie on their first 8 bytes ordered by the rest.
#include "database/SortKeys.h"

#include "database/Column.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

// The integer kinds (booleans as 0 and 1) in signed order.
std::uint64_t fnIntKey(std::int32_t _iValue) { return static_cast<std::uint32_t>(_iValue) ^ 0x80000000u; }

// A float of either width in numeric order: positive values get the sign bit set, negative
// ones every bit flipped. The two zeros compare equal, so both take the key of +0.
template <class TBits, class TFloat>
std::uint64_t fnFloatKey(TFloat _xValue)
{
    constexpr TBits uiSign = TBits(1) << (sizeof(TBits) * 8 - 1);
    const TBits uiBits = std::bit_cast<TBits>(_xValue == 0 ? TFloat(0) : _xValue);
    return (uiBits & uiSign) != 0 ? static_cast<TBits>(~uiBits) : static_cast<TBits>(uiBits | uiSign);
}

// The first 8 bytes of a text, the first the most significant, so that keys order as the
// bytes do compared unsigned. The bytes after the terminator are 0: a text goes before every
// longer text it begins, as with strcmp.
std::uint64_t fnTextKey(const char* _szText)
{
    std::uint64_t ulKey = 0;
    bool bEnded = false;
    for (int i = 0; i < 8; ++i)
    {
        const unsigned char ucByte = bEnded ? 0 : static_cast<unsigned char>(_szText[i]);
        bEnded = ucByte == 0;
        ulKey = (ulKey << 8) | ucByte;
    }
    return ulKey;
}

// A text key whose last byte is 0 holds the whole text: equal keys then mean equal texts.
bool fnTextEndsInKey(std::uint64_t _ulKey) { return (_ulKey & 0xFF) == 0; }

// Reads the key of every cell with a row through _fnKey(row, key), false as soon as it fails.
template <class F>
bool fnReadKeys(const std::vector<DBS_CCell>& _roCells, std::vector<std::uint64_t>& _roKeys, F _fnKey)
{
    for (std::size_t i = 0; i < _roCells.size(); ++i)
        if (_roCells[i].m_iRowIndex >= 0 && !_fnKey(_roCells[i].m_iRowIndex, _roKeys[i]))
            return false;
    return true;
}

} // namespace

std::vector<DBS_CCell>& DBS_CSortKeys::PrepareCells(int _iNumRows)
{
    m_oCells.assign(static_cast<std::size_t>(_iNumRows), DBS_CCell());
    return m_oCells;
}

bool DBS_CSortKeys::Read()
{
    const std::vector<DBS_CCell>& roCells = m_oCells;
    const DBS_CColumn* poColumn = nullptr;
    for (const DBS_CCell& roCell : roCells)
    {
        if (roCell.m_iRowIndex < 0)
            continue;
        if (roCell.m_poColumn == nullptr || (poColumn != nullptr && roCell.m_poColumn != poColumn))
            return false;
        poColumn = roCell.m_poColumn;
        if (roCell.m_iRowIndex >= poColumn->GetNumRows())
            return false;
    }
    m_oKeys.assign(roCells.size(), 0);
    m_oTexts.clear();
    if (poColumn == nullptr)
        return true;
    const DBS_CColumn& roColumn = *poColumn;
    switch (roColumn.GetDataType())
    {
    case EDATATYPE_Int:
    case EDATATYPE_Bool:
    case EDATATYPE_Int8:
    case EDATATYPE_Int16:
        return fnReadKeys(roCells, m_oKeys, [&](int _iRow, std::uint64_t& _rulKey) {
            _rulKey = fnIntKey(roColumn.iGet(_iRow));
            return true;
        });
    case EDATATYPE_Float:
        return fnReadKeys(roCells, m_oKeys, [&](int _iRow, std::uint64_t& _rulKey) {
            const float fValue = roColumn.fGet(_iRow);
            _rulKey = fnFloatKey<std::uint32_t>(fValue);
            return fValue == fValue;
        });
    case EDATATYPE_Double:
        return fnReadKeys(roCells, m_oKeys, [&](int _iRow, std::uint64_t& _rulKey) {
            const double dValue = roColumn.dGet(_iRow);
            _rulKey = fnFloatKey<std::uint64_t>(dValue);
            return dValue == dValue;
        });
    case EDATATYPE_String:
        m_oTexts.assign(roCells.size(), nullptr);
        for (std::size_t i = 0; i < roCells.size(); ++i)
            if (roCells[i].m_iRowIndex >= 0)
            {
                m_oTexts[i] = roColumn.szGet(roCells[i].m_iRowIndex);
                m_oKeys[i] = fnTextKey(m_oTexts[i]);
            }
        return true;
    default:
        // Lists and the types that hold nothing compare equal: every key stays 0.
        return true;
    }
}

void DBS_CSortKeys::Sort(std::vector<std::int32_t>& _roOrder, int _iDirection)
{
    const int iSign = (_iDirection > 0) - (_iDirection < 0);
    // Descending is ascending over the complemented keys; ties keep their order either way.
    const std::uint64_t ulFlip = iSign < 0 ? ~std::uint64_t{0} : 0;
    m_oRecords.clear();
    for (std::int32_t iRow : _roOrder)
        if (m_oCells[iRow].m_iRowIndex >= 0)
            m_oRecords.push_back({m_oKeys[iRow] ^ ulFlip, iRow});
    m_oUnreached.clear();
    for (std::size_t i = 0; i < m_oCells.size(); ++i)
        if (m_oCells[i].m_iRowIndex < 0)
            m_oUnreached.push_back(static_cast<std::int32_t>(i));
    if (iSign != 0 && m_oRecords.size() > 1)
    {
        m_fn_vRadixSort();
        if (!m_oTexts.empty())
            m_fn_vOrderTextTies(iSign);
    }
    auto itOut = _roOrder.begin();
    if (_iDirection == 1)
        itOut = std::copy(m_oUnreached.begin(), m_oUnreached.end(), itOut);
    for (const SRecord& roRecord : m_oRecords)
        *itOut++ = roRecord.m_iRow;
    if (_iDirection != 1)
        std::copy(m_oUnreached.rbegin(), m_oUnreached.rend(), itOut);
}

void DBS_CSortKeys::m_fn_vRadixSort()
{
    const std::size_t uiCount = m_oRecords.size();
    std::array<std::array<std::uint32_t, 256>, 8> aauiCounts{};
    for (const SRecord& roRecord : m_oRecords)
        for (int iByte = 0; iByte < 8; ++iByte)
            ++aauiCounts[iByte][(roRecord.m_ulKey >> (8 * iByte)) & 0xFF];
    m_oBuffer.resize(uiCount);
    for (int iByte = 0; iByte < 8; ++iByte)
    {
        std::array<std::uint32_t, 256>& rauiCounts = aauiCounts[iByte];
        const int iShift = 8 * iByte;
        // A byte that every key shares (the high half of 32-bit keys, for one) moves nothing.
        if (rauiCounts[(m_oRecords[0].m_ulKey >> iShift) & 0xFF] == uiCount)
            continue;
        std::uint32_t uiStart = 0;
        for (std::uint32_t& ruiCount : rauiCounts)
        {
            const std::uint32_t uiBucket = ruiCount;
            ruiCount = uiStart;
            uiStart += uiBucket;
        }
        for (const SRecord& roRecord : m_oRecords)
            m_oBuffer[rauiCounts[(roRecord.m_ulKey >> iShift) & 0xFF]++] = roRecord;
        m_oRecords.swap(m_oBuffer);
    }
}

void DBS_CSortKeys::m_fn_vOrderTextTies(int _iSign)
{
    auto fnBefore = [&](const SRecord& _roA, const SRecord& _roB) {
        const int iCompare = std::strcmp(m_oTexts[_roA.m_iRow] + 8, m_oTexts[_roB.m_iRow] + 8);
        return _iSign > 0 ? iCompare < 0 : iCompare > 0;
    };
    const std::size_t uiCount = m_oRecords.size();
    for (std::size_t uiFirst = 0, uiEnd = 0; uiFirst < uiCount; uiFirst = uiEnd)
    {
        uiEnd = uiFirst + 1;
        while (uiEnd < uiCount && m_oRecords[uiEnd].m_ulKey == m_oRecords[uiFirst].m_ulKey)
            ++uiEnd;
        if (uiEnd - uiFirst > 1 && !fnTextEndsInKey(m_oKeys[m_oRecords[uiFirst].m_iRow]))
            std::stable_sort(m_oRecords.begin() + uiFirst, m_oRecords.begin() + uiEnd, fnBefore);
    }
}
