// Bends a bloc modelled straight and flat (x across the road, y along it, z up) onto a road
// given by four splines: the centre line (altitude, slope), the guide (arc-length position) and
// the left and right borders the bloc is stretched between. A road piece is stretched over a
// stretch of road, a building follows the road in plan but stays level, an object is placed at
// one point of the road.
#pragma once

#include "scene/Point3.h"

#include <utility>
#include <vector>

class TQ_Spline;
class Scene_CGeometry;
class Scene_CNode;

enum EDeformType
{
    EDeformType_ROAD = 0,
    EDeformType_BUILDING = 1,
    EDeformType_OBJECT = 2,
};

class BlocDeformer
{
public:
    BlocDeformer() = default;

    // A road piece or a building whose local y = -length / 2 lands at the arc fraction _fStart
    // and +length / 2 at _fEnd. A building stands at the higher of the centre line's altitudes
    // at both ends. The splines are not held: they must outlive the deformer's use.
    void InitAlongRoad(float _fStart, float _fEnd, float _fLength, const TQ_Spline& _roCentre, const TQ_Spline& _roGuide,
                       const TQ_Spline& _roLeft, const TQ_Spline& _roRight, float _fWidth, float _fLateralOffset,
                       EDeformType _eDeformType);
    // An object at the arc fraction _fPosition, facing the other way when _bReversed.
    void InitObject(float _fPosition, bool _bReversed, const TQ_Spline& _roCentre, const TQ_Spline& _roGuide,
                    const TQ_Spline& _roLeft, const TQ_Spline& _roRight, float _fWidth, float _fLateralOffset,
                    EDeformType _eDeformType);

    // Moves the point onto the road and turns the given vectors with it (each may be null).
    // Without splines, with a width <= 0 or a guide of length 0 the point stays as it is
    // (reported).
    void Deform(Scene_CPoint3& _roPoint, Scene_CPoint3* _poNormal = nullptr, Scene_CPoint3* _poBinormal = nullptr,
                Scene_CPoint3* _poTangent = nullptr) const;
    // Bakes the geometry's placement into its vertex data and deforms every vertex. A geometry
    // marked with "building_min" / "building_max" keeps its shape and stands level at the highest
    // road altitude under its depth. Data shared with other geometries is copied first.
    void DeformGeometry(Scene_CGeometry& _roGeometry);
    // Deforms every child of a bloc node: geometries, and "instance" markers, which are moved
    // and turned to the road's direction; the node's own placement is reset.
    void DeformChildren(Scene_CNode& _roNode);
    // Bends a clone of a bloc: its children as DeformChildren does.
    void ProcessInstances(Scene_CNode& _roClone) { DeformChildren(_roClone); }

    // On a deformer set up for one road module: appends _iCount pairs across the road (one more
    // for the last module) evenly spaced from its start, left edge first. With the `city` option
    // a town side stands wider by its sidewalk (10 for towns, 3 for villages), except at the
    // chain's two ends.
    void fnMakeBorderPairs(std::vector<std::pair<Scene_CPoint3, Scene_CPoint3>>& _rvecPairs, int _iCount, bool _bFirst,
                           bool _bLast, bool _bLeftTown, bool _bRightTown, int _iTownKind) const;
    // On a deformer set up for one building: appends its ground footprint, 4-unit quads of
    // _fDepth behind the frontage, to both lists (four corners a quad).
    void fnMakeFootprintQuads(std::vector<Scene_CPoint3>& _rvecList, float _fFrontage, float _fDepth,
                              std::vector<Scene_CPoint3>& _rvecQuads) const;

    EDeformType GetType() const { return m_eDeformType; }
    float GetStart() const { return m_fStart; }
    float GetEnd() const { return m_fEnd; }
    bool IsReversed() const { return m_bReversed; }
    float GetBaseHeight() const { return m_fBaseHeight; }

private:
    // The rotation that turns the local frame's vectors at the border weight _fE and the arc
    // fraction of the centre parameter _fCentreParam and guide parameter _fGuideParam.
    Scene_CMatrix3 m_fn_oTurn(float _fE, float _fCentreParam, float _fGuideParam) const;

    float m_fWidth = 1.0f;
    float m_fLength = 0.0f;
    float m_fStart = 0.0f;
    float m_fEnd = 0.0f;
    bool m_bReversed = false;
    const TQ_Spline* m_poGuide = nullptr;
    const TQ_Spline* m_poLeft = nullptr;
    const TQ_Spline* m_poRight = nullptr;
    const TQ_Spline* m_poCentre = nullptr;
    float m_fLateralOffset = 0.0f;
    EDeformType m_eDeformType = EDeformType_ROAD;
    float m_fBaseHeight = 0.0f;
};
