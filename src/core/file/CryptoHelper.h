// CCryptoHelper, the program's own reversible data scrambler: a marked copy of a buffer whose
// 16-bit words are mixed with a key and a mask chained from block to block, so that a file
// such as the ladder result log cannot be read or edited by hand. It hides, it does not
// protect: the key is in the program.
#pragma once

#include "platform/Types.h"

#include <string>
#include <vector>

// Every scrambled buffer begins with this word.
constexpr DWORD CRYPTO_MARKER = 0x315A4356u; // the bytes "VCZ1"
// Bytes per block; the key has one 16-bit word per two bytes of a block.
constexpr int CRYPTO_BLOCK_SIZE = 22;
constexpr int CRYPTO_KEY_WORDS = CRYPTO_BLOCK_SIZE / 2;

class CCryptoHelper
{
public:
    // The key is program-wide: every helper object shares it and its seed.
    CCryptoHelper();

    // Stores a new seed, derives the key again and returns the previous seed.
    WORD m_fn_usSetSeed(WORD _usSeed);
    // Goes back to the default seed; returns the previous one.
    WORD m_fn_usResetSeed();

    // True when the buffer holds at least the marker and begins with it.
    bool m_fn_bIsScrambled(const BYTE* _pcData, int _iLength) const;
    // Running sums over the bytes (a 16-bit result): the block mask chain and a checksum.
    int m_fn_iChecksum(const BYTE* _pcData, int _iLength, WORD _usStart) const;

    // The marker followed by the scrambled data: _iLength + 4 bytes.
    void m_fn_vEncode(const BYTE* _pcData, int _iLength, std::vector<BYTE>& _rvecOut) const;
    void m_fn_vEncode(const std::string& _strData, std::vector<BYTE>& _rvecOut) const;
    // Unscrambles a marked buffer (_iLength - 4 bytes); copies an unmarked one unchanged.
    void m_fn_vDecode(const BYTE* _pcData, int _iLength, std::vector<BYTE>& _rvecOut) const;
    void m_fn_vDecode(const std::string& _strData, std::vector<BYTE>& _rvecOut) const;
};

// The program's helper, made before the program starts.
extern CCryptoHelper g_oCryptoHelper;
