// Field-by-field bytes of scene stream objects.
#include "scene/StreamBytes.h"

#include "platform/Endian.h"

#include <bit>

void Scene_CStreamBytesWriter::WriteU16(std::uint16_t _usValue)
{
    std::uint8_t acBytes[2];
    Plat_fnWriteU16(acBytes, _usValue);
    m_vecBytes.insert(m_vecBytes.end(), acBytes, acBytes + 2);
}

void Scene_CStreamBytesWriter::WriteU32(std::uint32_t _uiValue)
{
    std::uint8_t acBytes[4];
    Plat_fnWriteU32(acBytes, _uiValue);
    m_vecBytes.insert(m_vecBytes.end(), acBytes, acBytes + 4);
}

// The float's bit pattern goes out as a 32-bit integer, so nothing is rounded: 1.0f is written as
// 0x3F800000.
void Scene_CStreamBytesWriter::WriteF32(float _fValue) { WriteU32(std::bit_cast<std::uint32_t>(_fValue)); }

void Scene_CStreamBytesWriter::WriteString(const std::string& _strValue)
{
    WriteU32(static_cast<std::uint32_t>(_strValue.size()));
    m_vecBytes.insert(m_vecBytes.end(), _strValue.begin(), _strValue.end());
}

// The single place where the position moves. It moves only after the size check, so it never
// passes m_uiSize and the subtraction below cannot wrap. With 10 bytes and the position at 8,
// taking 4 fails and leaves the position at 8.
const std::uint8_t* Scene_CStreamBytesReader::m_fn_pTake(std::size_t _uiSize)
{
    if (m_bFailed || _uiSize > m_uiSize - m_uiPosition)
    {
        m_bFailed = true;
        return nullptr;
    }
    const std::uint8_t* pBytes = m_pBytes + m_uiPosition;
    m_uiPosition += _uiSize;
    return pBytes;
}

std::uint8_t Scene_CStreamBytesReader::ReadU8()
{
    const std::uint8_t* p = m_fn_pTake(1);
    return p != nullptr ? p[0] : 0;
}

std::uint16_t Scene_CStreamBytesReader::ReadU16()
{
    const std::uint8_t* p = m_fn_pTake(2);
    return p != nullptr ? Plat_fnReadU16(p) : 0;
}

std::uint32_t Scene_CStreamBytesReader::ReadU32()
{
    const std::uint8_t* p = m_fn_pTake(4);
    return p != nullptr ? Plat_fnReadU32(p) : 0;
}

float Scene_CStreamBytesReader::ReadF32()
{
    const std::uint8_t* p = m_fn_pTake(4);
    return p != nullptr ? Plat_fnReadF32(p) : 0.0f;
}

bool Scene_CStreamBytesReader::ReadBool() { return ReadEnum(2) != 0; }

// The value takes one byte in the stream, so a limit above 256 would refuse nothing. After an
// earlier failure ReadU8 gives 0, which is returned as the value.
std::uint32_t Scene_CStreamBytesReader::ReadEnum(std::uint32_t _uiLimit)
{
    const std::uint32_t uiValue = ReadU8();
    if (uiValue >= _uiLimit)
    {
        m_bFailed = true;
        return 0;
    }
    return uiValue;
}

std::string Scene_CStreamBytesReader::ReadString()
{
    const std::uint32_t uiLength = ReadCount(1);
    const std::uint8_t* p = m_fn_pTake(uiLength);
    return p != nullptr ? std::string(reinterpret_cast<const char*>(p), uiLength) : std::string();
}

std::uint32_t Scene_CStreamBytesReader::ReadCount(std::size_t _uiElementSize)
{
    const std::uint32_t uiCount = ReadU32();
    // Dividing the bytes left avoids the overflow that multiplying a hostile count could cause:
    // 100 bytes left hold 8 elements of 12 bytes, so a count of 9 fails. An element size of 0
    // skips this test.
    if (m_bFailed || (_uiElementSize > 0 && uiCount > (m_uiSize - m_uiPosition) / _uiElementSize))
    {
        m_bFailed = true;
        return 0;
    }
    return uiCount;
}
