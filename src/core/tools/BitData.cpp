// Packing and unpacking of the bit stream. Ranges are computed in 64 bits, since a field can
// be 32 bits wide and a value's magnitude can need 32 bits too.
#include "core/tools/BitData.h"

#include "core/basic/Assert.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The low _iBits bits set, for 0 to 32 bits.
std::uint64_t fnMask(int _iBits)
{
    // The 64-bit one matters at 32 bits: shifting a 32-bit value by 32 is undefined, while here it
    // gives 0xFFFFFFFF. For 0 bits the mask is 0.
    return (std::uint64_t{1} << _iBits) - 1;
}

// The outcome of one test with the text to report for it, so that a single call can test several
// conditions and name each one that failed.
struct SCheck
{
    bool m_bOk;
    const char* m_szCondition;
};

// Reports every failed check with its condition; true when all passed.
bool fnCheckAll(std::initializer_list<SCheck> _aoChecks, const char* _szMessage)
{
    bool bAllOk = true;
    for (const SCheck& roCheck : _aoChecks)
        if (!roCheck.m_bOk)
        {
            VZ_REPORT(roCheck.m_szCondition, _szMessage);
            bAllOk = false;
        }
    return bAllOk;
}

} // namespace

// A valid size above 0 fixes the buffer for good. With size 0 or a refused one there is no
// storage, so a field of any width is refused until m_fn_bLoadBytes brings data and sizes the
// buffer to it.
CBitData::CBitData(Mem_CBlock* _poMemBlock, int _iNumDataType, int _iBuffersize) : m_poMemBlock(_poMemBlock)
{
    VZ_ASSERT(_poMemBlock, "Bad parameter.");
    fnCheckAll({{_iNumDataType > 0, "_iNumDataType>0"}, {_iNumDataType < 1024, "_iNumDataType<1024"}}, "Bad parameter.");
    const bool bSizeOk = fnCheckAll({{_iBuffersize >= 0, "_iBuffersize>=0"},
                                     {_iBuffersize <= s_iMaxBufferSize, "_iBuffersize<=32*1024*1024"}},
                                    "Bad parameter.");
    VZ_ASSERT((_iBuffersize&3)==0, "Buffer must be aligned on 4 bytes.");

    m_iNumDataType = std::clamp(_iNumDataType, 0, s_iMaxNumDataType);
    m_aoDataTypes.resize(static_cast<std::size_t>(m_iNumDataType));
    // One flag bit per type; the extra byte holds the remainder, so 10 types take 2 bytes.
    m_aucMustSend.assign(static_cast<std::size_t>(m_iNumDataType / 8 + 1), 0);
    if (bSizeOk && _iBuffersize > 0)
    {
        // Whole words, so that the bits of a size that is not a multiple of 4 stay inside.
        m_auiBuffer.assign(static_cast<std::size_t>((_iBuffersize + 3) / 4), 0);
        // The limit follows the size asked for, not the rounded storage: 5 bytes occupy two words
        // but allow 40 bits.
        m_iNumBitsAllocated = _iBuffersize * 8;
        m_bFixedSize = true;
    }
}

// Reports a bad index and returns null, so callers only have to give up quietly.
// m_fn_poGetDataType answers the same question without a report.
const CBitDataType* CBitData::m_fn_poCheckType(int _iDataType) const
{
    if (!fnCheckAll({{_iDataType >= 0, "_iDataType>=0"}, {_iDataType < m_iNumDataType, "_iDataType<m_iNumDataType"}},
                    "Bad parameter"))
        return nullptr;
    return &m_aoDataTypes[static_cast<std::size_t>(_iDataType)];
}

void CBitData::m_fn_vSetDataType(int _iDataType, int _iSignBit, int _iEntireBits, int _iDecimalBits, int _iOffset)
{
    if (!m_fn_poCheckType(_iDataType))
        return;
    // The sums are tested only once each part is known to be in range, so they cannot overflow.
    // Keeping offset plus entire bits to 30 means an integer's magnitude stays below 2^30 after
    // the offset is shifted back in.
    const bool bOk = fnCheckAll({{_iSignBit >= 0, "_iSignBit>=0"},
                                 {_iSignBit <= 1, "_iSignBit<=1"},
                                 {_iEntireBits >= 0, "_iEntireBits>=0"},
                                 {_iEntireBits <= 32, "_iEntireBits<=32"},
                                 {_iDecimalBits >= 0, "_iDecimalBits>=0"},
                                 {_iDecimalBits <= 32, "_iDecimalBits<=32"},
                                 {_iOffset >= 0, "_iOffset>=0"},
                                 {_iOffset <= 32, "_iOffset<=32"}},
                                "Bad parameter.") &&
                     fnCheckAll({{_iSignBit + _iEntireBits + _iDecimalBits <= 32, "_iSignBit+_iEntireBits+_iDecimalBits<=32"},
                                 {_iOffset + _iEntireBits <= 30, "_iOffset+_iEntireBits<=30"}},
                                "Bad parameter.");
    // A type that broke a rule would make the shifts below meaningless: it stays as it was.
    if (!bOk)
        return;
    CBitDataType& roType = m_aoDataTypes[static_cast<std::size_t>(_iDataType)];
    roType.m_iSignBit = static_cast<std::int8_t>(_iSignBit);
    roType.m_iEntireBits = static_cast<std::int8_t>(_iEntireBits);
    roType.m_iDecimalBits = static_cast<std::int8_t>(_iDecimalBits);
    roType.m_iOffset = static_cast<std::int8_t>(_iOffset);
}

const CBitDataType* CBitData::m_fn_poGetDataType(int _iDataType) const
{
    return (_iDataType >= 0 && _iDataType < m_iNumDataType) ? &m_aoDataTypes[static_cast<std::size_t>(_iDataType)]
                                                             : nullptr;
}

void CBitData::m_fn_vSetMustSend(int _iDataType, int _iFlag)
{
    if (!m_fn_poCheckType(_iDataType) || !VZ_CHECK(_iFlag == 0 || _iFlag == 1, "Bad parameter."))
        return;
    // Type 10 lands in byte 1 as bit 2, value 4.
    const BYTE ucBit = static_cast<BYTE>(1u << (_iDataType % 8));
    BYTE& rucByte = m_aucMustSend[static_cast<std::size_t>(_iDataType / 8)];
    rucByte = static_cast<BYTE>(_iFlag ? (rucByte | ucBit) : (rucByte & ~ucBit));
}

bool CBitData::m_fn_bMustSend(int _iDataType) const
{
    if (!m_fn_poCheckType(_iDataType))
        return false;
    return (m_aucMustSend[static_cast<std::size_t>(_iDataType / 8)] >> (_iDataType % 8)) & 1u;
}

int CBitData::m_fn_iGetMustSendBits() const
{
    int iBits = 0;
    for (int i = 0; i < m_iNumDataType; ++i)
    {
        const CBitDataType& roType = m_aoDataTypes[static_cast<std::size_t>(i)];
        // Undeclared types add nothing even when flagged, since the read and write methods refuse
        // them.
        if (roType.m_fn_bIsDeclared() && ((m_aucMustSend[static_cast<std::size_t>(i / 8)] >> (i % 8)) & 1u))
            iBits += roType.m_fn_iGetWidth();
    }
    return iBits;
}

void CBitData::m_fn_vClear()
{
    // Needed before a new round of writing, because m_fn_bWriteField combines a field with what
    // its first word already holds.
    std::fill(m_auiBuffer.begin(), m_auiBuffer.end(), 0u);
    m_iNumBitsCounter = 0;
}

void CBitData::m_fn_vClearBits(int _iNumBitstoSend)
{
    VZ_ASSERT(m_iNumBitsAllocated>=_iNumBitstoSend, "Bad parameter.");
    // Always includes the word after the last full one: 40 bits clear 2 words, 64 bits clear 3,
    // capped at the size of the buffer. Words beyond keep their old contents, while the position
    // goes back to the start.
    const int iWords = std::clamp(std::max(_iNumBitstoSend, 0) / 32 + 1, 0, m_fn_iGetNumWords());
    std::fill_n(m_auiBuffer.begin(), iWords, 0u);
    m_iNumBitsCounter = 0;
}

// The same counter is the position for reading and for writing. A field that does not fit is
// refused whole and the position stays put, so a narrower one may still fit afterwards. The sum is
// taken in 64 bits so that it cannot wrap.
bool CBitData::m_fn_bFits(int _iWidth) const
{
    if (std::int64_t{m_iNumBitsCounter} + _iWidth <= m_iNumBitsAllocated)
        return true;
    VZ_REPORT("m_iNumBitsCounter<=m_iNumBitsAllocated", "Bad parameter.");
    return false;
}

bool CBitData::m_fn_bWriteField(std::uint32_t _uiField, int _iWidth)
{
    if (!m_fn_bFits(_iWidth))
        return false;
    if (_iWidth == 0)
        return true;
    // Fields are packed from the lowest bit up and may straddle two words. At position 28, the
    // 8-bit field 0xAB puts 0xB in the top four bits of word 0 and 0xA at the bottom of word 1,
    // and the position moves to 36.
    const int iWord = m_iNumBitsCounter / 32;
    const int iBit = m_iNumBitsCounter % 32;
    // Expects _uiField to have no bits above _iWidth, or they would mix into the next field; both
    // callers mask it. The spill below is skipped when iBit is 0, where it would be a shift by 32.
    m_auiBuffer[static_cast<std::size_t>(iWord)] |= _uiField << iBit;
    // The next word is assigned, not combined, even when the field ends in this word.
    if (iBit != 0 && iWord + 1 < m_fn_iGetNumWords())
        m_auiBuffer[static_cast<std::size_t>(iWord + 1)] = _uiField >> (32 - iBit);
    m_iNumBitsCounter += _iWidth;
    return true;
}

bool CBitData::m_fn_bReadField(int _iWidth, std::uint32_t* _puiField)
{
    *_puiField = 0;
    if (!m_fn_bFits(_iWidth))
        return false;
    if (_iWidth == 0)
        return true;
    const int iWord = m_iNumBitsCounter / 32;
    const int iBit = m_iNumBitsCounter % 32;
    // Held in 64 bits so that the part from the next word can be placed above it. That word is
    // read only if the field really crosses over, since it may lie past the end of the buffer. At
    // position 28 with width 8, 0xB comes from word 0 and 0xA goes above it, giving 0xAB.
    std::uint64_t uiField = m_auiBuffer[static_cast<std::size_t>(iWord)] >> iBit;
    if (iBit + _iWidth > 32)
        uiField |= (m_auiBuffer[static_cast<std::size_t>(iWord + 1)] & fnMask(iBit + _iWidth - 32)) << (32 - iBit);
    *_puiField = static_cast<std::uint32_t>(uiField & fnMask(_iWidth));
    m_iNumBitsCounter += _iWidth;
    return true;
}

void CBitData::m_fn_vWriteInt(int _iValue, int _iDataType)
{
    const CBitDataType* poType = m_fn_poCheckType(_iDataType);
    if (!poType || !VZ_CHECK(poType->m_fn_bIsDeclared(), "Bad parameter."))
        return;
    const int iEntire = poType->m_iEntireBits;
    // Taken in 64 bits because the magnitude of the lowest int, 2147483648, does not fit in an
    // int.
    const std::int64_t iMagnitude = std::llabs(std::int64_t{_iValue});
    // A failed check is reported but does not stop the write: a reader expects a field here, and
    // leaving it out would shift every later one.
    fnCheckAll({{poType->m_iSignBit == 1 || _iValue >= 0, "(m_iSignBit==1)||(_iValue>=0)"},
                {iMagnitude < (std::int64_t{1} << (iEntire + poType->m_iOffset)), "abs(_iValue)<1<<(m_iEntireBits+m_iOffset)"},
                {poType->m_iDecimalBits == 0, "m_iDecimalBits==0"}},
               "Bad parameter.");
    // The magnitude is cut to its bits so that a bad value cannot spill into the next field.
    std::uint64_t uiField = (static_cast<std::uint64_t>(iMagnitude) >> poType->m_iOffset) & fnMask(iEntire);
    // The sign sits just above the magnitude and the offset drops low bits. With a sign bit, 6
    // entire bits and offset 2, -21 becomes 21 >> 2 = 5, stored as 5 + 64 = 69, and reads back as
    // -20. For a type without a sign bit, the mask below removes this bit.
    if (_iValue < 0)
        uiField |= std::uint64_t{1} << iEntire;
    const int iWidth = poType->m_fn_iGetWidth();
    m_fn_bWriteField(static_cast<std::uint32_t>(uiField & fnMask(iWidth)), iWidth);
}

void CBitData::m_fn_vWriteFloat(float _fValue, int _iDataType)
{
    const CBitDataType* poType = m_fn_poCheckType(_iDataType);
    if (!poType || !VZ_CHECK(poType->m_fn_bIsDeclared(), "Bad parameter."))
        return;
    const int iMagnitudeBits = poType->m_iEntireBits + poType->m_iDecimalBits;
    const double dMagnitude = std::fabs(static_cast<double>(_fValue));
    fnCheckAll({{poType->m_iSignBit == 1 || _fValue >= 0.0f, "(m_iSignBit==1)||(_fValue>=0.0f)"},
                {dMagnitude < std::ldexp(1.0, poType->m_iEntireBits + poType->m_iOffset),
                 "fabs(_fValue)<1<<(m_iEntireBits+m_iOffset)"}},
               "Bad parameter.");
    // Scaling by powers of two is exact; the truncation keeps the magnitude within its bits.
    const double dScaled = std::trunc(std::ldexp(dMagnitude, poType->m_iDecimalBits - poType->m_iOffset));
    const double dLargest = static_cast<double>(fnMask(iMagnitudeBits));
    // A value that is too large becomes the largest magnitude, unlike m_fn_vWriteInt, which keeps
    // the low bits. NaN fails the comparison and is written as 0, which also avoids an undefined
    // conversion.
    std::uint64_t uiField = dScaled >= 0.0 ? static_cast<std::uint64_t>(std::min(dScaled, dLargest)) : 0;
    if (_fValue < 0.0f)
        uiField |= std::uint64_t{1} << iMagnitudeBits;
    const int iWidth = poType->m_fn_iGetWidth();
    m_fn_bWriteField(static_cast<std::uint32_t>(uiField & fnMask(iWidth)), iWidth);
}

int CBitData::m_fn_iReadInt(int _iDataType)
{
    const CBitDataType* poType = m_fn_poCheckType(_iDataType);
    if (!poType || !VZ_CHECK(poType->m_fn_bIsDeclared(), "Bad parameter."))
        return 0;
    VZ_ASSERT(poType->m_iDecimalBits==0, "Bad parameter.");
    std::uint32_t uiData = 0;
    // A refused read returns 0, which looks the same as a stored 0, and leaves the position
    // unchanged.
    if (!m_fn_bReadField(poType->m_fn_iGetWidth(), &uiData))
        return 0;
    const int iEntire = poType->m_iEntireBits;
    if (poType->m_iSignBit == 1 && ((uiData >> iEntire) & 1u))
        return static_cast<int>(-static_cast<std::int64_t>((uiData & fnMask(iEntire)) << poType->m_iOffset));
    // The low bits dropped by the offset come back as zeros, so the result is a multiple of 1 <<
    // m_iOffset.
    return static_cast<int>(static_cast<std::uint64_t>(uiData) << poType->m_iOffset);
}

float CBitData::m_fn_fReadFloat(int _iDataType)
{
    const CBitDataType* poType = m_fn_poCheckType(_iDataType);
    if (!poType || !VZ_CHECK(poType->m_fn_bIsDeclared(), "Bad parameter."))
        return 0.0f;
    std::uint32_t uiData = 0;
    if (!m_fn_bReadField(poType->m_fn_iGetWidth(), &uiData))
        return 0.0f;
    const int iMagnitudeBits = poType->m_iEntireBits + poType->m_iDecimalBits;
    const auto uiMagnitude = static_cast<std::uint32_t>(uiData & fnMask(iMagnitudeBits));
    // Undoes the scaling of m_fn_vWriteFloat. A float carries 24 significant bits, so a wider
    // magnitude is rounded in the conversion.
    const float fValue = std::ldexp(static_cast<float>(uiMagnitude), poType->m_iOffset - poType->m_iDecimalBits);
    return (poType->m_iSignBit == 1 && ((std::uint64_t{uiData} >> iMagnitudeBits) & 1u)) ? -fValue : fValue;
}

bool CBitData::m_fn_bStoreBytes(BYTE* _pucOut, int _iNumBytes) const
{
    if (!_pucOut || _iNumBytes < 0 || !VZ_CHECK(std::int64_t{_iNumBytes} * 8 <= m_iNumBitsAllocated, "Bad parameter."))
        return false;
    // The lowest byte of each word goes out first whatever the machine's byte order: 0x04030201
    // becomes 1, 2, 3, 4. The position plays no part, so the caller chooses how many bytes to
    // take.
    for (int i = 0; i < _iNumBytes; ++i)
        _pucOut[i] = static_cast<BYTE>(m_auiBuffer[static_cast<std::size_t>(i / 4)] >> (8 * (i % 4)));
    return true;
}

bool CBitData::m_fn_bLoadBytes(const BYTE* _pucData, int _iNumBytes)
{
    if (!_pucData || _iNumBytes < 0)
        return false;
    // A buffer without a fixed size is made anew to fit each load, while a fixed one keeps its
    // size and refuses longer data. The limit is checked first, which keeps _iNumBytes * 8 within
    // an int.
    if (!m_bFixedSize)
    {
        if (!VZ_CHECK(_iNumBytes <= s_iMaxBufferSize, "Bad parameter."))
            return false;
        m_auiBuffer.assign(static_cast<std::size_t>((_iNumBytes + 3) / 4), 0);
        m_iNumBitsAllocated = _iNumBytes * 8;
    }
    else if (!VZ_CHECK(std::int64_t{_iNumBytes} * 8 <= m_iNumBitsAllocated, "Bad parameter."))
    {
        return false;
    }
    // Clears the words that the bytes are combined into and moves the position to the start, ready
    // for reading. In a fixed buffer longer than the data, the rest reads as zeros.
    m_fn_vClear();
    for (int i = 0; i < _iNumBytes; ++i)
        m_auiBuffer[static_cast<std::size_t>(i / 4)] |= std::uint32_t{_pucData[i]} << (8 * (i % 4));
    return true;
}
