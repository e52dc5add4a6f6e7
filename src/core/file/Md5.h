// The MD5 message digest (RFC 1321), used to recognise files by their contents.
#pragma once

#include "platform/Types.h"

#include <cstddef>

class File_CMd5
{
public:
    File_CMd5();

    void m_fn_vUpdate(const void* _pData, std::size_t _uiSize);
    // Ends the message and gives the 16 bytes of the digest; the object is then spent.
    void m_fn_vFinal(BYTE _acDigest[16]);
    // Ends the message and writes the digest as 32 lower-case hexadecimal digits and a zero.
    void m_fn_vGetHex(char* _szDigest);

private:
    void m_fn_vTransform(const BYTE* _pcBlock);

    DWORD m_auiState[4];
    unsigned long long m_ullBitCount = 0;
    BYTE m_acBuffer[64];
    std::size_t m_uiBuffered = 0;
};
