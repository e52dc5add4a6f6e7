/*
 * Turns the audience records of a stage into actors and shows, each frame, those the camera can
 * see or is near. SetAudienceData makes the runners and the standing or widing spectators, finds
 * their places on the race path, and builds a quad tree whose items hold indices into m_vecActors,
 * so that list must keep its order afterwards. Update empties the target node, then ticks and
 * attaches the runners in range, the visible tree actors within the budget, and the scene's own
 * spectators. The target, and the scene node if its placeholders are to be found, must be set
 * before SetAudienceData.
 */
#include "world/roadside/RoadBorderAudienceControler.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "core/signal/BuildSlice.h"
#include "core/signal/Event.h"
#include "scene/BillboardNode.h"
#include "scene/ExtraData.h"
#include "scene/Optimize.h"
#include "scene/StencilProperty.h"
#include "scene/ValueExtraData.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "world/roadside/AI.h"
#include "world/roadside/Actor.h"
#include "world/roadside/AnimSet.h"
#include "world/roadside/AudienceAnim.h"
#include "world/roadside/AudienceContext.h"
#include "world/scenery/RoadBorderAudience.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

// Both ranges are squared, to be compared with SqrLength without a root: 20000 is about 141 units
// and 40000 is 200.
constexpr float g_fRunningRange2 = 20000.0f;
constexpr float g_fSceneSpectatorRange2 = 40000.0f;
// A plain distance, unlike the two above, since it replaces the far plane of the camera's frustum.
constexpr float g_fVisibleFar = 140.0f;
constexpr unsigned g_uiQuadTreeLimit = 3;
// Chances in 1001 that a front spot holds a running spectator.
constexpr int g_iRunningChances = 12;
// The fine search must reach at least one coarse step to each side, or samples skipped by the
// coarse search could be missed. Raise g_iFineRange if the step ever grows past it.
constexpr int g_iCoarseStep = 10;
constexpr int g_iFineRange = 20;

// Squared distance on the ground plane; height is left out, so a spectator on a bank is matched by
// x and y alone.
float Controler_fnDistance2(const Scene_CPoint3& _roA, const Scene_CPoint3& _roB)
{
    const float fX = _roA.x - _roB.x;
    const float fY = _roA.y - _roB.y;
    return fX * fX + fY * fY;
}

// The controllers alive, for the stage to find those that read it.
std::vector<RoadBorderAudienceControler*>& Controler_fnAlive()
{
    static std::vector<RoadBorderAudienceControler*> s_vecAlive;
    return s_vecAlive;
}

} // namespace

void RoadBorderAudienceControler::s_fn_vRebindStage(const CStageData* _poOld, CStageData* _poNew)
{
    // The old pointer is only compared, not read through. The animation sets keep their own stage
    // pointer and are rebound by AudienceAnim::SetStageData.
    for (RoadBorderAudienceControler* poControler : Controler_fnAlive())
        if (poControler->m_poStage == _poOld)
            poControler->m_poStage = _poNew;
}

unsigned RoadBorderAudienceControler::s_fn_uiGetBudget(int _iOption)
{
    // Options outside the table take its nearest end: -1 reads entry 0 and 7 reads entry 5.
    return s_auiBudgets[static_cast<std::size_t>(std::clamp(_iOption, 0, 5))];
}

RoadBorderAudienceControler::RoadBorderAudienceControler()
    : m_uiBudget(s_fn_uiGetBudget(StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Audience)))
{
    Controler_fnAlive().push_back(this);
}

// The target holds its controllers: when this goes the target is going too (or has gone), and the
// spectators' nodes it still holds are held by their actors as well.
RoadBorderAudienceControler::~RoadBorderAudienceControler()
{
    // The context points straight at this object's list, which is about to go. The test leaves the
    // pointer alone when another controller has published its own list since.
    if (AudienceContext_fnGet().m_pvecRunners == &m_vecRunningActors)
        AudienceContext_fnGet().m_pvecRunners = nullptr;
    m_vecActors.clear();
    m_vecRunningActors.clear();
    m_vecSceneSpectators.clear();
    std::erase(Controler_fnAlive(), this);
}

void RoadBorderAudienceControler::SetAudienceData(RoadBorderAudienceData* _poData, AudienceAnim* _poAnimSets, CStageData* _poStage)
{
    // The quad tree is made at the end of this method, so its presence marks an earlier call. The
    // old tree goes together with the actors, because its indices would mean nothing for the new
    // list.
    if (!VZ_CHECK(!m_poQTAudience, "On passe 2x dans setaudience data"))
    {
        m_poQTAudience.reset();
        m_vecActors.clear();
        m_vecRunningActors.clear();
        m_vecSceneSpectators.clear();
    }
    // The controller owns the data from here on, also when it returns early below, and it edits
    // the records in place.
    m_poAudienceData.reset(_poData);
    m_pAudienceAnimSet = _poAnimSets;
    m_poStage = _poStage;
    VZ_ASSERT(GetTarget() != nullptr, "PAs de target pour audience data, mauvais ordre appel fonctions");
    m_poTargetNode = GetTarget() != nullptr ? GetTarget()->AsNode() : nullptr;
    if (!VZ_CHECK(m_pAudienceAnimSet != nullptr, "Pas d'anim set pour audience data, mauvais ordre appel fonctions") ||
        m_poAudienceData == nullptr)
        return;
    std::vector<AudienceRecord>& rvecRecords = m_poAudienceData->GetRecords();
    // Spots read back with no model to name make no spectator.
    if (m_poAudienceData->IsWithoutModels())
        std::erase_if(rvecRecords, [](const AudienceRecord& _roRecord) { return _roRecord.GetModel() == AudienceRecord::s_ucNone; });

    const bool bCircuit = m_poStage != nullptr && m_poStage->fnIsCircuit();
    const auto& rvecStatic = m_pAudienceAnimSet->GetList(AudienceActor_eStatic);
    const auto& rvecWiding = m_pAudienceAnimSet->GetList(AudienceActor_eWiding);
    const auto& rvecRunning = m_pAudienceAnimSet->GetList(AudienceActor_eRunning);
    // The list must not be empty: the range would run from 0 to -1 and no index would be valid.
    // Each use below is guarded by such a test.
    const auto fnDraw = [this](const std::vector<std::unique_ptr<AnimSet>>& _rvecSets) {
        return _rvecSets[static_cast<std::size_t>(m_oRandom.m_fn_iGetIntRange(0, static_cast<int>(_rvecSets.size()) - 1))].get();
    };
    // Only a front spot with a known side, not marked calm and not on a circuit, may hold a runner
    // or a widing spectator.
    const auto fnMayMove = [bCircuit](const AudienceRecord& _roRecord) {
        return !bCircuit && _roRecord.IsFront() && _roRecord.GetSide() != AudienceRecord::s_ucNone && !_roRecord.IsCalm();
    };

    // Runners, taken out of the records.
    if (!bCircuit && !rvecRunning.empty())
        for (std::size_t i = 0; i < rvecRecords.size();)
        {
            const AudienceRecord& roRecord = rvecRecords[i];
            // The draw is made only for spots that may move, so the others use up no random
            // numbers.
            if (fnMayMove(roRecord) && m_oRandom.m_fn_iGetIntRange(0, 1000) <= g_iRunningChances)
            {
                auto poActor = std::make_unique<AudienceActor>(fnDraw(rvecRunning), AudienceActor_eRunning, roRecord.GetSide(), roRecord.GetSpaceByte());
                poActor->SetTranslate(roRecord.GetPosition());
                poActor->SetRotate(roRecord.GetRotation());
                m_vecRunningActors.push_back(std::move(poActor));
                // The erase comes last because roRecord refers to the element removed. The next
                // record then slides into place i, which is why i is not advanced here.
                rvecRecords.erase(rvecRecords.begin() + static_cast<std::ptrdiff_t>(i));
            }
            else
                ++i;
        }

    RegFire1(BuildSlice(), "audience node: actors");
    // Static and widing spectators, one per remaining record, in slices of the build's work.
    constexpr std::size_t uiSliceActors = 4096;
    std::vector<QuadTreeItem> vecItems;
    if (VZ_CHECK(!rvecStatic.empty() || rvecRecords.empty(), "No static spectator set: the spots make no spectator"))
        for (std::size_t i = 0; i < rvecRecords.size(); ++i)
        {
            AudienceRecord& roRecord = rvecRecords[i];
            QuadTreeItem oItem;
            oItem.x = roRecord.m_afPosition[0];
            oItem.y = roRecord.m_afPosition[1];
            // One actor is added per record in this same loop, so the record's index is also the
            // actor's index in m_vecActors. Runners had to leave the records first, or the two
            // would drift apart.
            oItem.m_uiIndex = static_cast<std::uint32_t>(i);
            vecItems.push_back(oItem);
            int iType = AudienceActor_eStatic;
            // Spots without a side can only be static, and take side 1 so that the actor gets a
            // usable value.
            if (fnMayMove(roRecord) && !rvecWiding.empty())
                iType = AudienceActor_eWiding;
            else if (roRecord.GetSide() == AudienceRecord::s_ucNone)
                roRecord.SetSide(1);
            AnimSet* poSet = fnDraw(iType == AudienceActor_eWiding ? rvecWiding : rvecStatic);
            auto poActor = std::make_unique<AudienceActor>(poSet, iType, roRecord.GetSide(), roRecord.GetSpaceByte());
            poActor->SetTranslate(roRecord.GetPosition());
            poActor->SetRotate(roRecord.GetRotation());
            m_vecActors.push_back(std::move(poActor));
            if (i % uiSliceActors == uiSliceActors - 1)
                RegFire1(BuildSlice(), "audience node: actors");
        }

    RegFire1(BuildSlice(), "audience node: places on the path");
    // Must come before the next two loops: one looks for actors left without a sample, the other
    // moves tree items by the sample and offset found here.
    ComputeAudienceSplineCoords();
    RegFire1(BuildSlice(), "audience node: walkers");

    // Walkers and runners with no place on the race path stand still.
    int aiCounts[AudienceActor_eNumTypes] = {};
    for (auto* pvecList : {&m_vecActors, &m_vecRunningActors})
        for (const std::unique_ptr<AudienceActor>& rpoActor : *pvecList)
        {
            // The cast gives null for behaviours that hold no place on the path, and those actors
            // are left as they are.
            const auto* poSpot = dynamic_cast<const AudienceAISpot*>(rpoActor->GetAI());
            if (poSpot != nullptr && poSpot->GetSampleIndex() < 0 && !rvecStatic.empty())
            {
                // Reset swaps the set and draws a picture from it while the old behaviour is still
                // there; the draw needs one. SetAudienceType then installs the waiting behaviour.
                rpoActor->Reset(fnDraw(rvecStatic));
                rpoActor->SetAudienceType(AudienceActor_eStatic);
            }
            // Counted after the change above, so the log shows the types in use and not those
            // first drawn.
            ++aiCounts[rpoActor->GetAudienceType()];
        }
    Log_fnWriteLine("Audience Num static=%d", aiCounts[AudienceActor_eStatic]);
    Log_fnWriteLine("Audience Num widing=%d", aiCounts[AudienceActor_eWiding]);
    Log_fnWriteLine("Audience Num running=%d", aiCounts[AudienceActor_eRunning]);
    Log_fnWriteLine("Audience Num diablo=%d", aiCounts[AudienceActor_eRunningDiablo]);

    // A widing spectator is found by the middle of the road level with its spot.
    for (QuadTreeItem& roItem : vecItems)
    {
        const AudienceActor& roActor = *m_vecActors[roItem.m_uiIndex];
        const auto* poSpot = dynamic_cast<const AudienceAIWiding*>(roActor.GetAI());
        if (poSpot != nullptr && poSpot->GetSampleIndex() >= 0 && m_poStage != nullptr)
        {
            // The item's position is changed before the tree is built, since Build sorts items by
            // x and y. The actor itself is not moved.
            const Scene_CPoint3 oPoint = m_poStage->fnGetSplineOffsetPoint(poSpot->GetSampleIndex(), poSpot->GetBaseOffset());
            roItem.x = oPoint.x;
            roItem.y = oPoint.y;
        }
    }

    RegFire1(BuildSlice(), "audience node: quad tree");
    // Made even without items, so that a root exists for the calls below and for Update.
    m_poQTAudience = std::make_unique<QuadTree>();
    m_poQTAudience->GetRoot()->GetSceneNode()->SetName("QT Audience");
    if (!vecItems.empty())
    {
        m_poQTAudience->Build(vecItems, g_uiQuadTreeLimit);
        RegFire1(BuildSlice(), "audience node: quad tree nodes");
        BuildQuadTreeNodes(m_poQTAudience->GetRoot());
    }
    RegFire1(BuildSlice(), "audience node: quad tree update");
    Scene_CNode* poRoot = m_poQTAudience->GetRoot()->GetSceneNode();
    poRoot->Update(0.0f, true);
    RegFire1(BuildSlice(), "audience node: quad tree update");
    Scene_fnRemoveChildlessNodes(poRoot);
    // Updated again because the removal has changed the tree since the first pass.
    poRoot->Update(0.0f, true);
    RegFire1(BuildSlice(), "audience node: scene spectators");

    // A stage density of 0 doubles the number of tree actors shown per frame, for example from 50
    // to 100. Runners and scene spectators are not counted against the budget.
    if (m_poStage != nullptr && m_poStage->fnGetAudienceDensity() == 0)
        m_uiBudget *= 2;

    // The placeholders of the scene given.
    if (m_spSceneNode && !rvecStatic.empty())
        m_spSceneNode->Walk([this](Scene_CObject& _roObject) {
            // Only nodes count; a shape whose name matches is passed over.
            if (_roObject.AsNode() != nullptr && IsSpectatorNode(_roObject))
                AddSceneSpectator(&_roObject);
            return true;
        });
}

bool RoadBorderAudienceControler::IsSpectatorNode(const Scene_CObject& _roObject)
{
    // The text may stand anywhere in the name, so "Spectateur_BT_A" and "Spectateur_P_A" both
    // match.
    return _roObject.GetName().find("Spectateur") != std::string::npos;
}

void RoadBorderAudienceControler::ComputeAudienceSplineCoords()
{
    const auto oStart = std::chrono::steady_clock::now();
    // Shared by all the actors of this pass, so at most one of them becomes a RunningDiablo.
    int iDiablos = 0;
    // Each actor scans the race path: in slices of the build's work.
    constexpr std::size_t uiSliceActors = 512;
    std::size_t uiDone = 0;
    for (auto* pvecList : {&m_vecActors, &m_vecRunningActors})
        for (const std::unique_ptr<AudienceActor>& rpoActor : *pvecList)
        {
            ComputeActorSplineCoords(*rpoActor, iDiablos);
            if (++uiDone % uiSliceActors == 0)
                RegFire1(BuildSlice(), "audience node: places on the path");
        }
    const std::chrono::duration<float> oElapsed = std::chrono::steady_clock::now() - oStart;
    Log_fnWriteLine("ComputeAudienceSplineCoords:Time=%3.3f s", static_cast<double>(oElapsed.count()));
}

void RoadBorderAudienceControler::ComputeActorSplineCoords(AudienceActor& _roActor, int& _riDiabloCounter)
{
    if (m_poStage == nullptr)
        return;
    const std::vector<CSplineSample>& rvecSpline = m_poStage->fnGetSpline();
    const int iNumSamples = static_cast<int>(rvecSpline.size());
    const Scene_CPoint3 oPosition = _roActor.GetTranslate();

    // Coarse: every tenth sample.
    int iCoarse = -1;
    float fBest = std::numeric_limits<float>::max();
    for (int i = 0; i < iNumSamples; i += g_iCoarseStep)
    {
        // The coarse pass measures to the left border only; the right one comes in with the fine
        // search.
        const float fDistance = Controler_fnDistance2(rvecSpline[static_cast<std::size_t>(i)].m_oLeft, oPosition);
        if (fDistance < fBest)
        {
            fBest = fDistance;
            iCoarse = i;
        }
    }
    // Fails when the path has no samples. The actor then gets no sample, and the caller turns
    // walkers and runners left that way into static ones.
    if (!VZ_CHECK(iCoarse >= 0, "Cannot find spline coords for widing spectator"))
        return;

    // Fine: around the coarse one, each border in turn.
    int iBest = -1;
    int iPrevious = -1;
    fBest = std::numeric_limits<float>::max();
    // The upper end is left out: around coarse sample 250 the search covers 230 to 269, cut to the
    // path at both ends.
    for (int i = std::max(0, iCoarse - g_iFineRange); i < std::min(iNumSamples, iCoarse + g_iFineRange); ++i)
    {
        const CSplineSample& roSample = rvecSpline[static_cast<std::size_t>(i)];
        const float fLeft = Controler_fnDistance2(roSample.m_oLeft, oPosition);
        if (fLeft < fBest)
        {
            fBest = fLeft;
            // The side follows the border that gave the best distance so far: 1 for left, 0 for
            // right. The last improvement decides.
            _roActor.SetRoadSide(1);
            iPrevious = iBest;
            iBest = i;
        }
        const float fRight = Controler_fnDistance2(roSample.m_oRight, oPosition);
        if (fRight < fBest)
        {
            fBest = fRight;
            _roActor.SetRoadSide(0);
            iPrevious = iBest;
            iBest = i;
        }
    }

    // The last sample is refused, so the one chosen has another after it: on a path of 500 samples
    // a best of 499 fails.
    if (VZ_CHECK(iBest >= 0 && iBest < iNumSamples - 1, "Cannot find spline coords for widing spectator"))
    {
        // The improvement before the last is preferred when it lies earlier on the path. If the
        // best went from 247 to 248 the result is 247; if both borders improved at 248, previous
        // and best are equal and 248 is used.
        const int iSample = iPrevious >= 0 && iPrevious < iBest ? iPrevious : iBest;
        _roActor.FaceSplinePoint(iSample);
        const int iType = _roActor.GetAudienceType();
        if (iType == AudienceActor_eRunning || iType == AudienceActor_eRunningDiablo)
        {
            const auto& rvecDiablo = m_pAudienceAnimSet->GetList(AudienceActor_eRunningDiablo);
            if (_riDiabloCounter == 0)
            {
                const float fDraw = m_oRandom.m_fn_fGetFloatRange(0.93f, 0.97f);
                // Only a runner near the end of the path can change. With 1000 samples and a draw
                // of 0.95, sample 960 passes and sample 900 does not. A new number is drawn for
                // each runner until one changes.
                if (!rvecDiablo.empty() && fDraw < static_cast<float>(iSample) / static_cast<float>(iNumSamples))
                {
                    _roActor.Reset(rvecDiablo.front().get());
                    _roActor.SetAudienceType(AudienceActor_eRunningDiablo);
                    // Faced again after the type is set, because FaceDirection adds a quarter turn
                    // for this type alone.
                    _roActor.FaceSplinePoint(iSample);
                    _riDiabloCounter = 1;
                }
            }
        }
        // The behaviour is fetched only now because SetAudienceType may have just replaced it; the
        // sample and offset must go to the new one.
        if (auto* poSpot = dynamic_cast<AudienceAISpot*>(_roActor.GetAI()))
        {
            poSpot->SetSampleIndex(iSample);
            poSpot->SetBaseOffset(m_poStage->fnWorldToSpline(iSample, _roActor.GetTranslate()));
        }
    }

    // Facing the road turns the spectators of side 1 into mirror images (see FaceDirection):
    // their clockwise faces are the ones to draw.
    if (_roActor.GetRoadSide() == 0)
        return;
    Scene_CNode* poNode = _roActor.GetNode();
    // A node that already has a stencil property keeps it unchanged.
    if (poNode->GetProperty(Scene_CProperty::eStencil) == nullptr)
    {
        auto* poStencil = new Scene_CStencilProperty();
        poStencil->m_eDrawMode = Scene_CStencilProperty::eDrawClockwise;
        poNode->AttachProperty(poStencil);
        poNode->UpdateProperties();
    }
}

void RoadBorderAudienceControler::BuildQuadTreeNodes(QuadTreeNode* _poNode)
{
    if (_poNode == nullptr)
        return;
    if (!_poNode->m_vecItems.empty())
    {
        // One keep tag serves all the billboards of this tree node.
        const Scene_TPointer<Scene_CExtraData> spKeep = new Scene_CStringExtraData(Scene_szOptimizeKeep, "");
        for (const QuadTreeItem& roItem : _poNode->m_vecItems)
        {
            auto* poBillboard = new Scene_CBillboardNode();
            poBillboard->AddExtraData(spKeep.get());
            // The node stands at height 0.8 and its bound's centre 0.8 below, which puts the
            // sphere of radius 5 at height 0. The bound is set by hand because the node holds no
            // geometry to compute one from.
            poBillboard->SetTranslate({roItem.x, roItem.y, 0.8f});
            poBillboard->SetFixedBound(Scene_CBound({0.0f, 0.0f, -0.8f}, 5.0f));
            poBillboard->AttachChild(new Scene_CNode());
            _poNode->GetSceneNode()->AttachChild(poBillboard);
        }
        RegFire1(BuildSlice(), "audience node: quad tree nodes");
    }
    // Items are handled before this test, so those stored in an inner node would get their
    // billboards too.
    if (!_poNode->IsLeaf())
        for (int i = 0; i < QuadTreeNode::s_iNumChildren; ++i)
            BuildQuadTreeNodes(&_poNode->GetChild(i));
}

void RoadBorderAudienceControler::AddSceneSpectator(Scene_CObject* _poNode)
{
    if (_poNode == nullptr || m_pAudienceAnimSet == nullptr)
        return;
    const auto& rvecStatic = m_pAudienceAnimSet->GetList(AudienceActor_eStatic);
    if (rvecStatic.empty())
        return;
    AnimSet* poSet = rvecStatic[static_cast<std::size_t>(m_oRandom.m_fn_iGetIntRange(0, static_cast<int>(rvecStatic.size()) - 1))].get();
    auto poActor = std::make_unique<AudienceActor>(poSet, AudienceActor_eStatic, 0, 0);
    // World values are taken because the actor will hang under the controller's target and not
    // under the placeholder's parent.
    poActor->SetTranslate(_poNode->GetWorldTranslate());
    poActor->SetRotate(_poNode->GetWorldRotate());
    poActor->GetNode()->Update(0.0f, true);
    if (auto* poWait = dynamic_cast<AudienceAIWait*>(poActor->GetAI()))
    {
        // Needs the scene node, which SetAudienceData has tested before it walks the placeholders.
        poWait->SetTurnedAwayFrom(m_spSceneNode.get());
        poWait->m_fn_iSetState(2);
    }
    m_vecSceneSpectators.push_back(std::move(poActor));
}

void RoadBorderAudienceControler::m_fn_vTickAndAttach(AudienceActor& _roActor, float _fTime, Scene_CNode& _roTarget)
{
    // Behaviours run only for actors about to be shown. One that was out of sight sees the time
    // jump when it returns, so a behaviour must not count on being called every frame.
    if (_roActor.GetAI() != nullptr)
        _roActor.GetAI()->Update(_fTime);
    _roTarget.AttachChild(_roActor.GetNode());
}

void RoadBorderAudienceControler::Update(float _fTime, Scene_CObject* _poTarget)
{
    Scene_CTimeController::Update(_fTime, _poTarget);
    Scene_CNode* poTarget = m_poTargetNode != nullptr ? m_poTargetNode : (GetTarget() != nullptr ? GetTarget()->AsNode() : nullptr);
    // Returns before the target is emptied, so the actors attached by the last full update stay. A
    // budget of 0 stops runners and scene spectators as well.
    if (m_uiBudget == 0 || !m_spCamera || poTarget == nullptr || _fTime <= 0.0f)
        return;
    // Published before any actor is ticked, because the behaviours read the camera and the runners
    // from the context.
    AudienceContext_fnGet().m_spCamera = m_spCamera;
    AudienceContext_fnGet().m_pvecRunners = &m_vecRunningActors;
    // Detaching by index leaves an empty slot, so the count holds during the loop and
    // CompactChildren closes the gaps afterwards. Every child goes, so the target should hold
    // nothing but the audience.
    for (int i = 0; i < poTarget->GetChildCount(); ++i)
        poTarget->DetachChildAt(i);
    poTarget->CompactChildren();

    const Scene_CPoint3 oEye = m_spCamera->GetWorldTranslate();
    // Runners are not in the quad tree and move about, so each is tested by its distance to the
    // eye, whether or not it is in view.
    for (const std::unique_ptr<AudienceActor>& rpoActor : m_vecRunningActors)
        if ((rpoActor->GetTranslate() - oEye).SqrLength() < g_fRunningRange2)
            m_fn_vTickAndAttach(*rpoActor, _fTime, *poTarget);

    m_vecVisible.clear();
    if (m_poQTAudience && m_poQTAudience->GetRoot() != nullptr)
    {
        const Scene_CFrustum oFrustum = m_spCamera->GetViewFrustum();
        // The camera is borrowed with a shorter far plane for the search only. Its own frustum
        // must be put back, or whatever uses the camera next would be cut off at 140.
        Scene_CFrustum oShort = oFrustum;
        oShort.m_fFar = g_fVisibleFar;
        m_spCamera->SetViewFrustum(oShort);
        QuadTree::CollectVisible(m_poQTAudience->GetRoot(), *m_spCamera, m_vecVisible);
        m_spCamera->SetViewFrustum(oFrustum);
    }
    // Pairs are ordered by their first value, then by actor index, so equal entries fall the same
    // way each time. With a budget of 100 and 140 visible, the last 40 of this order are not
    // shown.
    std::sort(m_vecVisible.begin(), m_vecVisible.end());
    const std::size_t uiCount = std::min<std::size_t>(m_uiBudget, m_vecVisible.size());
    for (std::size_t i = 0; i < uiCount; ++i)
    {
        const std::uint32_t uiIndex = m_vecVisible[i].second;
        if (uiIndex < m_vecActors.size())
            m_fn_vTickAndAttach(*m_vecActors[uiIndex], _fTime, *poTarget);
    }

    // The first spectator's distance stands for the whole group: within 200 units of the eye all
    // are ticked and attached, otherwise none.
    if (m_spSceneNode && !m_spSceneNode->GetAppCulled() && !m_vecSceneSpectators.empty() &&
        (m_vecSceneSpectators.front()->GetTranslate() - oEye).SqrLength() < g_fSceneSpectatorRange2)
        for (const std::unique_ptr<AudienceActor>& rpoActor : m_vecSceneSpectators)
            m_fn_vTickAndAttach(*rpoActor, _fTime, *poTarget);

    // The children have just been attached anew, so properties, effects and world data are passed
    // down to them before drawing.
    poTarget->UpdateProperties();
    poTarget->UpdateEffects();
    poTarget->Update(0.0f, false);
}
