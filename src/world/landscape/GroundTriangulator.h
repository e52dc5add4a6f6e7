// The constrained Delaunay triangulation under the ground junction, kept apart so that only one
// source file sees the triangulation library. Points come in as (x, y) pairs; segments as pairs
// of point numbers; holes as (x, y) pairs whose region stays open.
#pragma once

#include <cstddef>
#include <vector>

struct GroundTriangulationInput
{
    std::vector<double> m_vecPoints;   // x, y of each point
    std::vector<int> m_vecMarkers;     // one per point
    std::vector<int> m_vecSegments;    // two point numbers per segment
    std::vector<double> m_vecHoles;    // x, y of each hole point
    int GetNumPoints() const { return static_cast<int>(m_vecPoints.size() / 2); }
    int GetNumSegments() const { return static_cast<int>(m_vecSegments.size() / 2); }
    int GetNumHoles() const { return static_cast<int>(m_vecHoles.size() / 2); }
};

struct GroundTriangulationOutput
{
    // The input points first, in order, then the points the triangulation adds where segments
    // cross (their marker -1).
    std::vector<double> m_vecPoints;
    std::vector<int> m_vecMarkers;
    // Three point numbers per triangle, counter-clockwise.
    std::vector<int> m_vecTriangles;
    int GetNumPoints() const { return static_cast<int>(m_vecPoints.size() / 2); }
    int GetNumTriangles() const { return static_cast<int>(m_vecTriangles.size() / 3); }
};

// Triangulates the points with the segments kept as edges, then drops every triangle reachable
// from outside the points' hull, or from a hole point, without crossing a segment. False when
// the triangulation failed inside (the output then holds what it made, possibly nothing).
bool GroundTriangulator_fnRun(const GroundTriangulationInput& _roInput, GroundTriangulationOutput& _roOutput);

// The bare constrained triangulation of the same input (no marking, no output): the number of
// its finite faces. For comparison in the benchmarks.
std::size_t GroundTriangulator_fnBare(const GroundTriangulationInput& _roInput);
