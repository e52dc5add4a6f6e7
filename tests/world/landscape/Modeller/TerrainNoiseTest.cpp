// Gradient noise: zero on the lattice, continuous across cells, reproducible tables, and inputs
// far below the lattice offset kept inside the tables.
#include "world/landscape/Modeller/TerrainNoise.h"

#include "core/tools/Random.h"

#include <gtest/gtest.h>

#include <cmath>

// Samples TerrainNoise and PerlinNoise at chosen points and checks what must hold whatever
// gradients their tables contain: exact zeros at whole coordinates, small steps across cell
// borders and bounded values far from the origin. Other tests compare samples between objects to
// show which seed the tables depend on. PerlinNoise depends on the state left by Basic_fnSRand, so
// that call must come before its construction or Init wherever its values have to repeat.
TEST(TerrainNoise, IsZeroOnEveryLatticePointInEachDimension)
{
    TerrainNoise oTerrain;
    Basic_fnSRand(5);
    PerlinNoise oPerlin;
    const float afPoint2[2] = {3.0f, 7.0f};
    EXPECT_EQ(oTerrain.Noise2(afPoint2), 0.0f);
    EXPECT_EQ(oPerlin.Noise2(afPoint2), 0.0f);
    // Whole numbers of this size are exact in a float, so the comparisons with zero need no
    // tolerance. The negative half covers the cells below the origin.
    for (int i = -300; i <= 300; i += 37)
    {
        const float fI = static_cast<float>(i);
        const float afV2[2] = {fI, -fI * 2.0f};
        const float afV3[3] = {fI, fI + 1.0f, -fI};
        EXPECT_EQ(oTerrain.Noise1(fI), 0.0f);
        EXPECT_EQ(oTerrain.Noise2(afV2), 0.0f);
        EXPECT_EQ(oTerrain.Noise3(afV3), 0.0f);
        EXPECT_EQ(oPerlin.Noise1(fI), 0.0f);
        EXPECT_EQ(oPerlin.Noise2(afV2), 0.0f);
        EXPECT_EQ(oPerlin.Noise3(afV3), 0.0f);
    }
}

TEST(TerrainNoise, IsContinuousAcrossCellBordersAndNotFlatInside)
{
    TerrainNoise oNoise;
    float fLargest = 0.0f;
    for (int iCell = -3; iCell <= 3; ++iCell)
    {
        const float fBorder = static_cast<float>(iCell) + 0.0f;
        for (float fY : {0.25f, 0.5f, 3.75f})
        {
            const float afBefore[2] = {fBorder - 1e-3f, fY};
            const float afAfter[2] = {fBorder + 1e-3f, fY};
            // The two points lie 0.002 apart, so the tolerance allows a slope of about 2.5 but no
            // visible jump at the border.
            EXPECT_NEAR(oNoise.Noise2(afBefore), oNoise.Noise2(afAfter), 5e-3f);
            const float afBelow[2] = {fY, fBorder - 1e-3f};
            const float afAbove[2] = {fY, fBorder + 1e-3f};
            EXPECT_NEAR(oNoise.Noise2(afBelow), oNoise.Noise2(afAbove), 5e-3f);
            const float afMiddle[2] = {fBorder + 0.5f, fY};
            fLargest = std::max(fLargest, std::abs(oNoise.Noise2(afMiddle)));
            EXPECT_LE(std::abs(oNoise.Noise2(afMiddle)), 1.5f);
        }
    }
    // A noise that returned zero everywhere would be continuous too; this rules it out.
    EXPECT_GT(fLargest, 0.01f);
}

TEST(TerrainNoise, TwoDefaultNoisesGiveIdenticalSamplesAndASeedGivesOthers)
{
    float afFirst[16];
    {
        TerrainNoise oFirst;
        for (int i = 0; i < 16; ++i)
        {
            const float afV[2] = {static_cast<float>(i) * 0.37f, static_cast<float>(i) * -1.13f};
            afFirst[i] = oFirst.Noise2(afV);
        }
    }
    {
        TerrainNoise oSeeded(77);
        int iDiffer = 0;
        for (int i = 0; i < 16; ++i)
        {
            const float afV[2] = {static_cast<float>(i) * 0.37f, static_cast<float>(i) * -1.13f};
            iDiffer += oSeeded.Noise2(afV) != afFirst[i];
        }
        // At most 15 samples can differ, as i = 0 falls on the lattice point (0, 0), where both
        // noises are zero.
        EXPECT_GT(iDiffer, 8);
    }
    // Built after another noise with a different seed, so tables shared between objects would show
    // here.
    TerrainNoise oSecond;
    for (int i = 0; i < 16; ++i)
    {
        const float afV[2] = {static_cast<float>(i) * 0.37f, static_cast<float>(i) * -1.13f};
        EXPECT_EQ(oSecond.Noise2(afV), afFirst[i]) << i;
    }
}

TEST(TerrainNoise, PerlinTablesFollowTheCStyleRandAndLeaveTheTerrainOnesAlone)
{
    TerrainNoise oTerrain;
    const float afV[2] = {1.3f, 2.6f};
    const float fTerrain = oTerrain.Noise2(afV);
    Basic_fnSRand(11);
    PerlinNoise oPerlin;
    const float fFirst = oPerlin.Noise2(afV);
    // Seeding again puts the generator back where it stood before the constructor; Init must then
    // fill the same tables.
    Basic_fnSRand(11);
    oPerlin.Init();
    EXPECT_EQ(oPerlin.Noise2(afV), fFirst);
    EXPECT_EQ(oTerrain.Noise2(afV), fTerrain);
}

TEST(TerrainNoise, InputsFarBelowTheLatticeOffsetGiveFiniteValuesFromTheTables)
{
    TerrainNoise oNoise;
    PerlinNoise oPerlin;
    // Floats near -3.0e7 are 2 apart, so that input has no fraction left, while -1.0e6 - 0.25
    // still keeps its quarter.
    for (float fValue : {-5000.5f, -4096.5f, -1.0e6f - 0.25f, -3.0e7f})
    {
        const float afV2[2] = {fValue, fValue * 0.5f};
        const float afV3[3] = {fValue, 1.5f, fValue};
        for (float fSample : {oNoise.Noise1(fValue), oNoise.Noise2(afV2), oNoise.Noise3(afV3), oPerlin.Noise2(afV2)})
        {
            EXPECT_TRUE(std::isfinite(fSample)) << fValue;
            // A finite result alone would not prove much, since a read outside the tables can also
            // give a finite number; the bound narrows that down.
            EXPECT_LE(std::abs(fSample), 4.0f) << fValue;
        }
    }
}
