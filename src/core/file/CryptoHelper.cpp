// The data scrambler. The constants below are the program's own; changing any of them makes
// every file scrambled before unreadable.
#include "core/file/CryptoHelper.h"

#include "platform/Endian.h"

#include <cstring>

namespace {

// The base of the key: the key word i is this word combined with the seed shifted right by 2.
constexpr WORD g_ausKeyTable[CRYPTO_KEY_WORDS] = {
    0x7C21, 0x39E4, 0xD05B, 0x1A96, 0xE84F, 0x5B3D, 0x92C7, 0x06F8, 0xB16A, 0x4DE2, 0xA3B9,
};
constexpr WORD g_usDefaultSeed = 0x5E3A;
// The block mask before the first block.
constexpr WORD g_usInitialMask = 0x3C5D;

WORD g_usSeed = g_usDefaultSeed;
WORD g_ausKey[CRYPTO_KEY_WORDS];

void fnDeriveKey()
{
    for (int i = 0; i < CRYPTO_KEY_WORDS; ++i)
        g_ausKey[i] = static_cast<WORD>(g_ausKeyTable[i] ^ (g_usSeed >> 2));
}

// Combines every complete word of the block with the key and the mask; an odd last byte stays.
void fnMixBlock(BYTE* _pcBlock, int _iLength, WORD _usMask)
{
    for (int i = 0; i < _iLength / 2; ++i)
    {
        const WORD usWord = Plat_fnReadU16(_pcBlock + 2 * i);
        Plat_fnWriteU16(_pcBlock + 2 * i, static_cast<WORD>(usWord ^ g_ausKey[i] ^ _usMask));
    }
}

} // namespace

CCryptoHelper g_oCryptoHelper;

CCryptoHelper::CCryptoHelper() { fnDeriveKey(); }

WORD CCryptoHelper::m_fn_usSetSeed(WORD _usSeed)
{
    const WORD usPrevious = g_usSeed;
    g_usSeed = _usSeed;
    fnDeriveKey();
    return usPrevious;
}

WORD CCryptoHelper::m_fn_usResetSeed() { return m_fn_usSetSeed(g_usDefaultSeed); }

bool CCryptoHelper::m_fn_bIsScrambled(const BYTE* _pcData, int _iLength) const
{
    return _pcData != nullptr && _iLength >= 4 && Plat_fnReadU32(_pcData) == CRYPTO_MARKER;
}

int CCryptoHelper::m_fn_iChecksum(const BYTE* _pcData, int _iLength, WORD _usStart) const
{
    unsigned int uiRunning = _usStart;
    unsigned int uiSum = _usStart;
    for (int i = 0; i < _iLength; ++i)
    {
        uiRunning += _pcData[i];
        if (uiRunning > 254)
            uiRunning -= 255;
        uiSum += uiRunning;
    }
    return static_cast<WORD>((uiSum % 255) + 256 * uiRunning);
}

void CCryptoHelper::m_fn_vEncode(const BYTE* _pcData, int _iLength, std::vector<BYTE>& _rvecOut) const
{
    if (_pcData == nullptr || _iLength < 0)
        _iLength = 0;
    _rvecOut.assign(static_cast<std::size_t>(_iLength) + 4, 0);
    Plat_fnWriteU32(_rvecOut.data(), CRYPTO_MARKER);
    WORD usMask = g_usInitialMask;
    for (int iOffset = 0; iOffset < _iLength; iOffset += CRYPTO_BLOCK_SIZE)
    {
        const int iBlock = _iLength - iOffset < CRYPTO_BLOCK_SIZE ? _iLength - iOffset : CRYPTO_BLOCK_SIZE;
        BYTE* pcBlock = _rvecOut.data() + 4 + iOffset;
        std::memcpy(pcBlock, _pcData + iOffset, static_cast<std::size_t>(iBlock));
        fnMixBlock(pcBlock, iBlock, usMask);
        // The mask chains over the scrambled bytes, which the decoder sees too.
        usMask = static_cast<WORD>(m_fn_iChecksum(pcBlock, iBlock, usMask));
    }
}

void CCryptoHelper::m_fn_vEncode(const std::string& _strData, std::vector<BYTE>& _rvecOut) const
{
    m_fn_vEncode(reinterpret_cast<const BYTE*>(_strData.data()), static_cast<int>(_strData.size()), _rvecOut);
}

void CCryptoHelper::m_fn_vDecode(const BYTE* _pcData, int _iLength, std::vector<BYTE>& _rvecOut) const
{
    if (_pcData == nullptr || _iLength < 0)
        _iLength = 0;
    if (!m_fn_bIsScrambled(_pcData, _iLength))
    {
        _rvecOut.assign(_pcData, _pcData + _iLength);
        return;
    }
    const int iLength = _iLength - 4;
    _rvecOut.assign(_pcData + 4, _pcData + _iLength);
    WORD usMask = g_usInitialMask;
    for (int iOffset = 0; iOffset < iLength; iOffset += CRYPTO_BLOCK_SIZE)
    {
        const int iBlock = iLength - iOffset < CRYPTO_BLOCK_SIZE ? iLength - iOffset : CRYPTO_BLOCK_SIZE;
        BYTE* pcBlock = _rvecOut.data() + iOffset;
        const WORD usNextMask = static_cast<WORD>(m_fn_iChecksum(pcBlock, iBlock, usMask));
        fnMixBlock(pcBlock, iBlock, usMask);
        usMask = usNextMask;
    }
}

void CCryptoHelper::m_fn_vDecode(const std::string& _strData, std::vector<BYTE>& _rvecOut) const
{
    m_fn_vDecode(reinterpret_cast<const BYTE*>(_strData.data()), static_cast<int>(_strData.size()), _rvecOut);
}
