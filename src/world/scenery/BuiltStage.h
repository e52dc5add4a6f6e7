// What the view made of a stage: the scene state a stage build fills beside the stage file's
// model (the terrain, the bloc libraries the scene was built from, the podium, the sky, the
// summary lights, the isolated buildings' node, the animated nodes, the crossings' ground, the
// spectators' controller, the parts waiting for the disk cache, the blocs to optimise, the ground
// the terrain modeller takes). The game's world holds it while the stage is shown, and empties it
// before the stage goes.
#pragma once

#include "scene/Light.h"
#include "scene/Node.h"
#include "scene/RefObject.h"
#include "scene/TimeController.h"
#include "stage/StageScene.h"
#include "world/scenery/BlocManager.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class CLandscape;
class RoadBorderAudienceData;

struct World_SBuiltStage
{
    // A part the builders had to build, waiting to be written to the disk cache under its
    // identifier.
    struct SPendingCacheObject
    {
        std::string m_strIdentifier;
        Scene_TPointer<Scene_CObject> m_spObject;
    };

    // The terrain the build made from the stage's landscape settings: its grid, its climates,
    // forests and grass, and the heights the later steps pick (none before the landscape step,
    // or without the landscape). Shared so that this record, below the landscape's library,
    // lets it go without knowing its type; declared first, it goes last.
    std::shared_ptr<CLandscape> m_spLandscape;
    // The bloc libraries the build placed its blocs from, with the town variants it cloned (none
    // before the build). The scene keeps them while it stands: they go with this record, after
    // everything else it holds but the terrain.
    std::unique_ptr<CBlocManager> m_poBlocManager;
    // The podium placed at the finish (none before the build, or when no podium file loads).
    Scene_TPointer<Scene_CNode> m_spPodiumNode;
    // The node the sky hangs in, and the controller that keeps the loaded sky centred on the
    // camera (World_fnLoadSky replaces it at each load).
    Scene_TPointer<Scene_CNode> m_spSkyNode;
    Scene_TPointer<Scene_CTimeController> m_spSkyController;
    // The controller of the spectators (a RoadBorderAudienceControler; none before the build or
    // without spectators). It reads the stage it was built for: whoever holds this record lets
    // it go before that stage goes (a stage that goes first leaves it reading none).
    Scene_TPointer<Scene_CTimeController> m_spAudienceControler;
    // The end of the build: the parts for the disk cache in order, with the audience records
    // of the border builders (not held; none until the builders made them), and the blocs
    // registered to be optimised, whole or by cells of the merge (the nodes stay in the scene;
    // the lists do not hold them). World_fnSavePendingCacheObjects and World_fnOptimizeBlocs
    // empty the lists.
    std::vector<SPendingCacheObject> m_vecPendingCacheObjects;
    RoadBorderAudienceData* m_poAudienceData = nullptr;
    std::vector<Scene_CNode*> m_vecBlocsToOptimize;
    std::vector<Scene_CNode*> m_vecBlocsToOptimizeByCell;
    // Where the renderer draws no dome lights: the two lights the preset's dome light is summed
    // into, a directional and an ambient one, that light the root (none otherwise).
    Scene_TPointer<Scene_CLight> m_spSunLight;
    Scene_TPointer<Scene_CLight> m_spAmbientLight;
    // The node the isolated buildings hang in, under the road network's towns (none before the
    // build).
    Scene_TPointer<Scene_CNode> m_spIsolatedNode;
    // The nodes of the built scene that animate, in the order met (not held: they stay in the
    // scene).
    std::vector<Scene_CObject*> m_vecAnimatedNodes;
    // The ground triangles that cover the built intersections, three points each, for the
    // terrain imprint.
    std::vector<Scene_CPoint3> m_vecIntersectionTriangles;
    // The objects the terrain modeller takes as ground (monument grounds, low-detail town
    // footprints), each once, not held: they stay in the scene.
    std::vector<Scene_CObject*> m_vecLandscapeGeometry;

    void fnAddPendingCacheObject(const std::string& _strIdentifier, Scene_CObject* _poObject)
    {
        m_vecPendingCacheObjects.push_back({_strIdentifier, _poObject});
    }
    // Appends the animated nodes of a subtree: each node with time controllers, and each
    // particle system, without its children.
    void fnCollectAnimatedNodes(Scene_CObject* _poSubtree) { StageScene_fnCollectAnimatedNodes(_poSubtree, m_vecAnimatedNodes); }
    // Updates every animated node, in list order, at that time and with its controllers.
    void fnUpdateAnimatedNodes(float _fTime)
    {
        for (Scene_CObject* poNode : m_vecAnimatedNodes)
            poNode->Update(_fTime, true);
    }
    void fnAddLandscapeGeometry(Scene_CObject* _poObject)
    {
        if (std::find(m_vecLandscapeGeometry.begin(), m_vecLandscapeGeometry.end(), _poObject) == m_vecLandscapeGeometry.end())
            m_vecLandscapeGeometry.push_back(_poObject);
    }
};
