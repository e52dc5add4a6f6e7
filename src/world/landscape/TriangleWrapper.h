// TriangleWrapper: the ground where roads cut into the landscape. The landscape removes the grid
// quads under roads and towns; this collects the border of the holes (with each point's height
// and normal), the road-side edges and the hole points that must stay open, merges the points
// that lie together, triangulates them with the segments kept as edges and returns the triangles
// as shapes grouped by a quad tree, under one node "Boolean geom group" hung below the
// landscape's "whole_ground".
#pragma once

#include "scene/Node.h"
#include "scene/Point3.h"
#include "world/landscape/GroundTriangulator.h"

#include <utility>
#include <vector>

class CLandscape;
class QuadTreeNode;

class TriangleWrapper
{
public:
    // One point as given: position, normal and its number when it was added.
    struct PointRecord
    {
        Scene_CPoint3 oPoint;
        Scene_CPoint3 oNormal;
        int iIndex = 0;
    };

    // Two points closer than this along both axes are one point.
    static constexpr float s_fMergeDistance = 0.05f;
    // The sweep that merges points looks this far along x.
    static constexpr float s_fSweepDistance = 0.1f;
    // Shapes index their vertices with 16 bits: at most this many points or triangles.
    static constexpr int s_iMaxOutput = 65536;
    // Triangles per leaf of the quad tree that groups them.
    static constexpr unsigned s_uiLeafTriangles = 256;

    explicit TriangleWrapper(CLandscape* _poLandscape);
    ~TriangleWrapper();
    TriangleWrapper(const TriangleWrapper&) = delete;
    TriangleWrapper& operator=(const TriangleWrapper&) = delete;

    // Appends a point and gives its number. A point outside the landscape's bounds is reported
    // and taken all the same; one that is not a number is reported and left out (-1).
    int AddVertex(const Scene_CPoint3& _roPoint, const Scene_CPoint3& _roNormal);
    // Adds both ends and the segment between them (none when an end is left out).
    void AddSegment(const Scene_CPoint3& _roA, const Scene_CPoint3& _roB, const Scene_CPoint3& _roNormalA,
                    const Scene_CPoint3& _roNormalB);
    // A point whose region stays open; one already listed is not listed again.
    void AddHole(const Scene_CPoint3& _roPoint);

    // The segments (raised cyan to red), the doubled segment ends (green) and, when asked, the
    // points' normals, hung under the landscape's scene and saved to "debugLines.nif" in the
    // stage builder's data folder.
    void SaveDebugLines(bool _bWithNormals);

    // Merges the points, triangulates and builds the junction; null when there is nothing to
    // triangulate or the triangulation fails.
    Scene_TPointer<Scene_CNode> GetResult();

    // The steps of GetResult.
    void PreparePoints();
    Scene_TPointer<Scene_CNode> Triangulate();
    void BuildLeafGeometry(QuadTreeNode* _poNode);
    // The ground height of output point _iVertex at (x, y): the grid's exact vertex height, else
    // the input point's, else (a point the triangulation added) the nearest input point's.
    float GetVertexHeight(float _fX, float _fY, int _iVertex) const;

    const std::vector<PointRecord>& GetPoints() const { return m_PointsToSort; }
    const std::vector<std::pair<int, int>>& GetSegments() const { return m_vecSegments; }
    const std::vector<Scene_CPoint3>& GetHoles() const { return m_vecHoles; }
    const std::vector<Scene_CPoint3>& GetDoubledEdgeEnds() const { return m_vecDoubledEdgeEnds; }
    const GroundTriangulationInput& GetInput() const { return m_oInput; }
    Scene_CNode* GetResultNode() const { return m_spResult.get(); }

private:
    // The input point nearest (x, y); the first on a tie; -1 without points.
    int m_fn_iNearestInput(double _dX, double _dY) const;

    CLandscape* m_pLandscape;
    GroundTriangulationInput m_oInput;
    GroundTriangulationOutput ioOut;
    std::vector<PointRecord> m_PointsToSort;
    std::vector<std::pair<int, int>> m_vecSegments;
    std::vector<Scene_CPoint3> m_vecHoles;
    std::vector<Scene_CPoint3> m_vecDoubledEdgeEnds;
    Scene_TPointer<Scene_CNode> m_spResult;
};
