// SubdivideAndDisplace: fills every vertex of a square height grid that is not computed yet,
// keeping the fixed ones (LCS_DONE) and adding random relief in proportion to distance.
//
// The square is split into four again and again. The split tells each vertex which coarser
// vertices it is interpolated from and how coarse it is (SubdivideHierarchy). The fixed heights
// are first carried up that hierarchy, each coarse vertex reached being weighted from what
// reported to it by inverse distance plus a random displacement (PropagateFromFixed); the rest
// is then filled top-down by midpoint displacement (Subdivide).
#pragma once

#include "world/landscape/Modeller/HeightMapAccessor.h"

#include <initializer_list>
#include <vector>

class CRandom;

struct SubdivideVertex
{
    int x;
    int y;
};

class SubdivideHierarchy
{
public:
    explicit SubdivideHierarchy(int _iN);

    void Build();
    // Registers the middle and the edge midpoints of the square, then the four quadrants.
    void SplitSquare(SubdivideVertex _oA, SubdivideVertex _oB, SubdivideVertex _oC, SubdivideVertex _oD);
    // The first registration of a vertex wins; each parent met for the first time takes the
    // level of the distance to it.
    void RegisterParents(SubdivideVertex _oVertex, std::initializer_list<SubdivideVertex> _lstParents);

    const std::vector<SubdivideVertex>& GetParents(int _iX, int _iY) const { return m_vecParents[m_fn_uiIndex(_iX, _iY)]; }
    int GetLevel(int _iX, int _iY) const { return m_vecLevels[m_fn_uiIndex(_iX, _iY)]; }

private:
    std::size_t m_fn_uiIndex(int _iX, int _iY) const { return static_cast<std::size_t>(_iX) * static_cast<std::size_t>(m_iN) + static_cast<std::size_t>(_iY); }

    int m_iN;
    std::vector<std::vector<SubdivideVertex>> m_vecParents;
    std::vector<int> m_vecLevels;
};

// What reported to a vertex: distances in cells and heights, side by side.
struct VertexInfluences
{
    std::vector<float> m_vecDistances;
    std::vector<float> m_vecHeights;

    void Add(float _fDistance, float _fHeight)
    {
        m_vecDistances.push_back(_fDistance);
        m_vecHeights.push_back(_fHeight);
    }
};

class SubdivideAndDisplace
{
public:
    // _iN vertices along each side of the accessor's (square) domain.
    SubdivideAndDisplace(int _iN, DataAccessor* _poAccessor) : m_iN(_iN), m_pDataAccessor(_poAccessor) {}

    // Carries the fixed heights up the hierarchy; _fDisplace is the displacement per cell.
    void PropagateFromFixed(CRandom& _roRandom, float _fDisplace);
    // Midpoint displacement over the square (x0, y0)-(x1, y1).
    void Subdivide(int _iMinX, int _iMinY, int _iMaxX, int _iMaxY, CRandom& _roRandom, float _fDisplace);

    // The passes of the propagation for a side: k = 0, 1, ... while k * k < N + 1.
    static int s_fn_iNumPasses(int _iN);

private:
    int m_iN;
    DataAccessor* m_pDataAccessor;
};
