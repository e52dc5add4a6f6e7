// CBitData: a stream of numbers packed with as few bits as each kind needs. Each kind is a
// data type declared once (sign bit, integer bits, fraction bits, low bits dropped); values
// are then written and read back in the same order. Fields follow each other without gaps,
// from the least significant bit of the first 32-bit word upwards, a field that crosses a
// word boundary keeping its low bits at the top of the first word.
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <vector>

class Mem_CBlock;

// The format of one data type; every field is -1 until the type is declared.
struct CBitDataType
{
    std::int8_t m_iSignBit = -1;
    std::int8_t m_iEntireBits = -1;
    std::int8_t m_iDecimalBits = -1;
    std::int8_t m_iOffset = -1;

    bool m_fn_bIsDeclared() const { return m_iSignBit >= 0; }
    int m_fn_iGetWidth() const { return m_iSignBit + m_iEntireBits + m_iDecimalBits; }
};

class CBitData
{
public:
    static constexpr int s_iMaxNumDataType = 1023;
    static constexpr int s_iMaxBufferSize = 32 * 1024 * 1024;

    // 1 to 1023 data types and a buffer of 0 to 32 MiB, a multiple of 4 bytes. Bad arguments
    // are reported and brought into range; a bad size gives no buffer.
    CBitData(Mem_CBlock* _poMemBlock, int _iNumDataType, int _iBuffersize);

    // Declares a type: sign 0 or 1, integer and fraction bits 0 to 32, offset 0 to 32, at most
    // 32 bits in all and offset + integer bits at most 30. A declaration that breaks a rule is
    // reported and refused.
    void m_fn_vSetDataType(int _iDataType, int _iSignBit, int _iEntireBits, int _iDecimalBits, int _iOffset);
    const CBitDataType* m_fn_poGetDataType(int _iDataType) const;
    Mem_CBlock* m_fn_poGetMemBlock() const { return m_poMemBlock; }

    void m_fn_vSetMustSend(int _iDataType, int _iFlag);
    bool m_fn_bMustSend(int _iDataType) const;
    // The bits of one record: the widths of every type whose must-send flag is set.
    int m_fn_iGetMustSendBits() const;

    // Zeroes the buffer and the bit counter; writes OR into the buffer, so a series of writes
    // starts here.
    void m_fn_vClear();
    // Zeroes only the words that _iNumBitstoSend bits reach, and the bit counter.
    void m_fn_vClearBits(int _iNumBitstoSend);
    void m_fn_vResetCounter() { m_iNumBitsCounter = 0; }
    int m_fn_iGetCounter() const { return m_iNumBitsCounter; }
    int m_fn_iGetNumBitsAllocated() const { return m_iNumBitsAllocated; }

    // Appending and reading values. Out-of-range values are reported and written cut to their
    // field; a value that would pass the end of the buffer, an undeclared type or a bad type
    // index is reported and refused (a refused read gives 0), the counter staying where it is.
    void m_fn_vWriteInt(int _iValue, int _iDataType);
    void m_fn_vWriteFloat(float _fValue, int _iDataType);
    int m_fn_iReadInt(int _iDataType);
    float m_fn_fReadFloat(int _iDataType);

    // The stream as bytes (the words in little-endian order): the first _iNumBytes bytes of
    // the buffer, for sending. False when the buffer is shorter.
    bool m_fn_bStoreBytes(BYTE* _pucOut, int _iNumBytes) const;
    // Replaces the stream by received bytes and resets the counter. An object built without a
    // buffer takes a buffer of the data's size; one with a buffer refuses data longer than it.
    bool m_fn_bLoadBytes(const BYTE* _pucData, int _iNumBytes);

private:
    const CBitDataType* m_fn_poCheckType(int _iDataType) const;
    // Whether _iWidth more bits fit; reported when not.
    bool m_fn_bFits(int _iWidth) const;
    bool m_fn_bWriteField(std::uint32_t _uiField, int _iWidth);
    bool m_fn_bReadField(int _iWidth, std::uint32_t* _puiField);
    int m_fn_iGetNumWords() const { return static_cast<int>(m_auiBuffer.size()); }

    Mem_CBlock* m_poMemBlock;
    std::vector<BYTE> m_aucMustSend;
    std::vector<CBitDataType> m_aoDataTypes;
    std::vector<std::uint32_t> m_auiBuffer;
    int m_iNumDataType = 0;
    int m_iNumBitsAllocated = 0;
    int m_iNumBitsCounter = 0;
    // The buffer's size was given at construction (else each received stream sizes it).
    bool m_bFixedSize = false;
};
