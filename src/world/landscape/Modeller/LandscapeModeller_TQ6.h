// LandscapeModeller_TQ6: the terrain of stages described before version 3.0. The ground is laid
// under the roads first and relaxes to the stage's average altitude away from them; far from
// every road fractal noise takes over; then each landscape constraint and each river presses a
// soft round imprint into the result.
//
// The modeller keeps its road distances and weights in the first three values of the
// landscape's per-vertex records, which later landscape steps read.
#pragma once

#include "world/landscape/Modeller/LandscapeModeller.h"

#include <vector>

struct LandscapeVertexInfo;

class LandscapeModeller_TQ6 : public LandscapeModeller
{
public:
    // Within the core radius a vertex takes the road's height; a road point reaches as far as
    // the influence radius, its weight falling over the ring between the two.
    static constexpr float s_fCoreRadius = 25.0f;
    static constexpr float s_fInfluenceRadius = 325.0f;
    static constexpr float s_fRingWidth = 300.0f;
    static constexpr float s_fCoreWeight = 1000000.0f;
    // Factor from altitudes to grid heights, first octave's frequency (per world unit) and the
    // factor applied to the noise sum.
    static constexpr float s_fHeightFactor = 0.2f;
    static constexpr float s_fNoiseFrequency = 0.001f;
    static constexpr float s_fNoiseFactor = 0.55f;
    // Road points are collected into room for this many.
    static constexpr std::size_t s_uiRoadPointsReserve = 1024;
    // A river narrower than this is refused; a segment is stamped every width / 100, at most
    // 1000 times.
    static constexpr float s_fMinRiverWidth = 100.0f;
    static constexpr int s_iMaxRiverStamps = 1000;

    LandscapeModeller_TQ6() = default;
    ~LandscapeModeller_TQ6() override;

    void Model() override;
    // The landscape's per-vertex records, in the grid's layout (not owned).
    virtual void SetFieldData(LandscapeVertexInfo* _poData) { m_pLandscapeData = _poData; }
    virtual void SetTerrainNoise(float _fScale, float _fPersistence, int _iOctaves);

    // The points of every built road segment's imprint, both points of each sample in order.
    void CollectRoadPoints(std::vector<Scene_CPoint3>& _rvecPoints) const;
    // Lifts or lowers the ground within 0.1 x _fRadius of P towards P.z x scale, by a cosine
    // weight from 1 at the centre to 0 at the rim.
    void StampDisc(const Scene_CPoint3& _roCentre, float _fRadius);
    // Lays the ground under the road points and blends it towards the base altitude away from
    // them (progress 2 of 13).
    void AlignTerrain(const std::vector<Scene_CPoint3>& _rvecPoints);
    // Adds the fractal noise where the roads leave room for it (progress 3 of 13).
    void ApplyDeformation();

    float GetNoiseScale() const { return m_fNoiseScale; }
    float GetNoisePersistence() const { return m_fNoisePersistence; }
    int GetNoiseOctaves() const { return m_iNoiseOctaves; }

private:
    float& m_fn_rfHeight(int _iX, int _iY)
    {
        return m_pData[static_cast<std::size_t>(_iX) * static_cast<std::size_t>(m_iNumVertY) + static_cast<std::size_t>(_iY)];
    }
    LandscapeVertexInfo& m_fn_roRecord(int _iX, int _iY);
    bool m_fn_bHasGrid() const { return m_pData != nullptr && m_pLandscapeData != nullptr && m_iNumVertX > 0 && m_iNumVertY > 0; }
    // The inclusive window of vertices within the cell radii of a grid position; false when
    // the position is not a number.
    bool m_fn_bWindow(float _fGX, float _fGY, float _fRadiusX, float _fRadiusY, int _aiFrom[2], int _aiTo[2]) const;
    void m_fn_vStampRivers();

    LandscapeVertexInfo* m_pLandscapeData = nullptr;
    float m_fNoiseScale = 2000.0f;
    float m_fNoisePersistence = 0.5f;
    int m_iNoiseOctaves = 8;
};
