// The MD5 message digest as RFC 1321 defines it.
#include "core/file/Md5.h"

#include "platform/Endian.h"

#include <cstring>

namespace {

// Per-round shift amounts and the sine-derived constants of RFC 1321, in step order.
constexpr int g_aiShift[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, // round 1
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, // round 2
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, // round 3
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, // round 4
};

// The entry for step i is floor(2^32 * |sin(i + 1)|), with the angle in radians. Step 0 gives
// 0xd76aa478.
constexpr DWORD g_auiSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// The shifts come from g_aiShift and lie between 4 and 23, so neither shift here reaches 0 or 32;
// shifting a 32-bit value by 32 is undefined in C++.
DWORD fnRotateLeft(DWORD _uiValue, int _iShift) { return (_uiValue << _iShift) | (_uiValue >> (32 - _iShift)); }

} // namespace

File_CMd5::File_CMd5() : m_auiState{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

void File_CMd5::m_fn_vTransform(const BYTE* _pcBlock)
{
    DWORD auiWord[16];
    for (int i = 0; i < 16; ++i)
        auiWord[i] = Plat_fnReadU32(_pcBlock + 4 * i);

    DWORD a = m_auiState[0], b = m_auiState[1], c = m_auiState[2], d = m_auiState[3];
    for (int i = 0; i < 64; ++i)
    {
        DWORD f;
        int g;
        // Each round reads all sixteen words once, in its own order: 5, 3 and 7 share no factor
        // with 16. Round 2 starts with words 1, 6, 11 and 0.
        if (i < 16)
        {
            f = (b & c) | (~b & d);
            g = i;
        }
        else if (i < 32)
        {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        }
        else if (i < 48)
        {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        }
        else
        {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // Computed before the variables move along, because it needs the old a and b.
        const DWORD uiNext = b + fnRotateLeft(a + f + g_auiSine[i] + auiWord[g], g_aiShift[i]);
        a = d;
        d = c;
        c = b;
        b = uiNext;
    }
    // The block's result is added to the state it started from, which chains the blocks together.
    m_auiState[0] += a;
    m_auiState[1] += b;
    m_auiState[2] += c;
    m_auiState[3] += d;
}

void File_CMd5::m_fn_vUpdate(const void* _pData, std::size_t _uiSize)
{
    const BYTE* pcData = static_cast<const BYTE*>(_pData);
    m_ullBitCount += static_cast<unsigned long long>(_uiSize) * 8;
    while (_uiSize > 0)
    {
        // With 10 bytes buffered and 100 given, the first pass takes 54 and fills a block; the
        // second leaves 46 waiting.
        const std::size_t uiTake = _uiSize < 64 - m_uiBuffered ? _uiSize : 64 - m_uiBuffered;
        std::memcpy(m_acBuffer + m_uiBuffered, pcData, uiTake);
        m_uiBuffered += uiTake;
        pcData += uiTake;
        _uiSize -= uiTake;
        // A full block is digested at once, so m_uiBuffered is between 0 and 63 whenever this
        // method returns.
        if (m_uiBuffered == 64)
        {
            m_fn_vTransform(m_acBuffer);
            m_uiBuffered = 0;
        }
    }
}

void File_CMd5::m_fn_vFinal(BYTE _acDigest[16])
{
    // Saved first, because the padding passes through m_fn_vUpdate too and would be counted as
    // message.
    const unsigned long long ullBitCount = m_ullBitCount;
    BYTE acPadding[72] = {0x80};
    // Pads to 8 bytes short of a block's end: 3 buffered bytes need 53, while 60 need 60 and run
    // into another block. The range is 1 to 64.
    const std::size_t uiPadding = m_uiBuffered < 56 ? 56 - m_uiBuffered : 120 - m_uiBuffered;
    m_fn_vUpdate(acPadding, uiPadding);
    BYTE acLength[8];
    Plat_fnWriteU64(acLength, ullBitCount);
    // These 8 bytes complete the last block, so the state is final before it is written out.
    m_fn_vUpdate(acLength, sizeof(acLength));
    for (int i = 0; i < 4; ++i)
        Plat_fnWriteU32(_acDigest + 4 * i, m_auiState[i]);
}

// _szDigest must have room for 33 characters. A byte 0x4f becomes "4f", high half first.
void File_CMd5::m_fn_vGetHex(char* _szDigest)
{
    static constexpr char s_acHex[] = "0123456789abcdef";
    BYTE acDigest[16];
    m_fn_vFinal(acDigest);
    for (int i = 0; i < 16; ++i)
    {
        _szDigest[2 * i] = s_acHex[acDigest[i] >> 4];
        _szDigest[2 * i + 1] = s_acHex[acDigest[i] & 0x0F];
    }
    _szDigest[32] = '\0';
}
