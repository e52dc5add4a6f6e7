/*
 * Computes smooth gradient noise: fnFill draws random gradients and a shuffled index table,
 * fnLattice splits a coordinate into its cell and offsets, and the fnNoise functions blend the
 * gradients at the corners of that cell. TerrainNoise and PerlinNoise are thin covers over this
 * shared code, each with its own static tables and source of random numbers. Init has to fill the
 * tables before sampling, which the constructors see to.
 */
#include "world/landscape/Modeller/TerrainNoise.h"

#include "core/tools/Random.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int s_iB = 256;
// A multiple of 256, so adding it makes coordinates above -4096 positive without changing the cell
// they wrap to.
constexpr int s_iN = 4096;
// Index sums reach 255 + 255 = 510, so the 256 entries are repeated behind themselves to save
// wrapping each sum.
constexpr int s_iTableSize = s_iB + s_iB + 2;

struct NoiseTables
{
    int p[s_iTableSize] = {};
    float g1[s_iTableSize] = {};
    float g2[s_iTableSize][2] = {};
    float g3[s_iTableSize][3] = {};
};

NoiseTables& fnTerrainTables()
{
    static NoiseTables s_oTables;
    return s_oTables;
}

NoiseTables& fnPerlinTables()
{
    static NoiseTables s_oTables;
    return s_oTables;
}

// A zero vector (both draws at the middle of their range) stays zero instead of dividing by 0.
template <int Size>
void fnNormalise(float (&_afV)[Size])
{
    float fSquares = 0.0f;
    for (float fValue : _afV)
        fSquares += fValue * fValue;
    const float fLength = std::sqrt(fSquares);
    if (fLength == 0.0f)
        return;
    for (float& rfValue : _afV)
        rfValue = rfValue / fLength;
}

// The order of draws decides the tables a seed gives: six per entry for the gradients, then 255
// for the shuffle.
template <class Draw>
void fnFill(NoiseTables& _roTables, Draw&& _rfnDraw)
{
    const auto fnComponent = [&] {
        // Maps a draw to steps of 1/256 from -1 to 255/256: 0 gives -1, 384 gives 0.5. The cast to
        // int comes before the subtraction so that the result can be negative.
        return static_cast<float>(static_cast<int>(_rfnDraw() % (s_iB + s_iB)) - s_iB) / static_cast<float>(s_iB);
    };
    for (int i = 0; i < s_iB; ++i)
    {
        _roTables.p[i] = i;
        _roTables.g1[i] = fnComponent();
        for (float& rfValue : _roTables.g2[i])
            rfValue = fnComponent();
        fnNormalise(_roTables.g2[i]);
        for (float& rfValue : _roTables.g3[i])
            rfValue = fnComponent();
        fnNormalise(_roTables.g3[i]);
    }
    for (int i = s_iB - 1; i > 0; --i)
    {
        const int j = static_cast<int>(_rfnDraw() % s_iB);
        std::swap(_roTables.p[i], _roTables.p[j]);
    }
    // Has to run upwards: entries 512 and 513 are copied from 256 and 257, which the first two
    // turns set.
    for (int i = 0; i < s_iB + 2; ++i)
    {
        _roTables.p[s_iB + i] = _roTables.p[i];
        _roTables.g1[s_iB + i] = _roTables.g1[i];
        for (int k = 0; k < 2; ++k)
            _roTables.g2[s_iB + i][k] = _roTables.g2[i][k];
        for (int k = 0; k < 3; ++k)
            _roTables.g3[s_iB + i][k] = _roTables.g3[i][k];
    }
}

// The lattice cell and the offsets of one coordinate. The cell index is kept inside the tables
// whatever the coordinate (below -4096 the truncation is negative).
struct Lattice
{
    int b0;
    int b1;
    float r0;
    float r1;
};

Lattice fnLattice(float _fCoordinate)
{
    const float fT = _fCoordinate + static_cast<float>(s_iN);
    const float fWhole = std::trunc(fT);
    // The integer part of the coordinate, wrapped into the tables by its low byte; a value
    // too large for an int keeps its low byte through the modulo of the float itself.
    const int iWhole = static_cast<int>(std::fmod(fWhole, 256.0f));
    Lattice oLattice;
    // 2.25 gives cells 2 and 3 with offsets 0.25 and -0.75; -0.25 wraps to cells 255 and 0 with
    // offsets 0.75 and -0.25.
    oLattice.b0 = iWhole & (s_iB - 1);
    oLattice.b1 = (oLattice.b0 + 1) & (s_iB - 1);
    oLattice.r0 = fT - fWhole;
    oLattice.r1 = oLattice.r0 - 1.0f;
    return oLattice;
}

float fnSCurve(float _fT)
{
    // The slope is 0 at both 0 and 1, so neighbouring cells join without a crease; 0.25 gives
    // 0.15625.
    return _fT * _fT * (3.0f - 2.0f * _fT);
}

float fnLerp(float _fT, float _fA, float _fB)
{
    return _fA + _fT * (_fB - _fA);
}

float fnNoise1(const NoiseTables& _roT, float _fX)
{
    const Lattice oX = fnLattice(_fX);
    // Each end contributes its gradient times the offset from it. At offset 0.25, gradients 0.5
    // and -0.5 give 0.125 and 0.375, blended to about 0.164.
    const float fU = oX.r0 * _roT.g1[_roT.p[oX.b0]];
    const float fV = oX.r1 * _roT.g1[_roT.p[oX.b1]];
    return fnLerp(fnSCurve(oX.r0), fU, fV);
}

float fnNoise2(const NoiseTables& _roT, const float _afV[2])
{
    const Lattice oX = fnLattice(_afV[0]);
    const Lattice oY = fnLattice(_afV[1]);
    const int i = _roT.p[oX.b0];
    const int j = _roT.p[oX.b1];
    // The shuffled x entry is added to y and looked up again, so each corner's gradient depends on
    // both coordinates.
    const int b00 = _roT.p[i + oY.b0];
    const int b10 = _roT.p[j + oY.b0];
    const int b01 = _roT.p[i + oY.b1];
    const int b11 = _roT.p[j + oY.b1];
    const auto fnAt = [&](int _iIndex, float _fU, float _fV) { return _fU * _roT.g2[_iIndex][0] + _fV * _roT.g2[_iIndex][1]; };
    const float fSX = fnSCurve(oX.r0);
    const float fSY = fnSCurve(oY.r0);
    const float fA = fnLerp(fSX, fnAt(b00, oX.r0, oY.r0), fnAt(b10, oX.r1, oY.r0));
    const float fB = fnLerp(fSX, fnAt(b01, oX.r0, oY.r1), fnAt(b11, oX.r1, oY.r1));
    return fnLerp(fSY, fA, fB);
}

float fnNoise3(const NoiseTables& _roT, const float _afV[3])
{
    const Lattice oX = fnLattice(_afV[0]);
    const Lattice oY = fnLattice(_afV[1]);
    const Lattice oZ = fnLattice(_afV[2]);
    const int i = _roT.p[oX.b0];
    const int j = _roT.p[oX.b1];
    const int b00 = _roT.p[i + oY.b0];
    const int b10 = _roT.p[j + oY.b0];
    const int b01 = _roT.p[i + oY.b1];
    const int b11 = _roT.p[j + oY.b1];
    const auto fnAt = [&](int _iIndex, float _fU, float _fV, float _fW) {
        return _fU * _roT.g3[_iIndex][0] + _fV * _roT.g3[_iIndex][1] + _fW * _roT.g3[_iIndex][2];
    };
    const float fT = fnSCurve(oX.r0);
    const float fSY = fnSCurve(oY.r0);
    const float fSZ = fnSCurve(oZ.r0);
    const auto fnLayer = [&](int _iBZ, float _fRZ) {
        // The z cell is added without another lookup in p, so the index into g3 goes up to 510 and
        // relies on the repeated entries.
        const float fA = fnLerp(fT, fnAt(b00 + _iBZ, oX.r0, oY.r0, _fRZ), fnAt(b10 + _iBZ, oX.r1, oY.r0, _fRZ));
        const float fB = fnLerp(fT, fnAt(b01 + _iBZ, oX.r0, oY.r1, _fRZ), fnAt(b11 + _iBZ, oX.r1, oY.r1, _fRZ));
        return fnLerp(fSY, fA, fB);
    };
    const float fC = fnLayer(oZ.b0, oZ.r0);
    const float fD = fnLayer(oZ.b1, oZ.r1);
    return fnLerp(fSZ, fC, fD);
}

} // namespace

// --- The landscape's copy ------------------------------------------------------------------------

TerrainNoise::TerrainNoise() : m_poRandom(std::make_unique<CRandomUnique>())
{
    Init();
}

TerrainNoise::TerrainNoise(int _iSeed) : m_poRandom(std::make_unique<CRandomUnique>(_iSeed))
{
    Init();
}

// Defined here because the header only declares CRandomUnique, and the unique_ptr needs the full
// type to delete it.
TerrainNoise::~TerrainNoise() = default;

void TerrainNoise::Init()
{
    // Draws go on from the generator's present state; Init does not restart it. The new tables
    // also change what TerrainNoise objects built earlier return.
    fnFill(fnTerrainTables(), [this] { return m_poRandom->m_fn_uiNext(); });
}

float TerrainNoise::Noise1(float _fX) const
{
    return fnNoise1(fnTerrainTables(), _fX);
}

float TerrainNoise::Noise2(const float _afV[2]) const
{
    return fnNoise2(fnTerrainTables(), _afV);
}

float TerrainNoise::Noise3(const float _afV[3]) const
{
    return fnNoise3(fnTerrainTables(), _afV);
}

// --- The copy over the C-style rand ------------------------------------------------------------

void PerlinNoise::Init()
{
    // Takes 1791 numbers from the shared rand on each call, so building a PerlinNoise moves that
    // sequence on for its other users.
    fnFill(fnPerlinTables(), [] { return static_cast<std::uint32_t>(Basic_fnRand()); });
}

float PerlinNoise::Noise1(float _fX) const
{
    return fnNoise1(fnPerlinTables(), _fX);
}

float PerlinNoise::Noise2(const float _afV[2]) const
{
    return fnNoise2(fnPerlinTables(), _afV);
}

float PerlinNoise::Noise3(const float _afV[3]) const
{
    return fnNoise3(fnPerlinTables(), _afV);
}
