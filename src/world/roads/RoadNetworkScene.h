// The road network's scene: the nine part nodes under the stage node, the road and border parts
// taken whole from the disk cache of built stages when a valid copy is there (else built and
// registered to be saved), every road built, the race route assembled, and every crossing
// treated once with its border objects and its bloc. Main thread only.
#pragma once

#include "scene/Node.h"
#include "stage/route/RoadIntersections.h"
#include "world/roadside/RoadBorderIntersectionBuilder.h"

#include <string>

class CStageData;
class RoadBlocLibrary;
class RoadBorderBuilderNetwork;
class RoadBorderData;
class RoadBorderObjContainer;
class RoadBorderObjSelection;
struct World_SBuiltStage;

// What the build works with: the bloc library, the six border template containers, the border
// data of the stage and its border-builder network. A missing one is reported and its part left out.
struct RoadNetworkScene_SInputs
{
    RoadBlocLibrary* m_poLibrary = nullptr;
    const RoadBorderObjContainer* m_poContainer = nullptr;
    RoadBorderData* m_poBorderData = nullptr;
    RoadBorderBuilderNetwork* m_poNetwork = nullptr;
};

// The world's dressing of a crossing: its border objects, its bloc under "Intersection" and the
// bloc's transition piece under "IntersectionTransition".
class RoadNetworkScene_CDressing : public RoadIntersections_IDressing
{
public:
    RoadNetworkScene_CDressing(World_SBuiltStage& _roBuilt, RoadBlocLibrary* _poLibrary, RoadBorderData* _poBorderData,
                               RoadBorderObjSelection* _poSelection, Scene_CNode* _poIntersections, Scene_CNode* _poTransitions,
                               Scene_CNode* _poBanks);
    void fnPlaceBorders(CStageData& _roStage, CIntersection& _roIntersection) override;
    void fnPlaceBloc(CStageData& _roStage, CIntersection& _roIntersection) override;
    // The variant of the crossing's bloc: "X" or "T", "_", the shape's name and, for a kept
    // roundabout, "_RondPoint_A".
    static std::string fnGetVariantName(const CIntersection& _roIntersection);

private:
    World_SBuiltStage& m_roBuilt;
    RoadBlocLibrary* m_poLibrary;
    RoadBorderData* m_poBorderData;
    RoadBorderObjSelection* m_poSelection;
    Scene_CNode* m_poIntersections;
    Scene_CNode* m_poTransitions;
    Scene_CNode* m_poBanks;
    RoadBorderIntersectionBuilder m_oBuilder;
};

struct RoadNetworkScene
{
    // The cache entry of a part of the current stage: cache key, stage file and extension.
    static std::string fnGetCacheEntry(const char* _szExtension);
    // The whole build under the stage node, which holds "whole_ground"; the parts for the disk
    // cache, the blocs to optimise and the ground it makes go to the built stage.
    static void fnBuildScene(CStageData& _roStage, World_SBuiltStage& _roBuilt, Scene_CNode* _poStageNode,
                             const RoadNetworkScene_SInputs& _roInputs);
    // A new node of that name, attached to the parent when there is one.
    static Scene_TPointer<Scene_CNode> fnNewNode(const char* _szName, Scene_CNode* _poParent);
    // Every geometry below the object with an alpha property is drawn without sorting.
    static void fnDisableAlphaSorting(Scene_CObject* _poObject);
};
