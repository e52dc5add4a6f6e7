// The ground junction: points merged, triangulated, grouped into shapes.
#include "world/landscape/TriangleWrapper.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/BuildSlice.h"
#include "scene/Lines.h"
#include "scene/LinesData.h"
#include "scene/Optimize.h"
#include "scene/Stream.h"
#include "scene/TriShape.h"
#include "scene/TriShapeData.h"
#include "scene/VertexColorProperty.h"
#include "stage/StageBuilder.h"
#include "world/landscape/Landscape.h"
#include "world/scenery/QuadTree.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Compares x first, then y, exactly and without regard to height. Points at the same place
// therefore count as equal, and the stable sorts keep them in their earlier order. Both
// coordinates must be numbers, because a NaN breaks the strict ordering that std::stable_sort
// requires.
bool fnLessXY(const TriangleWrapper::PointRecord& _roA, const TriangleWrapper::PointRecord& _roB)
{
    if (_roA.oPoint.x != _roB.oPoint.x)
        return _roA.oPoint.x < _roB.oPoint.x;
    return _roA.oPoint.y < _roB.oPoint.y;
}

// The reach is a square and ignores height: offsets of 0.04 in both x and y are near although the
// distance is about 0.057, while 0.06 along one axis alone is not.
bool fnNear(const Scene_CPoint3& _roA, const Scene_CPoint3& _roB)
{
    return std::fabs(_roA.x - _roB.x) < TriangleWrapper::s_fMergeDistance &&
           std::fabs(_roA.y - _roB.y) < TriangleWrapper::s_fMergeDistance;
}

} // namespace

// The landscape is a plain pointer that is not owned, so it has to outlive this object. Null is
// allowed: the bounds check, the grid heights, the hanging into the scene and the debug lines are
// then skipped.
TriangleWrapper::TriangleWrapper(CLandscape* _poLandscape) : m_pLandscape(_poLandscape) {}

TriangleWrapper::~TriangleWrapper() = default;

int TriangleWrapper::AddVertex(const Scene_CPoint3& _roPoint, const Scene_CPoint3& _roNormal)
{
    // A point without a place would break the sort and the triangulation: it is left out.
    if (!std::isfinite(_roPoint.x) || !std::isfinite(_roPoint.y) || !std::isfinite(_roPoint.z))
    {
        VZ_REPORT("std::isfinite(point_)", "ground junction: a point that is not a number is left out");
        return -1;
    }
    if (m_pLandscape != nullptr &&
        !(_roPoint.x >= m_pLandscape->m_oBoundMin.x && _roPoint.x <= m_pLandscape->m_oBoundMax.x &&
          _roPoint.y >= m_pLandscape->m_oBoundMin.y && _roPoint.y <= m_pLandscape->m_oBoundMax.y))
        VZ_REPORT("point_.x >= m_pLandscape->GetBoundMin().x && point_.x <= m_pLandscape->GetBoundMax().x && "
                  "point_.y >= m_pLandscape->GetBoundMin().y && point_.y <= m_pLandscape->GetBoundMax().y",
                  "error");
    // The number is the list size before the append, so it counts accepted points only. It is
    // stored in the record because sorting destroys the link between number and position.
    const int iIndex = static_cast<int>(m_PointsToSort.size());
    m_PointsToSort.push_back({_roPoint, _roNormal, iIndex});
    return iIndex;
}

void TriangleWrapper::AddSegment(const Scene_CPoint3& _roA, const Scene_CPoint3& _roB, const Scene_CPoint3& _roNormalA,
                                 const Scene_CPoint3& _roNormalB)
{
    // Both ends are offered before either result is tested, so when one is refused the other stays
    // in the list as a lone point. A corner shared by two segments is added twice and merged later
    // by PreparePoints.
    const int iA = AddVertex(_roA, _roNormalA);
    const int iB = AddVertex(_roB, _roNormalB);
    if (iA >= 0 && iB >= 0)
        m_vecSegments.emplace_back(std::min(iA, iB), std::max(iA, iB));
}

void TriangleWrapper::AddHole(const Scene_CPoint3& _roPoint)
{
    // Hole points keep a list of their own and take no part in the merging; only their x and y
    // reach the triangulator.
    if (std::find(m_vecHoles.begin(), m_vecHoles.end(), _roPoint) == m_vecHoles.end())
        m_vecHoles.push_back(_roPoint);
}

// Sorts and merges the points, renumbers the segments to match and fills m_oInput from both. For
// example, points 0 (5, 0), 1 (1, 0) and 2 (5.02, 0) sort as 1, 0, 2, and the last snaps to x = 5.
// Two points remain, with 0 mapped to 1, 1 to 0 and 2 to 1. Segments (0, 1) and (1, 2) then both
// become (0, 1), so one is dropped as doubled, and (0, 2) becomes (1, 1) and is dropped as empty.
void TriangleWrapper::PreparePoints()
{
    if (m_PointsToSort.empty())
        return;
    // Indexed by the number AddVertex gave, it holds the position in the merged list. The segments
    // still carry the old numbers and are translated through it below.
    std::vector<int> oldtoNewIndexes(m_PointsToSort.size(), 0);
    std::stable_sort(m_PointsToSort.begin(), m_PointsToSort.end(), fnLessXY);

    // Snap: a point takes the place and normal of the first point before it within reach.
    for (std::size_t uiP = 0; uiP < m_PointsToSort.size(); ++uiP)
    {
        const PointRecord& roP = m_PointsToSort[uiP];
        // The order along x lets the scan stop early instead of comparing every pair. The 0.1
        // window only limits the search; fnNear with its 0.05 decides.
        for (std::size_t uiR = uiP + 1;
             uiR < m_PointsToSort.size() && std::fabs(m_PointsToSort[uiR].oPoint.x - roP.oPoint.x) < s_fSweepDistance; ++uiR)
        {
            PointRecord& roR = m_PointsToSort[uiR];
            if (fnNear(roR.oPoint, roP.oPoint))
            {
                // The whole point is copied, height included, so merged points agree in z as well.
                // Chains do not drift: with x at 0, 0.04 and 0.08 and equal y, the second moves to
                // 0, and the third is then 0.08 away from both and stays.
                roR.oPoint = roP.oPoint;
                roR.oNormal = roP.oNormal;
            }
        }
    }
    // Snapping changes coordinates in place and can leave the list out of order. Sorting again
    // brings the members of a group side by side, which the comparison with the last kept point
    // below relies on.
    std::stable_sort(m_PointsToSort.begin(), m_PointsToSort.end(), fnLessXY);

    // Groups of points within reach of their first one; the first stands for the group.
    std::vector<PointRecord> vecUnique;
    for (std::size_t uiR = 0; uiR < m_PointsToSort.size(); ++uiR)
    {
        const PointRecord& roRecord = m_PointsToSort[uiR];
        if (vecUnique.empty() || !fnNear(roRecord.oPoint, vecUnique.back().oPoint))
            vecUnique.push_back(roRecord);
        else if (roRecord.oPoint.z != vecUnique.back().oPoint.z)
            VZ_REPORT("(*iterSP_suiv).oPoint.z == (*iterSP).oPoint.z", "deux points identiques en X/Y et pas Z!");
        const int iOld = roRecord.iIndex;
        if (iOld >= 0 && static_cast<std::size_t>(iOld) < oldtoNewIndexes.size())
            oldtoNewIndexes[static_cast<std::size_t>(iOld)] = static_cast<int>(vecUnique.size()) - 1;
    }
    // From here a point's position in this list is also its number in m_oInput and its marker,
    // which is how later steps find its height and normal. The iIndex inside each record remains
    // the number given when it was added.
    m_PointsToSort = std::move(vecUnique);

    m_oInput = {};
    for (std::size_t uiPoint = 0; uiPoint < m_PointsToSort.size(); ++uiPoint)
    {
        m_oInput.m_vecPoints.push_back(static_cast<double>(m_PointsToSort[uiPoint].oPoint.x));
        m_oInput.m_vecPoints.push_back(static_cast<double>(m_PointsToSort[uiPoint].oPoint.y));
        m_oInput.m_vecMarkers.push_back(static_cast<int>(uiPoint));
    }

    // Segments between the merged points: each once, none from a point to itself.
    for (std::pair<int, int>& roSegment : m_vecSegments)
    {
        const int iA = oldtoNewIndexes[static_cast<std::size_t>(roSegment.first)];
        const int iB = oldtoNewIndexes[static_cast<std::size_t>(roSegment.second)];
        // The new numbers can reverse the order of the ends, so the lower is put first again.
        // Otherwise (1, 4) and (4, 1) would not be recognised as the same segment.
        roSegment = {std::min(iA, iB), std::max(iA, iB)};
    }
    std::sort(m_vecSegments.begin(), m_vecSegments.end());
    std::vector<std::pair<int, int>> vecKept;
    for (const std::pair<int, int>& roSegment : m_vecSegments)
    {
        // Sorting has placed equal segments next to each other, so comparing with the last kept
        // one is enough. Each extra copy records both of its ends: three copies of a segment leave
        // four points in the list.
        if (!vecKept.empty() && vecKept.back() == roSegment)
        {
            m_vecDoubledEdgeEnds.push_back(m_PointsToSort[static_cast<std::size_t>(roSegment.first)].oPoint);
            m_vecDoubledEdgeEnds.push_back(m_PointsToSort[static_cast<std::size_t>(roSegment.second)].oPoint);
            continue;
        }
        vecKept.push_back(roSegment);
    }
    m_vecSegments.clear();
    // A segment whose two ends merged into one point has no length and cannot serve as an edge.
    for (const std::pair<int, int>& roSegment : vecKept)
        if (roSegment.first != roSegment.second)
            m_vecSegments.push_back(roSegment);
    const std::size_t uiNumPoints = m_PointsToSort.size();
    for (const std::pair<int, int>& roSegment : m_vecSegments)
    {
        if (static_cast<std::size_t>(roSegment.second) >= uiNumPoints)
            VZ_REPORT("indexStart < oldtoNewIndexes.size() && indexEnd < oldtoNewIndexes.size()", "segment index out of range");
        m_oInput.m_vecSegments.push_back(roSegment.first);
        m_oInput.m_vecSegments.push_back(roSegment.second);
    }
    for (const Scene_CPoint3& roHole : m_vecHoles)
    {
        m_oInput.m_vecHoles.push_back(static_cast<double>(roHole.x));
        m_oInput.m_vecHoles.push_back(static_cast<double>(roHole.y));
    }
}

Scene_TPointer<Scene_CNode> TriangleWrapper::GetResult()
{
    // The order matters: Triangulate reads only what PreparePoints has put into m_oInput and
    // m_PointsToSort.
    PreparePoints();
    return Triangulate();
}

// Scans all input points and compares squared distances, which avoids the root and gives the same
// winner. From (3, 3), the inputs (0, 0) and (3, 4) score 18 and 1, so the result is 1. The index
// is equally valid in m_PointsToSort, which has the same order.
int TriangleWrapper::m_fn_iNearestInput(double _dX, double _dY) const
{
    int iBest = -1;
    double dBest = DBL_MAX;
    for (int iPoint = 0; iPoint < m_oInput.GetNumPoints(); ++iPoint)
    {
        const double dX = m_oInput.m_vecPoints[2 * static_cast<std::size_t>(iPoint)] - _dX;
        const double dY = m_oInput.m_vecPoints[2 * static_cast<std::size_t>(iPoint) + 1] - _dY;
        const double dDistance = dX * dX + dY * dY;
        if (dDistance < dBest)
        {
            dBest = dDistance;
            iBest = iPoint;
        }
    }
    return iBest;
}

Scene_TPointer<Scene_CNode> TriangleWrapper::Triangulate()
{
    if (m_oInput.GetNumPoints() == 0)
        return nullptr;
    // A failed run empties the output but leaves the prepared input in place.
    if (!GroundTriangulator_fnRun(m_oInput, ioOut))
    {
        VZ_REPORT("0", "Triangle internal error");
        StageBuilder_BatchLog(" *Triangle internal error* ");
        ioOut = {};
        return nullptr;
    }
    const int iNumTriangles = ioOut.GetNumTriangles();
    if (iNumTriangles == 0)
    {
        VZ_REPORT("ioOut.numberoftriangles", Basic_fnFormat("ground junction: %d points and %d segments make no triangle",
                                                            m_oInput.GetNumPoints(), m_oInput.GetNumSegments()));
        return nullptr;
    }
    // The largest count that passes is 65535, for points and triangles alike, so the vertex
    // numbers BuildLeafGeometry narrows to 16 bits cannot wrap.
    if (iNumTriangles >= s_iMaxOutput || ioOut.GetNumPoints() >= s_iMaxOutput)
    {
        VZ_REPORT("ioOut.numberoftriangles < 65536",
                  Basic_fnFormat("ground junction too large: %d points, %d triangles", ioOut.GetNumPoints(), iNumTriangles));
        ioOut = {};
        return nullptr;
    }
    // A point the crossings added takes the height and normal of the input point nearest it.
    for (int iPoint = m_oInput.GetNumPoints(); iPoint < ioOut.GetNumPoints(); ++iPoint)
    {
        BuildSlice_fnYield();
        // The marker leads BuildLeafGeometry to the normal in m_PointsToSort. Each added point
        // costs a scan of the whole input, so many crossings on a large junction are slow.
        ioOut.m_vecMarkers[static_cast<std::size_t>(iPoint)] = m_fn_iNearestInput(
            ioOut.m_vecPoints[2 * static_cast<std::size_t>(iPoint)], ioOut.m_vecPoints[2 * static_cast<std::size_t>(iPoint) + 1]);
    }

    std::vector<QuadTreeItem> vecItems;
    vecItems.reserve(static_cast<std::size_t>(iNumTriangles));
    for (int iTriangle = 0; iTriangle < iNumTriangles; ++iTriangle)
    {
        BuildSlice_fnYield();
        double dX = 0.0;
        double dY = 0.0;
        for (int iCorner = 0; iCorner < 3; ++iCorner)
        {
            // The corner numbers lie three to a triangle and the coordinates two to a point. Their
            // mean places the triangle in the tree: corners (0, 0), (3, 0) and (0, 3) file it at
            // (1, 1).
            const std::size_t uiPoint = static_cast<std::size_t>(ioOut.m_vecTriangles[3 * static_cast<std::size_t>(iTriangle) + static_cast<std::size_t>(iCorner)]);
            dX += ioOut.m_vecPoints[2 * uiPoint];
            dY += ioOut.m_vecPoints[2 * uiPoint + 1];
        }
        vecItems.push_back({static_cast<float>(dX / 3.0), static_cast<float>(dY / 3.0), 0u, static_cast<std::uint32_t>(iTriangle)});
    }
    QuadTree oTree;
    oTree.Build(vecItems, s_uiLeafTriangles);
    vecItems.clear();
    // The root's scene node becomes the result and is held by m_spResult, so it remains after the
    // tree is cleared.
    m_spResult = oTree.GetRoot()->GetSceneNode();
    m_spResult->SetName("Boolean geom group");
    if (m_pLandscape != nullptr && m_pLandscape->m_pScene != nullptr)
    {
        // A missing ground node is reported, but the junction is still built and returned, just
        // not hung in the scene.
        Scene_CObject* poGround = m_pLandscape->m_pScene->GetObjectByName("whole_ground");
        if (poGround != nullptr && poGround->AsNode() != nullptr)
            poGround->AsNode()->AttachChild(m_spResult.get());
        else
            VZ_REPORT("poWholeGround", "ground junction: the scene has no \"whole_ground\" node");
    }
    BuildLeafGeometry(oTree.GetRoot());
    // This has to follow the building of the shapes, since before that even the nodes about to
    // receive one may have no children.
    Scene_fnRemoveChildlessNodes(m_spResult.get());
    oTree.Clear();
    // Cleared only after the shapes are built, because GetVertexHeight may still search the input
    // for the nearest point. Another call to Triangulate returns null until PreparePoints has
    // filled the input again.
    m_oInput = {};
    ioOut = {};
    return m_spResult;
}

// Visits the children first, then turns the node's own triangles into one shape with its own
// compact vertex list. A node without items gets no shape.
void TriangleWrapper::BuildLeafGeometry(QuadTreeNode* _poNode)
{
    if (_poNode == nullptr)
        return;
    if (!_poNode->IsLeaf())
        for (int iChild = 0; iChild < QuadTreeNode::s_iNumChildren; ++iChild)
            BuildLeafGeometry(&_poNode->GetChild(iChild));
    if (_poNode->m_vecItems.empty())
        return;

    const std::size_t uiTriangleWords = ioOut.m_vecTriangles.size();
    std::vector<int> vecUsed;
    vecUsed.reserve(_poNode->m_vecItems.size() * 3);
    for (const QuadTreeItem& roItem : _poNode->m_vecItems)
    {
        const std::size_t uiAt = 3 * static_cast<std::size_t>(roItem.m_uiIndex);
        // Tests the last of the three corners: with 4 triangles there are 12 entries, so index 3
        // ends at 11 and passes, while index 4 would end at 14. One bad index gives up the whole
        // shape of this node.
        if (uiAt + 2 >= uiTriangleWords)
        {
            VZ_REPORT("currentIndex < (3*ioOut.numberoftriangles)", "index out of range");
            return;
        }
        for (std::size_t uiCorner = 0; uiCorner < 3; ++uiCorner)
            vecUsed.push_back(ioOut.m_vecTriangles[uiAt + uiCorner]);
    }
    // Sorted and without repeats, the list serves both as the vertex order of the shape and as the
    // table for the binary search below.
    std::sort(vecUsed.begin(), vecUsed.end());
    vecUsed.erase(std::unique(vecUsed.begin(), vecUsed.end()), vecUsed.end());

    std::vector<Scene_CPoint3> vecPositions;
    std::vector<Scene_CPoint3> vecNormals;
    vecPositions.reserve(vecUsed.size());
    vecNormals.reserve(vecUsed.size());
    for (int iPoint : vecUsed)
    {
        const float fX = static_cast<float>(ioOut.m_vecPoints[2 * static_cast<std::size_t>(iPoint)]);
        const float fY = static_cast<float>(ioOut.m_vecPoints[2 * static_cast<std::size_t>(iPoint) + 1]);
        vecPositions.emplace_back(fX, fY, GetVertexHeight(fX, fY, iPoint));
        const int iMarker = ioOut.m_vecMarkers[static_cast<std::size_t>(iPoint)];
        // A marker outside the merged points falls back to a normal pointing straight up.
        vecNormals.push_back(iMarker >= 0 && static_cast<std::size_t>(iMarker) < m_PointsToSort.size()
                                 ? m_PointsToSort[static_cast<std::size_t>(iMarker)].oNormal
                                 : Scene_CPoint3(0.0f, 0.0f, 1.0f));
    }
    std::vector<std::array<std::uint16_t, 3>> vecTriangles;
    vecTriangles.reserve(_poNode->m_vecItems.size());
    for (const QuadTreeItem& roItem : _poNode->m_vecItems)
    {
        std::array<std::uint16_t, 3> aTriangle{};
        for (std::size_t uiCorner = 0; uiCorner < 3; ++uiCorner)
        {
            const int iPoint = ioOut.m_vecTriangles[3 * static_cast<std::size_t>(roItem.m_uiIndex) + uiCorner];
            // The position in vecUsed is the vertex number within the shape. Triangles (7, 2, 9)
            // and (9, 2, 4) give the list 2, 4, 7, 9 and become (2, 0, 3) and (3, 0, 1).
            aTriangle[uiCorner] =
                static_cast<std::uint16_t>(std::lower_bound(vecUsed.begin(), vecUsed.end(), iPoint) - vecUsed.begin());
        }
        vecTriangles.push_back(aTriangle);
    }
    Scene_TPointer<Scene_CTriShapeData> spData(new Scene_CTriShapeData());
    spData->SetVertices(std::move(vecPositions), std::move(vecNormals));
    spData->SetTriangles(std::move(vecTriangles));
    spData->m_eConsistency = Scene_CGeometryData::eStatic;
    Scene_TPointer<Scene_CTriShape> spShape(new Scene_CTriShape(spData.get()));
    spShape->SetName("Boolean group");
    spShape->Update();
    _poNode->GetSceneNode()->AttachChild(spShape.get());
}

float TriangleWrapper::GetVertexHeight(float _fX, float _fY, int _iVertex) const
{
    if (m_pLandscape != nullptr)
    {
        // The grid comes first so that a junction point lying on a grid vertex gets the same
        // height as the grid there. FLT_MAX means that the grid has no height to give.
        const float fGrid = m_pLandscape->GetVertexPointHeight(_fX, _fY);
        if (fGrid != FLT_MAX)
            return fGrid;
    }
    // This takes the output numbering to begin with the input points in their own order, so a
    // number below the input count is also a position in m_PointsToSort.
    if (_iVertex >= 0 && static_cast<std::size_t>(_iVertex) < m_PointsToSort.size())
        return m_PointsToSort[static_cast<std::size_t>(_iVertex)].oPoint.z;
    const int iNearest = m_fn_iNearestInput(_fX, _fY);
    return iNearest >= 0 && static_cast<std::size_t>(iNearest) < m_PointsToSort.size()
               ? m_PointsToSort[static_cast<std::size_t>(iNearest)].oPoint.z
               : 0.0f;
}

void TriangleWrapper::SaveDebugLines(bool _bWithNormals)
{
    if (m_pLandscape == nullptr || m_pLandscape->m_spSceneNode == nullptr || m_vecSegments.empty() || m_PointsToSort.empty())
        return;
    Scene_TPointer<Scene_CNode> spDebug(new Scene_CNode());
    spDebug->SetName("Debug lines");
    Scene_TPointer<Scene_CVertexColorProperty> spColours(new Scene_CVertexColorProperty());
    spColours->m_eSource = Scene_CVertexColorProperty::eSourceEmissive;
    spColours->m_eLighting = Scene_CVertexColorProperty::eLightingEmissive;
    spDebug->AttachProperty(spColours.get());

    auto fnAddLines = [&spDebug](const char* _szName, std::vector<Scene_CPoint3> _vecPoints, std::vector<Scene_CColor> _vecColours) {
        std::vector<std::uint8_t> vecConnections(_vecPoints.size(), 0);
        // A 1 joins a point to the next one and a 0 ends the line: four points get 1, 0, 1, 0 and
        // make two separate lines. Callers must therefore pass points in pairs.
        for (std::size_t uiPoint = 0; uiPoint < vecConnections.size(); uiPoint += 2)
            vecConnections[uiPoint] = 1;
        Scene_TPointer<Scene_CLinesData> spData(new Scene_CLinesData());
        spData->SetVertices(std::move(_vecPoints), {}, std::move(_vecColours));
        spData->SetConnections(std::move(vecConnections));
        Scene_TPointer<Scene_CLines> spLines(new Scene_CLines(spData.get()));
        spLines->SetName(_szName);
        spDebug->AttachChild(spLines.get());
    };
    // The two lifts keep the lines apart: edges run 0.5 above the points, and doubled ones are
    // drawn again at 2.0.
    const Scene_CPoint3 oEdgeLift(0.0f, 0.0f, 0.5f);
    const Scene_CPoint3 oEndLift(0.0f, 0.0f, 2.0f);
    std::vector<Scene_CPoint3> vecEdges;
    std::vector<Scene_CColor> vecEdgeColours;
    for (const std::pair<int, int>& roSegment : m_vecSegments)
    {
        const auto fnPoint = [this](int _iIndex) {
            for (const PointRecord& roRecord : m_PointsToSort)
                if (roRecord.iIndex == _iIndex)
                    return roRecord.oPoint;
            return Scene_CPoint3();
        };
        vecEdges.push_back(fnPoint(roSegment.first) + oEdgeLift);
        vecEdges.push_back(fnPoint(roSegment.second) + oEdgeLift);
        vecEdgeColours.push_back({0.0f, 1.0f, 1.0f, 1.0f});
        vecEdgeColours.push_back({1.0f, 0.0f, 0.0f, 1.0f});
    }
    for (const Scene_CPoint3& roEnd : m_vecDoubledEdgeEnds)
    {
        vecEdges.push_back(roEnd + oEndLift);
        vecEdgeColours.push_back({0.0f, 1.0f, 0.0f, 1.0f});
    }
    fnAddLines("Boolean edges", std::move(vecEdges), std::move(vecEdgeColours));
    if (_bWithNormals)
    {
        std::vector<Scene_CPoint3> vecNormals;
        for (const PointRecord& roRecord : m_PointsToSort)
        {
            vecNormals.push_back(roRecord.oPoint);
            vecNormals.push_back(roRecord.oPoint + roRecord.oNormal * 100.0f);
        }
        // The colours are sized from the points, so they must be made before the points are moved
        // into the call.
        std::vector<Scene_CColor> vecColours(vecNormals.size(), Scene_CColor{0.0f, 1.0f, 0.0f, 1.0f});
        fnAddLines("Points Normals", std::move(vecNormals), std::move(vecColours));
    }
    // The node stays in the scene after saving, and each call that gets this far hangs another
    // one.
    m_pLandscape->m_spSceneNode->AttachChild(spDebug.get());
    Scene_CStream oStream;
    oStream.InsertObject(spDebug.get());
    oStream.Save((StageBuilder_GetDataPath() + "debugLines.nif").c_str());
}
