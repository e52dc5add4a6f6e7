/*
 * Fills the open vertices of a square height grid around heights that are already fixed, in two
 * steps that share the grid's compute states and one random generator. PropagateFromFixed must run
 * first: it builds a SubdivideHierarchy and works a queue from fine vertices to coarse ones, so
 * that coarse heights follow the fixed ones below them. Subdivide then goes from coarse to fine,
 * setting vertices still at LCS_NONE and keeping those at LCS_DONE.
 */
#include "world/landscape/Modeller/SubdivideAndDisplace.h"

#include "core/basic/Assert.h"
#include "core/tools/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>

namespace {

float fnDistance(SubdivideVertex _oA, SubdivideVertex _oB)
{
    const float fDX = static_cast<float>(_oA.x - _oB.x);
    const float fDY = static_cast<float>(_oA.y - _oB.y);
    return std::sqrt(fDX * fDX + fDY * fDY);
}

// 1 + floor(log2 m), m >= 1.
int fnLevelOf(int _iSpan)
{
    // Starts at 1 because level 0 is left to vertices that are nobody's parent: spans 1, 2 and 4
    // give 1, 2 and 3.
    int iLevel = 1;
    while (_iSpan > 1)
    {
        _iSpan >>= 1;
        ++iLevel;
    }
    return iLevel;
}

} // namespace

// --- The hierarchy -----------------------------------------------------------------------------

SubdivideHierarchy::SubdivideHierarchy(int _iN)
    : m_iN(_iN),
      m_vecParents(static_cast<std::size_t>(_iN) * static_cast<std::size_t>(_iN)),
      m_vecLevels(static_cast<std::size_t>(_iN) * static_cast<std::size_t>(_iN), 0)
{
}

void SubdivideHierarchy::Build()
{
    if (m_iN < 1)
        return;
    // Corners are inclusive indices. A side of 2^k + 1 vertices halves evenly down to single
    // cells: 5 vertices give spans 4, 2 and 1.
    const int iLast = m_iN - 1;
    SplitSquare({0, 0}, {0, iLast}, {iLast, 0}, {iLast, iLast});
}

void SubdivideHierarchy::SplitSquare(SubdivideVertex _oA, SubdivideVertex _oB, SubdivideVertex _oC, SubdivideVertex _oD)
{
    const int iX0 = _oA.x;
    const int iY0 = _oA.y;
    const int iX1 = _oD.x;
    const int iY1 = _oD.y;
    const int iMX = (iX0 + iX1) / 2;
    const int iMY = (iY0 + iY1) / 2;
    if (iMX == iX0)
        return;
    RegisterParents({iMX, iMY}, {_oA, _oB, _oC, _oD});
    RegisterParents({iMX, iY0}, {{iX0, iY0}, {iX1, iY0}});
    RegisterParents({iMX, iY1}, {{iX0, iY1}, {iX1, iY1}});
    RegisterParents({iX0, iMY}, {{iX0, iY0}, {iX0, iY1}});
    RegisterParents({iX1, iMY}, {{iX1, iY0}, {iX1, iY1}});
    SplitSquare({iX0, iY0}, {iX0, iMY}, {iMX, iY0}, {iMX, iMY});
    SplitSquare({iMX, iY0}, {iMX, iMY}, {iX1, iY0}, {iX1, iMY});
    SplitSquare({iX0, iMY}, {iX0, iY1}, {iMX, iMY}, {iMX, iY1});
    SplitSquare({iMX, iMY}, {iMX, iY1}, {iX1, iMY}, {iX1, iY1});
}

void SubdivideHierarchy::RegisterParents(SubdivideVertex _oVertex, std::initializer_list<SubdivideVertex> _lstParents)
{
    std::vector<SubdivideVertex>& rvecParents = m_vecParents[m_fn_uiIndex(_oVertex.x, _oVertex.y)];
    // Neighbouring squares share edge midpoints, so the second square to come by must not add the
    // same parents again.
    if (!rvecParents.empty())
        return;
    for (const SubdivideVertex& roParent : _lstParents)
    {
        rvecParents.push_back(roParent);
        int& riLevel = m_vecLevels[m_fn_uiIndex(roParent.x, roParent.y)];
        // A square registers before its quadrants, so the first distance met is the coarsest and
        // fixes the level. With 5 vertices a side, (0, 0) is met from (2, 2) at span 2 and gets
        // level 2, (2, 2) is met from (1, 1) and gets level 1, and (1, 1) stays at 0.
        if (riLevel == 0)
            riLevel = fnLevelOf(std::max(std::abs(_oVertex.x - roParent.x), std::abs(_oVertex.y - roParent.y)));
    }
}

// --- The run -----------------------------------------------------------------------------------

int SubdivideAndDisplace::s_fn_iNumPasses(int _iN)
{
    int iPasses = 0;
    // The last pass has to reach the coarsest level, or those vertices would never be worked: 5
    // vertices give passes 0 to 2, and the corners have level 2.
    while (iPasses * iPasses < _iN + 1)
        ++iPasses;
    return iPasses;
}

// Each vertex worked off the queue reports its height to its parents, which are queued in turn and
// average their reports when their pass comes. The queue order fixes the sequence of random draws,
// so changing it changes the terrain.
void SubdivideAndDisplace::PropagateFromFixed(CRandom& _roRandom, float _fDisplace)
{
    if (m_iN < 1)
        return;
    SubdivideHierarchy oHierarchy(m_iN);
    oHierarchy.Build();

    std::deque<SubdivideVertex> dqQueue;
    for (int iX = 0; iX < m_iN; ++iX)
        for (int iY = 0; iY < m_iN; ++iY)
            if (m_pDataAccessor->GetComputeState(iX, iY) == LCS_DONE)
                dqQueue.push_back({iX, iY});
    if (dqQueue.empty())
        return;

    std::vector<VertexInfluences> vecInfluences(static_cast<std::size_t>(m_iN) * static_cast<std::size_t>(m_iN));
    const auto fnInfluences = [&](SubdivideVertex _oVertex) -> VertexInfluences& {
        return vecInfluences[static_cast<std::size_t>(_oVertex.x) * static_cast<std::size_t>(m_iN) + static_cast<std::size_t>(_oVertex.y)];
    };

    const int iPasses = s_fn_iNumPasses(m_iN);
    for (int iPass = 0; iPass < iPasses; ++iPass)
    {
        const std::size_t uiEntries = dqQueue.size();
        for (std::size_t uiEntry = 0; uiEntry < uiEntries; ++uiEntry)
        {
            const SubdivideVertex oVertex = dqQueue.front();
            dqQueue.pop_front();
            // A vertex waits until the pass reaches its level. On an evenly halved grid parents
            // have a higher level than their children, so by then the finer vertices have
            // reported.
            if (iPass < oHierarchy.GetLevel(oVertex.x, oVertex.y))
            {
                dqQueue.push_back(oVertex);
                continue;
            }
            const std::vector<SubdivideVertex>& rvecParents = oHierarchy.GetParents(oVertex.x, oVertex.y);
            if (iPass > 0 && m_pDataAccessor->GetComputeState(oVertex.x, oVertex.y) != LCS_DONE)
            {
                // Parents that are already done weigh in beside the finer vertices that reported,
                // which ties the height to both sides.
                VertexInfluences& roOwn = fnInfluences(oVertex);
                for (const SubdivideVertex& roParent : rvecParents)
                    if (m_pDataAccessor->GetComputeState(roParent.x, roParent.y) == LCS_DONE)
                        roOwn.Add(fnDistance(oVertex, roParent), m_pDataAccessor->GetHeight(roParent.x, roParent.y));
                const std::size_t iNumInfluences = roOwn.m_vecDistances.size();
                if (VZ_CHECK(iNumInfluences != 0, "Sommet dans la liste alors qu'il n'a pas d'influence"))
                {
                    float fWeighted = 0.0f;
                    float fWeights = 0.0f;
                    for (std::size_t i = 0; i < iNumInfluences; ++i)
                    {
                        const float fD = roOwn.m_vecDistances[i];
                        // The random offset grows with distance, up to half of fD x _fDisplace
                        // either way. With _fDisplace 0, heights 10 at distance 1 and 40 at
                        // distance 2 give (10 + 20) / 1.5 = 20.
                        const float fHalf = fD * _fDisplace / 2.0f;
                        fWeighted += (roOwn.m_vecHeights[i] + _roRandom.m_fn_fGetFloatRange(-fHalf, fHalf)) / fD;
                        fWeights += 1.0f / fD;
                    }
                    m_pDataAccessor->SetHeight(oVertex.x, oVertex.y, fWeighted / fWeights);
                    m_pDataAccessor->SetComputeState(oVertex.x, oVertex.y, LCS_DONE);
                }
            }
            const float fHeight = m_pDataAccessor->GetHeight(oVertex.x, oVertex.y);
            for (const SubdivideVertex& roParent : rvecParents)
            {
                // Marked pending as it is queued, so a parent reached from several children enters
                // the queue once.
                if (m_pDataAccessor->GetComputeState(roParent.x, roParent.y) == LCS_NONE)
                {
                    m_pDataAccessor->SetComputeState(roParent.x, roParent.y, LCS_PENDING);
                    dqQueue.push_back(roParent);
                }
                fnInfluences(roParent).Add(fnDistance(oVertex, roParent), fHeight);
            }
        }
    }
}

// The four corners must be done on entry. Centre and edge midpoints are set first because they are
// the quadrants' corners; three quadrants recurse and the loop goes on with the fourth, until the
// square is one cell wide.
void SubdivideAndDisplace::Subdivide(int _iMinX, int _iMinY, int _iMaxX, int _iMaxY, CRandom& _roRandom, float _fDisplace)
{
    int iMX = (_iMinX + _iMaxX) / 2;
    int iMY = (_iMinY + _iMaxY) / 2;
    while (iMX != _iMinX)
    {
        const float fC = static_cast<float>(_iMaxX - _iMinX) * _fDisplace;
        DataAccessor& roData = *m_pDataAccessor;
        const float fE = roData.GetHeight(_iMinX, _iMinY);
        const float fG = roData.GetHeight(_iMaxX, _iMinY);
        const float fL = roData.GetHeight(_iMinX, _iMaxY);
        const float fM = roData.GetHeight(_iMaxX, _iMaxY);
        const char* const szMessage = "Le sommet est utilis\xe9 pour un subdivide, mais n'a pas encore \xe9t\xe9 calcul\xe9";
        VZ_ASSERT(m_pDataAccessor->GetComputeState(_iMinX, _iMinY) == LCS_DONE, szMessage);
        VZ_ASSERT(m_pDataAccessor->GetComputeState(_iMaxX, _iMinY) == LCS_DONE, szMessage);
        VZ_ASSERT(m_pDataAccessor->GetComputeState(_iMinX, _iMaxY) == LCS_DONE, szMessage);
        VZ_ASSERT(m_pDataAccessor->GetComputeState(_iMaxX, _iMaxY) == LCS_DONE, szMessage);

        if (roData.GetComputeState(iMX, iMY) == LCS_NONE)
        {
            // Only the centre is displaced: corners 10, 20, 30 and 40 with width 4 and _fDisplace
            // 0.5 give 25 plus or minus 1. A centre already computed takes no draw.
            roData.SetHeight(iMX, iMY, (fE + fG + fL + fM) * 0.25f + _roRandom.m_fn_fGetFloatRange(-fC / 2.0f, fC / 2.0f));
            roData.SetComputeState(iMX, iMY, LCS_DONE);
        }
        const auto fnEdge = [&](int _iX, int _iY, float _fHeight) {
            // The square across the edge comes to the same midpoint; the height set first stays,
            // so both use the same one.
            if (roData.GetComputeState(_iX, _iY) == LCS_NONE)
                roData.SetHeight(_iX, _iY, _fHeight);
            roData.SetComputeState(_iX, _iY, LCS_DONE);
        };
        fnEdge(iMX, _iMinY, (fE + fG) / 2.0f);
        fnEdge(_iMaxX, iMY, (fG + fM) / 2.0f);
        fnEdge(iMX, _iMaxY, (fL + fM) / 2.0f);
        fnEdge(_iMinX, iMY, (fE + fL) / 2.0f);

        Subdivide(_iMinX, _iMinY, iMX, iMY, _roRandom, _fDisplace);
        Subdivide(iMX, _iMinY, _iMaxX, iMY, _roRandom, _fDisplace);
        Subdivide(_iMinX, iMY, iMX, _iMaxY, _roRandom, _fDisplace);
        _iMinX = iMX;
        _iMinY = iMY;
        iMX = (_iMinX + _iMaxX) / 2;
        iMY = (_iMinY + _iMaxY) / 2;
    }
}
