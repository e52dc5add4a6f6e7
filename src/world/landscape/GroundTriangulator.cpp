// The ground junction's triangulation on CGAL's constrained Delaunay triangulation, with
// intersections of crossing segments computed exactly. The only file that sees CGAL.
#include "world/landscape/GroundTriangulator.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Constrained_triangulation_plus_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <deque>
#include <exception>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<int, Kernel>;
using FaceInfoBase = CGAL::Triangulation_face_base_with_info_2<int, Kernel>;
using FaceBase = CGAL::Constrained_triangulation_face_base_2<Kernel, FaceInfoBase>;
using DataStructure = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
using Delaunay = CGAL::Constrained_Delaunay_triangulation_2<Kernel, DataStructure, CGAL::Exact_intersections_tag>;
// The hierarchy of constraints computes each crossing from the segments given, never from
// pieces already split.
using Triangulation = CGAL::Constrained_triangulation_plus_2<Delaunay>;
using Point = Triangulation::Point;
using VertexHandle = Triangulation::Vertex_handle;
using FaceHandle = Triangulation::Face_handle;

// Inserts the points and the segments; the vertex of each input point.
std::vector<VertexHandle> fnInsert(const GroundTriangulationInput& _roInput, Triangulation& _roTriangulation)
{
    const int iNumPoints = _roInput.GetNumPoints();
    // One handle per input point, so that segments can be looked up by point number. Inserting a
    // point where a vertex already stands returns that vertex, so two input points may share a
    // handle.
    std::vector<VertexHandle> vecVertices(static_cast<std::size_t>(iNumPoints));
    for (int i = 0; i < iNumPoints; ++i)
        vecVertices[static_cast<std::size_t>(i)] = _roTriangulation.insert(
            Point(_roInput.m_vecPoints[2 * static_cast<std::size_t>(i)], _roInput.m_vecPoints[2 * static_cast<std::size_t>(i) + 1]));
    for (int iSegment = 0; iSegment < _roInput.GetNumSegments(); ++iSegment)
    {
        const int iA = _roInput.m_vecSegments[2 * static_cast<std::size_t>(iSegment)];
        const int iB = _roInput.m_vecSegments[2 * static_cast<std::size_t>(iSegment) + 1];
        // A segment naming a point that does not exist is skipped without failing the run.
        if (iA < 0 || iB < 0 || iA >= iNumPoints || iB >= iNumPoints)
            continue;
        VertexHandle hA = vecVertices[static_cast<std::size_t>(iA)];
        VertexHandle hB = vecVertices[static_cast<std::size_t>(iB)];
        // Different point numbers can still lead to one vertex when the points coincide. Such a
        // segment has no length and cannot be a constraint.
        if (hA != hB)
            _roTriangulation.insert_constraint(hA, hB);
    }
    return vecVertices;
}

// Marks 0 every face reachable from the outside or from a hole point without crossing a
// segment, 1 the others.
void fnMarkDomain(const GroundTriangulationInput& _roInput, Triangulation& _roTriangulation)
{
    // This covers the infinite faces too, because the flood below starts from them and fnOpen
    // accepts just faces still marked 1.
    for (FaceHandle hFace : _roTriangulation.all_face_handles())
        hFace->info() = 1;
    std::deque<FaceHandle> dequeOpen;
    // Marking a face at the moment it is queued, not when it is taken out, keeps it from being
    // queued again by another neighbour, so the flood ends.
    auto fnOpen = [&dequeOpen](FaceHandle _hFace) {
        if (_hFace != FaceHandle() && _hFace->info() == 1)
        {
            _hFace->info() = 0;
            dequeOpen.push_back(_hFace);
        }
    };
    // The faces round the infinite vertex are those outside the convex hull; they seed the flood
    // from the outside.
    Triangulation::Face_circulator itFace = _roTriangulation.incident_faces(_roTriangulation.infinite_vertex());
    const Triangulation::Face_circulator itFirst = itFace;
    if (itFace != nullptr)
        do
            fnOpen(itFace);
        while (++itFace != itFirst);
    // A hole point outside the hull is located in an infinite face, which is already 0, and so
    // changes nothing.
    for (int iHole = 0; iHole < _roInput.GetNumHoles(); ++iHole)
        fnOpen(_roTriangulation.locate(
            Point(_roInput.m_vecHoles[2 * static_cast<std::size_t>(iHole)], _roInput.m_vecHoles[2 * static_cast<std::size_t>(iHole) + 1])));
    while (!dequeOpen.empty())
    {
        FaceHandle hFace = dequeOpen.front();
        dequeOpen.pop_front();
        // Edge i of a face lies opposite its vertex i, and neighbor(i) is the face across it. A
        // constrained edge stops the flood: inside a closed square of segments the faces stay 1
        // unless a hole point lies there. With no segments at all the flood enters through the
        // hull and no triangle is left.
        for (int iEdge = 0; iEdge < 3; ++iEdge)
            if (!hFace->is_constrained(iEdge))
                fnOpen(hFace->neighbor(iEdge));
    }
}

} // namespace

bool GroundTriangulator_fnRun(const GroundTriangulationInput& _roInput, GroundTriangulationOutput& _roOutput)
{
    _roOutput = {};
    try
    {
        Triangulation oTriangulation;
        const std::vector<VertexHandle> vecVertices = fnInsert(_roInput, oTriangulation);
        const int iNumPoints = _roInput.GetNumPoints();
        _roOutput.m_vecPoints = _roInput.m_vecPoints;
        _roOutput.m_vecMarkers = _roInput.m_vecMarkers;
        // Missing markers are filled with 0 and surplus ones cut, so that the markers pushed for
        // crossing points line up with their points.
        _roOutput.m_vecMarkers.resize(static_cast<std::size_t>(iNumPoints), 0);
        // With fewer than three distinct points, or all of them on one line, there are no faces.
        // That counts as success with an empty triangle list.
        if (oTriangulation.dimension() < 2)
            return true;
        // Number the vertices: the input's own, then those the crossings added.
        for (VertexHandle hVertex : oTriangulation.finite_vertex_handles())
            hVertex->info() = -1;
        // Where input points coincide, the later number replaces the earlier one on their shared
        // vertex. If points 2 and 5 coincide, triangles name 5, and point 2 stays in the list
        // without a triangle.
        for (int i = 0; i < iNumPoints; ++i)
            vecVertices[static_cast<std::size_t>(i)]->info() = i;
        for (VertexHandle hVertex : oTriangulation.finite_vertex_handles())
            if (hVertex->info() < 0)
            {
                // The number has to be taken before the coordinates are pushed. With four input
                // points and two crossing segments, the crossing gets number 4 and its coordinates
                // become the fifth pair.
                hVertex->info() = _roOutput.GetNumPoints();
                _roOutput.m_vecPoints.push_back(CGAL::to_double(hVertex->point().x()));
                _roOutput.m_vecPoints.push_back(CGAL::to_double(hVertex->point().y()));
                _roOutput.m_vecMarkers.push_back(-1);
            }
        fnMarkDomain(_roInput, oTriangulation);
        // Going through the finite faces alone keeps the infinite vertex, which was given no
        // number, out of the triangles.
        for (FaceHandle hFace : oTriangulation.finite_face_handles())
            if (hFace->info() == 1)
                for (int iCorner = 0; iCorner < 3; ++iCorner)
                    _roOutput.m_vecTriangles.push_back(hFace->vertex(iCorner)->info());
        return true;
    }
    catch (const std::exception&)
    {
        // What was written before the exception stays in the output, so a caller must look at the
        // result before using it.
        return false;
    }
}

std::size_t GroundTriangulator_fnBare(const GroundTriangulationInput& _roInput)
{
    try
    {
        Triangulation oTriangulation;
        fnInsert(_roInput, oTriangulation);
        // No flood has run here, so the count includes faces that GroundTriangulator_fnRun would
        // drop as outside or as holes.
        return oTriangulation.number_of_faces();
    }
    catch (const std::exception&)
    {
        // The same 0 comes from input too degenerate to have faces, so the result does not tell
        // the two cases apart.
        return 0;
    }
}
