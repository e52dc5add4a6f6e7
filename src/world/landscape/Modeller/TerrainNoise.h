// Gradient noise over a 256-entry lattice in one, two and three dimensions, in two independent
// copies, each filling its own process-wide tables: TerrainNoise from a private generator (the
// same tables every time it is built with the default one), PerlinNoise from the program's
// C-style rand. The results lie roughly in [-1, 1] and are 0 at every lattice point.
//
// Building either kind refills its tables; sampling and building the same kind must not overlap.
#pragma once

#include <memory>

class CRandomUnique;

class TerrainNoise
{
public:
    // The generator in its default starting state, or started from the given value.
    TerrainNoise();
    explicit TerrainNoise(int _iSeed);
    ~TerrainNoise();
    TerrainNoise(const TerrainNoise&) = delete;
    TerrainNoise& operator=(const TerrainNoise&) = delete;

    void Init();
    float Noise1(float _fX) const;
    float Noise2(const float _afV[2]) const;
    float Noise3(const float _afV[3]) const;

private:
    std::unique_ptr<CRandomUnique> m_poRandom;
};

class PerlinNoise
{
public:
    PerlinNoise() { Init(); }

    void Init();
    float Noise1(float _fX) const;
    float Noise2(const float _afV[2]) const;
    float Noise3(const float _afV[3]) const;
};
