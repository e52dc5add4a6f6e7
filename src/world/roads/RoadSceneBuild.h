// The road build with its scene: the road build without scene (stage_route's RoadBuild) first,
// then per section its level-of-detail nodes ("road", "landscape_transition", "border" + road id
// + ":" + section index, each with its "_LOD" child), the road surface modules, the banners,
// and the town dressing of town sections: building groups with their "building" + group node
// ("_LOD1" detailed, "_LOD2" low detail), "street" + group node, corner blocs at intersections,
// village rows or town buildings and street pieces along both sides. Monuments, bridges and
// tunnels are loaded and placed under the "monument" part. A part taken from the cache of built
// stages makes no node of its kind; a missing bloc leaves its piece out. Main thread only.
#pragma once

#include "scene/LODNode.h"
#include "scene/Node.h"
#include "stage/route/RoadBuild.h"

#include <string>
#include <vector>

class CRoad;
class CStageData;
class RoadBlocLibrary;
class RoadBorderBuilderNetwork;
class RoadBorderObjContainer;
class RoadBorderObjSelection;
struct World_SBuiltStage;

// What the border runs of a build are filed with: the stage's six template containers and its
// border-builder network. Either may be missing: that is reported and the runs are left out.
struct RoadSceneBuild_SBorders
{
    const RoadBorderObjContainer* m_poContainer = nullptr;
    RoadBorderBuilderNetwork* m_poNetwork = nullptr;
};

// The corner points of one section end on one side: inner (the road's edge) and outer (the
// sidewalk's), and the distance along the road from the end to the outer one.
struct RoadSceneBuild_SCorner
{
    Scene_CPoint3 m_oInner;
    Scene_CPoint3 m_oOuter;
    float m_fOuterOffset = 0.0f;
};

// Places the monument, bridge and tunnel blocs of a road under the "monument" part.
class RoadSceneBuild_CPieces : public RoadBuild_IPieces
{
public:
    RoadSceneBuild_CPieces(Scene_CNode* _poMonumentPart, World_SBuiltStage& _roBuilt) : m_poMonumentPart(_poMonumentPart), m_roBuilt(_roBuilt) {}
    bool fnPlaceMonument(CStageData& _roStage, const CRoad& _roRoad, const RoadBuild_SSection& _roSection) override;
    bool fnPlaceBridge(CStageData& _roStage, const CRoad& _roRoad, const RoadBuild_SSection& _roSection) override;

    // The nodes placed, for the stage's optimisation list.
    std::vector<Scene_TPointer<Scene_CNode>> m_vecPlaced;

private:
    Scene_CNode* m_poMonumentPart;
    World_SBuiltStage& m_roBuilt;
};

class RoadSceneBuild
{
public:
    // The road's whole build into the scene, below _poRoot (where existing building and street
    // nodes of town groups are looked for); the blocs to optimise and the ground it makes go to
    // the built stage.
    static void fnBuild(CRoad& _roRoad, CStageData& _roStage, World_SBuiltStage& _roBuilt, RoadBlocLibrary& _roLibrary,
                        Scene_CNode* _poRoot, const RoadSceneBuild_SBorders& _roBorders = {});

    // One border run of a section side, filed in the network's last road list: nothing with
    // the `border` option off, without border node or without network. Side 2 exchanges the
    // offsets and the edges. On the route the run gets the section's race start, the waypoint
    // line's length as race end and the section's direction.
    static void fnAddBorderRun(RoadBorderBuilderNetwork* _poNetwork, const CStageData& _roStage, const RoadBuilder& _roBuilder,
                               Scene_CNode* _poBorderNode, int _iTownKind, float _fLateralOffset, float _fStartOffset,
                               float _fEndOffset, bool _bSide2, bool _bCorner, bool _bSprint, float _fSprintFraction);

    // A level-of-detail node of that name under the parent with one child _strName + "_LOD"
    // (registered for optimisation); none without parent.
    static Scene_CLODNode* fnNewLODNode(Scene_CNode* _poParent, const std::string& _strName, World_SBuiltStage& _roBuilt,
                                        Scene_CNode*& _rpoChild);
    // Range [0, R + _fMargin] about the child's world bound.
    static void fnSetRange(Scene_CLODNode* _poNode, Scene_CNode* _poChild, float _fMargin);
    // The corner points of one end of a section (_iEnd 0 start, 1 end) on one side (0 left,
    // 1 right), for a road half width W and sidewalk S.
    static RoadSceneBuild_SCorner fnGetCorner(const CRoad& _roRoad, const RoadBuild_SSection& _roSection, int _iEnd, int _iSide,
                                              float _fHalfWidth, float _fSidewalk);
    // The sidewalk width of a town kind, narrow or wide (where a sprint banner stands).
    static float fnGetSidewalkWidth(int _iTownKind, bool _bWide);
    // The corner bloc name of a side of an end ("corner" + angle + "N"/"S" + suffix).
    static std::string fnGetCornerBlocName(const RoadBuild_SSection& _roSection, int _iEnd, int _iSide, int _iSwitch);
    // The engine clone of a bloc turned to the direction and moved to the position; null
    // (reported "clone failed") when the clone fails.
    static Scene_TPointer<Scene_CNode> fnCloneBloc(const Scene_CNode& _roBloc, const Scene_CPoint3& _roPosition,
                                                   const Scene_CPoint3& _roDirection);
    // The height of the section's profile spline at t (clamped to [0, 1]).
    static float fnGetSplineAltitude(const RoadBuilder& _roBuilder, float _t);
};

// Every geometry below the object whose material is named exactly "__Landscape" goes into the
// built stage's landscape geometry: the terrain takes it as ground.
void StageBuilder_CollectLandscapeGeometry(Scene_CObject* _poObject, World_SBuiltStage& _roBuilt);
