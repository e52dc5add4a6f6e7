// LandscapeModeller: the base of the terrain modellers, which turn a stage's roads, rivers,
// mountain ridges and landscape constraints into the heights of the landscape's vertex grid.
// It holds the inputs (none of them owned), the grid (the landscape's height buffer, written
// in place) with one compute state per vertex, and the conversions between world and grid
// coordinates. A modeller is made, fed, run once and deleted by the stage build.
#pragma once

#include "scene/Point3.h"
#include "world/landscape/Modeller/HeightMapAccessor.h"

#include <functional>
#include <vector>

class CLandscapeConstraint;
class CMountainRidgeNetwork;
class CRiver;
class CRiverNetwork;
class CRoadNetwork;

class LandscapeModeller
{
public:
    LandscapeModeller() = default;
    virtual ~LandscapeModeller();
    LandscapeModeller(const LandscapeModeller&) = delete;
    LandscapeModeller& operator=(const LandscapeModeller&) = delete;

    // Computes every height; reported and nothing done without a grid.
    virtual void Model() = 0;

    void SetBoundingBox(const Scene_CPoint3& _roMin, const Scene_CPoint3& _roMax);
    void SetScale(float _fScale) { m_fScale = _fScale; }
    void SetAverageHeight(float _fHeight) { m_fAverageHeight = _fHeight; }
    void SetRoadNetwork(CRoadNetwork* _poNetwork) { m_poRoadNetwork = _poNetwork; }
    void SetRiverNetwork(CRiverNetwork* _poNetwork) { m_poRiverNetwork = _poNetwork; }
    void SetMountainRidgeNetwork(CMountainRidgeNetwork* _poNetwork) { m_poMountainRidgeNetwork = _poNetwork; }
    void SetLandscapeConstraints(std::vector<CLandscapeConstraint*>* _poConstraints) { m_poVecLandscapeConstraints = _poConstraints; }
    // Stores the buffer (reported when null) and the counts, and makes one state per vertex.
    void SetData(float* _pData, int _iNumVertX, int _iNumVertY);

    // World to grid: a point outside the bounds maps onto the border.
    void WorldToGrid(float _fX, float _fY, float& _rfGX, float& _rfGY) const;
    // The same, with z times the scale as the grid height.
    Scene_CPoint3 WorldToGrid3(const Scene_CPoint3& _roWorld) const;
    // The world x, y of vertex (i, j) (z 0).
    Scene_CPoint3 GridToWorld(int _iI, int _iJ) const;

    // An accessor over the whole grid.
    DataAccessor GetDataAccessor() { return DataAccessor(m_pData, m_piComputeStates.data(), m_iNumVertX, m_iNumVertY); }
    // Every state back to LCS_NONE.
    void ClearComputeStates();
    // Whether there is a grid to model; reported otherwise.
    bool CheckData() const;
    // The rivers of the network in order, the missing ones left out; none without a network.
    std::vector<const CRiver*> GetRivers() const;
    // Hands over the imprint of every built segment of every road in order (pairs of points,
    // scene heights); without a road network reported ("no road network") and nothing handed.
    void VisitRoadImprints(const std::function<void(const std::vector<Scene_CPoint3>&)>& _rfnVisit) const;

    float GetScale() const { return m_fScale; }
    float GetAverageHeight() const { return m_fAverageHeight; }
    float* GetData() const { return m_pData; }
    int GetNumVertX() const { return m_iNumVertX; }
    int GetNumVertY() const { return m_iNumVertY; }
    const std::vector<int>& GetComputeStates() const { return m_piComputeStates; }

protected:
    float m_fScale = 1.0f;
    float m_fAverageHeight = 0.0f;
    float* m_pData = nullptr;
    std::vector<int> m_piComputeStates;
    int m_iNumVertX = 0;
    int m_iNumVertY = 0;
    Scene_CPoint3 m_oMin;
    Scene_CPoint3 m_oMax;
    CRiverNetwork* m_poRiverNetwork = nullptr;
    CRoadNetwork* m_poRoadNetwork = nullptr;
    CMountainRidgeNetwork* m_poMountainRidgeNetwork = nullptr;
    std::vector<CLandscapeConstraint*>* m_poVecLandscapeConstraints = nullptr;
};
