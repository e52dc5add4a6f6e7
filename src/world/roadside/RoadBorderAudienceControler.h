// The audience controller of a built stage: a time controller on the node
// "AudienceControlerNode" that owns every spectator of the stage. It turns the spot records into
// spectators (static, widing, running and at most one "diablo"), gives each its place on the race
// path, indexes the static and widing ones in a quad tree and, each frame, attaches to its node
// and animates only the visible ones nearest to the camera, up to a budget set by the audience
// density option. It reads the stage it was made for until that stage goes (the stage's audience
// hooks then leave it reading none).
#pragma once

#include "core/state/StateMachine.h"
#include "core/tools/Random.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/TimeController.h"
#include "world/scenery/QuadTree.h"

#include <memory>
#include <vector>

class AudienceActor;
class AudienceAnim;
class CStageData;
class RoadBorderAudienceData;

class RoadBorderAudienceControler : public Scene_CTimeController, public StateMachine
{
public:
    // Spectators ticked per frame by the density option 0..5.
    static constexpr unsigned s_auiBudgets[6] = {0, 30, 60, 90, 170, 320};
    // The budget of an option (values above 5 count as 5, below 1 as 0).
    static unsigned s_fn_uiGetBudget(int _iOption);

    RoadBorderAudienceControler();
    ~RoadBorderAudienceControler() override;
    static RoadBorderAudienceControler* CreateObject() { return new RoadBorderAudienceControler(); }

    void SetCamera(Scene_CCamera* _poCamera) { m_spCamera = _poCamera; }
    Scene_CCamera* GetCamera() const { return m_spCamera.get(); }
    // Takes the spot records (owned from now on) and makes the spectators; once per controller
    // (a second call is reported and replaces everything).
    void SetAudienceData(RoadBorderAudienceData* _poData, AudienceAnim* _poAnimSets, CStageData* _poStage);

    // The per-frame update: ticks and attaches the running spectators near the camera, the
    // nearest visible static and widing ones up to the budget, and the scene's spectators.
    void Update(float _fTime, Scene_CObject* _poTarget) override;
    bool TargetIsRequiredType(const Scene_CObject* _poTarget) const override { return _poTarget != nullptr; }
    Scene_CTimeController* CreateClone() const override { return nullptr; }
    bool m_fn_bStates(int, const StateMachinePostedMsg*, int) override { return true; }

    const std::vector<std::unique_ptr<AudienceActor>>& GetActors() const { return m_vecActors; }
    const std::vector<std::unique_ptr<AudienceActor>>& GetRunningActors() const { return m_vecRunningActors; }
    const std::vector<std::unique_ptr<AudienceActor>>& GetSceneSpectators() const { return m_vecSceneSpectators; }
    QuadTree* GetAudienceQuadTree() const { return m_poQTAudience.get(); }
    RoadBorderAudienceData* GetAudienceData() const { return m_poAudienceData.get(); }
    unsigned GetBudget() const { return m_uiBudget; }
    void SetBudget(unsigned _uiBudget) { m_uiBudget = _uiBudget; }
    CStageData* GetStageData() const { return m_poStage; }
    void SetStageData(CStageData* _poStage) { m_poStage = _poStage; }
    // Every controller alive that reads _poOld reads _poNew from now on (null: no stage).
    static void s_fn_vRebindStage(const CStageData* _poOld, CStageData* _poNew);
    // The scene whose spectator placeholders become spectators standing turned away from it,
    // given before the spot records (none: no such spectator; the stage build gives none, as
    // the models it places mark their spectators for the border objects' step instead).
    void SetSceneNode(Scene_CNode* _poNode) { m_spSceneNode = _poNode; }
    Scene_CNode* GetSceneNode() const { return m_spSceneNode.get(); }
    const QuadTree::VisibleList& GetVisibleList() const { return m_vecVisible; }

    void ComputeAudienceSplineCoords();
    void ComputeActorSplineCoords(AudienceActor& _roActor, int& _riDiabloCounter);
    void BuildQuadTreeNodes(QuadTreeNode* _poNode);
    void AddSceneSpectator(Scene_CObject* _poNode);
    // Whether an object of the scene is a spectator placeholder ("Spectateur" in its name).
    static bool IsSpectatorNode(const Scene_CObject& _roObject);

private:
    void m_fn_vTickAndAttach(AudienceActor& _roActor, float _fTime, Scene_CNode& _roTarget);

    Scene_TPointer<Scene_CCamera> m_spCamera;
    std::unique_ptr<QuadTree> m_poQTAudience;
    QuadTree::VisibleList m_vecVisible;
    AudienceAnim* m_pAudienceAnimSet = nullptr;
    CStageData* m_poStage = nullptr;
    Scene_TPointer<Scene_CNode> m_spSceneNode;
    Scene_CNode* m_poTargetNode = nullptr;
    unsigned m_uiBudget;
    CRandomUnique m_oRandom{0};
    std::unique_ptr<RoadBorderAudienceData> m_poAudienceData;
    std::vector<std::unique_ptr<AudienceActor>> m_vecActors;
    std::vector<std::unique_ptr<AudienceActor>> m_vecRunningActors;
    std::vector<std::unique_ptr<AudienceActor>> m_vecSceneSpectators;
};
