// The bytes of one object of a scene stream, written and read field by field, little-endian.
// The reader never reads beyond its bytes: a field past the end, a count the bytes cannot hold
// or a value out of its range fails the reader, and every later read gives zero.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Scene_CStreamBytesWriter
{
public:
    void WriteU8(std::uint8_t _ucValue) { m_vecBytes.push_back(_ucValue); }
    void WriteU16(std::uint16_t _usValue);
    void WriteU32(std::uint32_t _uiValue);
    void WriteI32(std::int32_t _iValue) { WriteU32(static_cast<std::uint32_t>(_iValue)); }
    void WriteF32(float _fValue);
    void WriteBool(bool _bValue) { WriteU8(_bValue ? 1 : 0); }
    // A 32-bit length, then the bytes.
    void WriteString(const std::string& _strValue);
    const std::vector<std::uint8_t>& GetBytes() const { return m_vecBytes; }

private:
    std::vector<std::uint8_t> m_vecBytes;
};

class Scene_CStreamBytesReader
{
public:
    Scene_CStreamBytesReader(const std::uint8_t* _pBytes, std::size_t _uiSize) : m_pBytes(_pBytes), m_uiSize(_uiSize) {}

    std::uint8_t ReadU8();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    std::int32_t ReadI32() { return static_cast<std::int32_t>(ReadU32()); }
    float ReadF32();
    // 0 or 1; anything else fails the reader.
    bool ReadBool();
    // A value below _uiLimit (an enumeration's count); anything else fails the reader.
    std::uint32_t ReadEnum(std::uint32_t _uiLimit);
    std::string ReadString();
    // A count of elements of _uiElementSize bytes each that the bytes left can hold; 0 (and the
    // reader failed) when they cannot.
    std::uint32_t ReadCount(std::size_t _uiElementSize);

    // Fails the reader (a value the format does not allow).
    void Fail() { m_bFailed = true; }
    bool HasFailed() const { return m_bFailed; }
    // Every byte read and nothing failed.
    bool IsComplete() const { return !m_bFailed && m_uiPosition == m_uiSize; }

private:
    // The next _uiSize bytes, or null (and the reader failed) when fewer are left.
    const std::uint8_t* m_fn_pTake(std::size_t _uiSize);

    const std::uint8_t* m_pBytes;
    std::size_t m_uiSize;
    std::size_t m_uiPosition = 0;
    bool m_bFailed = false;
};
