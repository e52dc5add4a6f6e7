// Picking: the geometry a world ray hits under a target object, with the distance along the
// ray, the point and the unit face normal of each hit. Either the first hit found or every hit,
// nearest first; faces hit from behind count or not; application-culled subtrees are skipped
// or not.
#pragma once

#include "scene/Object.h"

#include "scene/Transform.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

class Scene_CGeometry;
class Scene_CGeometryData;

// Where the line from the origin along the direction (of any length) crosses the triangle: its
// parameter along the direction into *_pfAlong (negative behind the origin, 1 at the
// direction's end). False when the line passes beside the triangle or runs in its plane.
bool Scene_fnLineCrossesTriangle(const Scene_CPoint3& _roOrigin, const Scene_CPoint3& _roDirection, const Scene_CPoint3& _roA,
                                 const Scene_CPoint3& _roB, const Scene_CPoint3& _roC, float* _pfAlong);

// Whether the segment from p to q goes through the triangle, its ends (a thousandth of its
// length at each) excluded.
bool Scene_fnSegmentCrossesTriangle(const Scene_CPoint3& _roP, const Scene_CPoint3& _roQ, const Scene_CPoint3& _roA,
                                    const Scene_CPoint3& _roB, const Scene_CPoint3& _roC);

// Walks the geometry under the object, a node's children in their order, going into an object
// only when _fnEnter accepts it; _fnGeometry is given each geometry reached and stops the walk by
// returning false. False when the walk was stopped.
bool Scene_fnVisitGeometry(Scene_CObject& _roObject, const std::function<bool(Scene_CObject&)>& _fnEnter,
                           const std::function<bool(Scene_CGeometry&)>& _fnGeometry);

// Gives the world corners of each triangle the geometry draws (a triangle naming a vertex the
// geometry does not hold is skipped).
void Scene_fnForEachWorldTriangle(const Scene_CGeometry& _roGeometry,
                                  const std::function<void(const Scene_CPoint3&, const Scene_CPoint3&, const Scene_CPoint3&)>& _fnTriangle);

class Scene_CPickRecord
{
public:
    Scene_CGeometry* m_poObject = nullptr;
    float m_fDistance = 0.0f;
    Scene_CPoint3 m_oIntersection;
    Scene_CPoint3 m_oNormal;
};

// The triangles of geometries picked again and again by rays straight down (direction 0, 0,
// -1), kept in world space on a grid of columns: such a pick tests, in their order, only the
// triangles whose column holds the ray, and finds what testing every triangle finds. A
// geometry's entry is made again when its data, its vertex or triangle count or its world
// placement changed; the positions of its vertices are taken as fixed while their array stays.
class Scene_CDownPickCache
{
public:
    // The geometry's triangles in world space (three corners each) and, through
    // _rpuiFirst/_ruiCount, the indices of those into it that the vertical line through (x, y)
    // may cross, in increasing order.
    const std::vector<Scene_CPoint3>& m_fn_roGetCandidates(const Scene_CGeometry& _roGeometry, float _fX, float _fY,
                                                           const std::uint32_t*& _rpuiFirst, std::size_t& _ruiCount);
    void m_fn_vClear() { m_mapEntries.clear(); }

private:
    struct SEntry
    {
        const Scene_CGeometryData* m_poData = nullptr;
        const Scene_CPoint3* m_poPositions = nullptr;
        std::size_t m_uiVertices = 0;
        int m_iTriangles = 0;
        Scene_CTransform m_oWorld;
        std::vector<Scene_CPoint3> m_vecCorners;
        float m_fMinX = 0.0f;
        float m_fMinY = 0.0f;
        float m_fCell = 1.0f;
        int m_iColumnsX = 0;
        int m_iColumnsY = 0;
        // Every triangle is a candidate wherever the line stands.
        bool m_bWhole = false;
        // Column c's triangles are m_vecTriangles[m_vecStarts[c] .. m_vecStarts[c + 1]).
        std::vector<std::uint32_t> m_vecStarts;
        std::vector<std::uint32_t> m_vecTriangles;
    };
    static void m_fn_vBuild(const Scene_CGeometry& _roGeometry, SEntry& _roEntry);

    std::unordered_map<const Scene_CGeometry*, SEntry> m_mapEntries;
};

class Scene_CPick
{
public:
    enum EMode
    {
        eFindFirst,
        eFindAllSorted,
    };

    void SetTarget(Scene_CObject* _poTarget) { m_spTarget = _poTarget; }
    void SetMode(EMode _eMode) { m_eMode = _eMode; }
    void SetFrontOnly(bool _bFrontOnly) { m_bFrontOnly = _bFrontOnly; }
    void SetObserveAppCull(bool _bObserve) { m_bObserveAppCull = _bObserve; }
    // Rays straight down test their geometry's triangles through the cache (null: all of them).
    void SetDownCache(Scene_CDownPickCache* _poCache) { m_poDownCache = _poCache; }

    // Casts the ray (a unit direction) from the origin; true when something was hit.
    bool PickObjects(const Scene_CPoint3& _roOrigin, const Scene_CPoint3& _roDirection);
    const std::vector<Scene_CPickRecord>& GetResults() const { return m_vecResults; }

private:
    void m_fn_vPickGeometry(Scene_CGeometry& _roGeometry, const Scene_CPoint3& _roOrigin, const Scene_CPoint3& _roDirection);

    Scene_TPointer<Scene_CObject> m_spTarget;
    EMode m_eMode = eFindAllSorted;
    bool m_bFrontOnly = true;
    bool m_bObserveAppCull = true;
    Scene_CDownPickCache* m_poDownCache = nullptr;
    std::vector<Scene_CPickRecord> m_vecResults;
};
