// The program's rand replacement, the generator interface and the Mersenne Twister.
#include "core/tools/Random.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"

#include <ctime>
#include <memory>

namespace {

// Two independent sources of numbers: a 15-bit linear congruential generator with one process-wide
// state, and a Mersenne Twister whose 624 words belong to each object. The base class's range
// functions draw through the virtual m_fn_uiNext and m_fn_uiGetMax, so the twister inherits them
// and replaces the raw draw, its maximum and the seeding. The seeding functions at the end choose
// between the clock and a run seed, and the program-wide twister is built lazily through them.
std::uint32_t g_uiRandState = 1;
int g_iCRandomSeed = 0;
// Kept apart from the seed because 0 is a valid run seed; g_uiRunSeed counts only while this is
// set.
bool g_bRunSeeded = false;
std::uint32_t g_uiRunSeed = 0;
std::unique_ptr<CRandomUnique> g_poProgramRandom;

} // namespace

int Basic_fnRand()
{
    // Unsigned arithmetic wraps modulo 2^32, which the sequence relies on. From state 1 the new
    // state is 2745024, and its bits 16 to 30 give 41 as the first draw.
    g_uiRandState = g_uiRandState * 214013u + 2531011u;
    return static_cast<int>((g_uiRandState >> 16) & 0x7FFFu);
}

void Basic_fnSRand(std::uint32_t _uiSeed)
{
    g_uiRandState = _uiSeed;
}

void CRandom_fnSRand(int _iSeed)
{
    g_iCRandomSeed = _iSeed;
    Basic_fnSRand(static_cast<std::uint32_t>(_iSeed));
}

// A direct call of Basic_fnSRand changes the sequence but not the seed given here.
int CRandom_fnGetSeed()
{
    return g_iCRandomSeed;
}

CRandom::CRandom(int _iSeed)
{
    CRandom_fnSRand(_iSeed);
}

int CRandom::m_fn_iGetInt(std::uint32_t _uiMax)
{
    // The modulus below is _uiMax + 1, which would wrap to 0 and divide by zero for this maximum.
    if (_uiMax == 0xFFFFFFFFu)
    {
        VZ_REPORT("0", "Invalid random max");
        return 0;
    }
    return static_cast<int>(m_fn_uiNext() % (_uiMax + 1u));
}

std::uint32_t CRandom::m_fn_uiNext()
{
    return static_cast<std::uint32_t>(Basic_fnRand());
}

float CRandom::m_fn_fGetFloat()
{
    const std::uint32_t uiMax = m_fn_uiGetMax();
    if (uiMax == 0)
    {
        VZ_REPORT("0", "Invalid random max");
        return 0.0f;
    }
    const std::uint32_t uiValue = m_fn_uiNext();
    return static_cast<float>(static_cast<double>(uiValue) / static_cast<double>(uiMax));
}

int CRandom::m_fn_iGetIntRange(int _iMin, int _iMax)
{
    // The span is computed wide: an inverted range would otherwise turn into a huge maximum.
    const std::int64_t iSpan = static_cast<std::int64_t>(_iMax) - _iMin;
    if (iSpan < 0)
    {
        VZ_REPORT("0", "Invalid random max");
        return _iMin;
    }
    // For 3..7 the span is 4 and the draw 0..4. The full int range has span 0xFFFFFFFF, which
    // m_fn_iGetInt reports and answers with 0, so the result is then _iMin.
    return static_cast<int>(_iMin + static_cast<std::int64_t>(m_fn_iGetInt(static_cast<std::uint32_t>(iSpan))));
}

float CRandom::m_fn_fGetFloatRange(float _fA, float _fB)
{
    if (_fA > _fB)
        return m_fn_fGetFloatRange(_fB, _fA);
    const float fUnit = m_fn_fGetFloat();
    // Computed in double and rounded once, as the original's x87 code did.
    return static_cast<float>(static_cast<double>(_fA) +
                              static_cast<double>(fUnit) * (static_cast<double>(_fB) - static_cast<double>(_fA)));
}

void CRandom::m_fn_vSetSeed(int _iSeed)
{
    CRandom_fnSRand(_iSeed);
}

std::uint32_t CRandom::m_fn_uiGetMax()
{
    return BASIC_RAND_MAX;
}

int CRandom::m_fn_iGetSeed()
{
    return CRandom_fnGetSeed();
}

void CRandom::m_fn_vTrace(const char*, int, const char*)
{
}

CRandomUnique::CRandomUnique()
{
    m_fn_vSetSeed(1);
}

CRandomUnique::CRandomUnique(int _iSeed)
{
    m_fn_vSetSeed(_iSeed);
}

void CRandomUnique::m_fn_vSetSeed(int _iSeed)
{
    // Keeps the seed as passed in, before the lowest bit is set, so m_fn_iGetSeed returns the
    // caller's number.
    m_uiSeed = static_cast<std::uint32_t>(_iSeed);
    // Setting the lowest bit keeps seed 0 from filling the state with zeros, from which the
    // twister would only ever produce zeros. Seed 4 starts with the words 5 and 345345.
    std::uint32_t uiX = m_uiSeed | 1u;
    m_auiState[0] = uiX;
    for (int i = 1; i < s_iNumStateWords; ++i)
    {
        uiX *= 69069u;
        m_auiState[i] = uiX;
    }
    // With no words left, the next draw reloads first, so the raw seeding words are never handed
    // out.
    m_iLeft = 0;
}

void CRandomUnique::m_fn_vSetSeedWide(std::uint32_t _uiSeed)
{
    m_uiSeed = _uiSeed;
    m_auiState[0] = _uiSeed;
    for (int i = 1; i < s_iNumStateWords; ++i)
        m_auiState[i] = 1812433253u * (m_auiState[i - 1] ^ (m_auiState[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
    m_iLeft = 0;
}

namespace {

// Mixes a copy of the word; the stored state must stay untempered, as the next reload computes
// from it.
std::uint32_t fnTemper(std::uint32_t _uiY)
{
    _uiY ^= _uiY >> 11;
    _uiY ^= (_uiY << 7) & 0x9D2C5680u;
    _uiY ^= (_uiY << 15) & 0xEFC60000u;
    return _uiY ^ (_uiY >> 18);
}

} // namespace

std::uint32_t CRandomUnique::m_fn_uiReload()
{
    constexpr int iN = s_iNumStateWords;
    constexpr int iM = 397;
    if (m_iLeft < -1)
        m_fn_vSetSeed(4357);
    // In place and in order: the last words already see the regenerated first ones.
    for (int k = 0; k < iN; ++k)
    {
        // The top bit of one word joined to the low 31 bits of the next; the last word, 623, pairs
        // with word 0.
        const std::uint32_t uiY = (m_auiState[k] & 0x80000000u) | (m_auiState[(k + 1) % iN] & 0x7FFFFFFFu);
        // From k = 227 on, (k + 397) % 624 starts again at 0 and reads words already replaced in
        // this pass.
        m_auiState[k] = m_auiState[(k + iM) % iN] ^ (uiY >> 1) ^ ((uiY & 1u) ? 0x9908B0DFu : 0u);
    }
    // Word 0 is returned here, leaving 623 for m_fn_uiNext32 to read from index 1.
    m_iLeft = iN - 1;
    m_iNext = 1;
    return fnTemper(m_auiState[0]);
}

std::uint32_t CRandomUnique::m_fn_uiNext32()
{
    // A seeded generator that has run out goes from 0 to -1 here, which reloads without seeding it
    // again.
    if (--m_iLeft < 0)
        return m_fn_uiReload();
    return fnTemper(m_auiState[m_iNext++]);
}

// The shift must agree with m_fn_uiGetMax (0xFFFFFFFF >> 8 is 0xFFFFFF), since m_fn_fGetFloat
// divides one by the other.
std::uint32_t CRandomUnique::m_fn_uiNext()
{
    return m_fn_uiNext32() >> 8;
}

std::uint32_t CRandomUnique::m_fn_uiGetMax()
{
    return 0xFFFFFFu;
}

int CRandomUnique::m_fn_iGetSeed()
{
    return static_cast<int>(m_uiSeed);
}

void CRandomUnique::m_fn_vTrace(const char* _szFile, int _iLine, const char* _szName)
{
    Log_fnSetLocation(_iLine, _szFile ? _szFile : "");
    Log_fnHoldLocation();
    Log_fnText(Basic_fnFormat("CRandomUnique::%s Internal state = %d", _szName ? _szName : "", m_iLeft));
}

void CRandom_fnSetRunSeed(std::uint32_t _uiSeed)
{
    // Both values must be set before the generator is seeded below, because
    // CRandom_fnSeedFromClock reads them.
    g_bRunSeeded = true;
    g_uiRunSeed = _uiSeed;
    // Seeded in place: whoever holds the generator keeps a valid pointer.
    if (g_poProgramRandom)
        CRandom_fnSeedFromClock(*g_poProgramRandom);
}

void CRandom_fnClearRunSeed()
{
    // An existing program-wide generator is not seeded again and continues its sequence.
    g_bRunSeeded = false;
}

std::uint32_t CRandom_fnGetClockSeed()
{
    return g_bRunSeeded ? g_uiRunSeed : static_cast<std::uint32_t>(std::time(nullptr));
}

void CRandom_fnSeedFromClock(CRandomUnique& _roRandom)
{
    if (g_bRunSeeded)
        _roRandom.m_fn_vSetSeedWide(g_uiRunSeed);
    else
        _roRandom.m_fn_vSetSeed(static_cast<int>(CRandom_fnGetClockSeed()));
}

void CRandom_fnSeedOwn(CRandomUnique& _roRandom, std::uint32_t _uiSalt)
{
    if (g_bRunSeeded)
    {
        // A multiplicative hash of the salt spreads neighbouring salts over all 32 bits; salt 0
        // does not give the run seed itself, which the program-wide generator draws from.
        _roRandom.m_fn_vSetSeedWide(g_uiRunSeed ^ ((_uiSalt + 1u) * 0x9E3779B9u));
        return;
    }
    // Takes all 32 bits and moves the program-wide generator on by one draw; the run-seeded branch
    // leaves that generator untouched.
    _roRandom.m_fn_vSetSeedWide(fn_poGetRandom()->m_fn_uiNext32());
}

CRandomUnique* fn_poGetRandom()
{
    if (!g_poProgramRandom)
    {
        g_poProgramRandom = std::make_unique<CRandomUnique>();
        CRandom_fnSeedFromClock(*g_poProgramRandom);
    }
    return g_poProgramRandom.get();
}

void fn_vDeleteRandom()
{
    // Pointers obtained earlier from fn_poGetRandom dangle after this.
    g_poProgramRandom.reset();
}
