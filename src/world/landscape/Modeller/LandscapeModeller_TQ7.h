// LandscapeModeller_TQ7: the terrain of stages described from version 3.0 on. Roads and rivers
// vote for the heights around them (inverse-distance weighting); a first subdivide-and-displace
// pass gives the ground at the foot of the mountain ridges; the votes are restored, the ridges
// drawn as randomly displaced lines from summit to summit and down to their flanks, and a second
// pass fills the rest. Landscape constraints and river beds are blended in last.
//
// Every random draw comes from the modeller's own generator, always started in the same state,
// so a stage always builds to the same terrain.
#pragma once

#include "core/tools/Random.h"
#include "world/landscape/Modeller/LandscapeModeller.h"

#include <vector>

class LandscapeModeller_TQ7 : public LandscapeModeller
{
public:
    // Influence radius and weight factor of a road imprint point.
    static constexpr float s_fRoadRadius = 60.0f;
    static constexpr float s_fRoadFactor = 1.0f;
    // A river's course votes this much above its altitude, from samples spaced 0.1 x its width,
    // each reaching 1.5 x that spacing, with this weight factor.
    static constexpr float s_fRiverCourseRaise = 40.0f;
    static constexpr float s_fRiverSpacing = 0.1f;
    static constexpr float s_fRiverReach = 1.5f;
    static constexpr float s_fRiverFactor = 2.0f;
    // Samples of one river segment at most.
    static constexpr int s_iMaxRiverSamples = 1000;
    // Stands for a zero distance in the weights.
    static constexpr float s_fZeroDistance = 1e-7f;

    LandscapeModeller_TQ7() = default;
    ~LandscapeModeller_TQ7() override;

    void Model() override;
    virtual void SetSubdivideDisplaceCoeff(float _fCoeff) { m_fSubdivideDisplaceCoeff = _fCoeff; }
    virtual float GetSubdivideDisplaceCoeff() const { return m_fSubdivideDisplaceCoeff; }

    // Votes for the height P.z x scale on every vertex within _fRadius of P, weighted
    // _fFactor / d^3 (the window's last column and row excluded).
    void AddInfluence(const Scene_CPoint3& _roPoint, float _fRadius, float _fFactor);
    void AddWeightedHeight(int _iX, int _iY, float _fHeight, float _fWeight);
    // Every vertex with votes takes their weighted mean and is done.
    void ResolveInfluences();
    void ImprintRoads();
    void ImprintRivers();
    void ImprintRidges();
    // Raises the middle of A-B by a random share of its length and recurses on both halves,
    // until the ends are less than a cell apart; a segment with an end on the border is not drawn.
    void DisplaceRidgeLine(const Scene_CPoint3& _roA, const Scene_CPoint3& _roB, float _fCoeff);
    void ApplyConstraints();
    void DigRiverBeds();
    // Pulls the heights within _fRadius of P towards P.z x scale, fully at the centre, not at
    // the rim (weight 1 / (d / R)^2 - 1).
    void BlendDisc(const Scene_CPoint3& _roPoint, float _fRadius);
    // Subdivide-and-displace over the grid, displacing scale x cell size x coefficient per cell.
    void RunSubdivideAndDisplace();

    // The accumulator of a vertex (for inspection): weighted height sum and weight sum.
    struct Votes
    {
        float m_fWeightedHeights = 0.0f;
        float m_fWeights = 0.0f;
    };
    const std::vector<Votes>& GetVotes() const { return m_vecVotes; }
    // The accumulator, zeroed over the grid (Model makes it first and releases it last).
    void AllocateVotes();
    void ReleaseVotes() { std::vector<Votes>().swap(m_vecVotes); }
    CRandomUnique& GetRandom() { return m_oRandom; }

private:
    // The votes of AddInfluence for a grid height given as is.
    void m_fn_vAddVotes(const Scene_CPoint3& _roPoint, float _fGridHeight, float _fRadius, float _fFactor);
    // Calls _fnVisit(x, y, d) for every vertex of the window around P (P +/- R, the upper ends
    // left out) within R of P, d its distance (1e-7 for 0): the disc of AddInfluence and BlendDisc.
    template <class Visit>
    void m_fn_vVisitDisc(const Scene_CPoint3& _roPoint, float _fRadius, Visit _fnVisit) const;
    // The vertex nearest to a grid position (truncated, plus one above half a cell).
    static void s_fn_vNearestVertex(const Scene_CPoint3& _roGrid, int& _riX, int& _riY);
    float m_fn_fHeight(int _iX, int _iY) const;
    void m_fn_vSetHeight(int _iX, int _iY, float _fHeight);

    CRandomUnique m_oRandom;
    float m_fSubdivideDisplaceCoeff = 1.0f;
    std::vector<Votes> m_vecVotes;
};
