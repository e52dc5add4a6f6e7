// Random numbers: the program's own replacement of the C library's rand/srand, the generator
// interface every game rule draws through, its two implementations (CRandom over that rand,
// CRandomUnique a Mersenne Twister with 24-bit draws) and the program-wide generator.
#pragma once

#include <cstdint>

// The C library generator's range and sequence (seed = seed * 214013 + 2531011, 15 bits out),
// reproduced so that draws never depend on the C library. Seed 1 until Basic_fnSRand is called.
constexpr int BASIC_RAND_MAX = 0x7FFF;
int Basic_fnRand();
void Basic_fnSRand(std::uint32_t _uiSeed);

// Basic_fnSRand, remembering the seed for CRandom_fnGetSeed.
void CRandom_fnSRand(int _iSeed);
int CRandom_fnGetSeed();

// The generator interface. The base draws from Basic_fnRand and keeps its seed process-wide.
class CRandom
{
public:
    CRandom() = default;
    // Seeds the process-wide generator (Basic_fnSRand) and remembers the seed.
    explicit CRandom(int _iSeed);
    virtual ~CRandom() = default;

    // A value in 0.._uiMax; _uiMax 0xFFFFFFFF is reported and gives 0.
    virtual int m_fn_iGetInt(std::uint32_t _uiMax);
    // The next raw value, 0..m_fn_uiGetMax().
    virtual std::uint32_t m_fn_uiNext();
    // Raw value / largest raw value: both 0.0 and 1.0 can occur.
    virtual float m_fn_fGetFloat();
    // A value in _iMin.._iMax, both ends included; an inverted range is reported and gives _iMin.
    virtual int m_fn_iGetIntRange(int _iMin, int _iMax);
    // A value between the bounds, in either order.
    virtual float m_fn_fGetFloatRange(float _fA, float _fB);
    virtual void m_fn_vSetSeed(int _iSeed);
    virtual std::uint32_t m_fn_uiGetMax();
    virtual int m_fn_iGetSeed();
    virtual void m_fn_vTrace(const char* _szFile, int _iLine, const char* _szName);
};

// MT19937 with its historical seeding (seed | 1, then x * 69069) and draws of the top 24 bits.
class CRandomUnique : public CRandom
{
public:
    static constexpr int s_iNumStateWords = 624;

    CRandomUnique();
    explicit CRandomUnique(int _iSeed);

    std::uint32_t m_fn_uiNext() override;
    void m_fn_vSetSeed(int _iSeed) override;
    // Seeds from all 32 bits of the seed (MT19937's reference initialisation, x = 1812433253 x
    // (x ^ x >> 30) + i), so that every seed gives draws of its own: the historical seeding
    // sets the lowest bit and so gives seeds 2k and 2k + 1 the same draws. The generators
    // seeded from the run's seed are seeded this way.
    void m_fn_vSetSeedWide(std::uint32_t _uiSeed);
    std::uint32_t m_fn_uiGetMax() override;
    int m_fn_iGetSeed() override;
    // Logs "CRandomUnique::<name> Internal state = <words left>" attributed to _szFile(_iLine).
    void m_fn_vTrace(const char* _szFile, int _iLine, const char* _szName) override;

    // The full 32-bit tempered output, of which m_fn_uiNext keeps the top 24 bits.
    std::uint32_t m_fn_uiNext32();

private:
    std::uint32_t m_fn_uiReload();

    std::uint32_t m_uiSeed = 0;
    std::uint32_t m_auiState[s_iNumStateWords] = {};
    int m_iNext = 0;
    // Below -1 only before the first seeding: the next draw then seeds with 4357.
    int m_iLeft = -1;
};

// The run's seed. Once it is set, every generator the program would seed from the clock (the
// C-style rand at start-up, the program-wide generator, the random order of a table) takes it
// instead, so that a run can be repeated draw for draw. The program-wide generator, when it
// already exists, is seeded again at once.
void CRandom_fnSetRunSeed(std::uint32_t _uiSeed);
// Back to seeding from the clock.
void CRandom_fnClearRunSeed();
// The seed of a generator seeded from the clock: the run's seed when one is set, else the
// current time in seconds.
std::uint32_t CRandom_fnGetClockSeed();

// A generator seeded from the clock, or from every bit of the run's seed when one is set.
void CRandom_fnSeedFromClock(CRandomUnique& _roRandom);

// Seeds a generator that one part of the program keeps to itself (a race), so that what the
// rest of the program draws in between never shifts its draws. With a run seed it is seeded
// from every bit of that seed mixed with _uiSalt (the same run and salt, the same draws; two
// salts, draws of their own); without one, from the program-wide generator's next draw.
void CRandom_fnSeedOwn(CRandomUnique& _roRandom, std::uint32_t _uiSalt);

// The program-wide generator, created on first use and seeded by CRandom_fnSeedFromClock.
CRandomUnique* fn_poGetRandom();
// Deletes it; the next fn_poGetRandom creates a new one.
void fn_vDeleteRandom();
