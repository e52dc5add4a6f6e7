/*
 * Holds what the border builders share about a stage and gathers the spectators placed along it.
 * Monument lengths and the profile length give the start and finish distances, with a fixed length
 * where a monument is missing. Spectator records and the numbering of their skins build up
 * together in one audience container. CreateAudienceNode passes that container to a controller on
 * a new scene node, and an empty one takes its place. Constructing the data also installs the
 * hooks through which the stage rebinds or releases the audience.
 */
#include "world/roadside/RoadBorderData.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "stage/StageScene.h"
#include "stage/StageServices.h"
#include "world/roadside/AnimSet.h"
#include "world/roadside/AudienceAnim.h"
#include "world/roadside/AudienceContext.h"
#include "world/roadside/RoadBorderAudienceControler.h"

#include <algorithm>
#include <chrono>

namespace {

// Stands in for the length of a start or finish monument the stage does not have.
constexpr float g_fNoMonumentLength = 200.0f;
// Spectator placeholders are kept by runs of this many, out of each four runs.
constexpr int g_iSpectatorRun = 10;
// The audience density therefore ranges from 0 to 4, one step for each run kept.
constexpr int g_iSpectatorRuns = 4;
// The space of a scene's spectator spot.
constexpr float g_fSceneSpectatorSpace = 3.0f;

// Milliseconds cut to 32 bits wrap after about 49.7 days; unsigned subtraction still gives the
// right difference across one wrap.
std::uint32_t RoadBorderData_fnTickCount()
{
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

void RoadBorderData_fnRebind(const CStageData* _poOld, CStageData* _poNew, bool _bAll)
{
    RoadBorderAudienceControler::s_fn_vRebindStage(_poOld, _poNew);
    AudienceAnim* poSets = AudienceAnim_fnGetKept().get();
    // Kept animation sets bound to some other stage are left alone unless a full rebind is asked
    // for.
    if (poSets != nullptr && (_bAll || poSets->GetStageData() == _poOld))
        poSets->SetStageData(_poNew);
}

void RoadBorderData_fnRelease()
{
    AudienceAnim_fnGetKept().reset();
    AnimSet_ReleaseGeometryGroup();
}

} // namespace

// Writes the same two pointers on each call, so repeating it with every RoadBorderData constructed
// does no harm.
void RoadBorderData_fnInstallStageHooks()
{
    StageAudienceHooks& roHooks = StageAudienceHooks_fnGet();
    roHooks.m_pfnRebind = &RoadBorderData_fnRebind;
    roHooks.m_pfnRelease = &RoadBorderData_fnRelease;
}

RoadBorderData::RoadBorderData() : m_poAudienceData(std::make_unique<RoadBorderAudienceData>()) { RoadBorderData_fnInstallStageHooks(); }

RoadBorderData::~RoadBorderData() = default;

float RoadBorderData::GetStartMonumentLength() const
{
    return m_poStage != nullptr && m_poStage->fnGetStartMonument() != 0 ? m_poStage->fnGetStartMonumentLength() : g_fNoMonumentLength;
}

float RoadBorderData::GetDistanceToFinish()
{
    // The profile length is read from the stage once and then kept; a value below 0.0001 counts as
    // not read yet.
    if (m_fProfileLength < 0.0001f && m_poStage != nullptr)
        m_fProfileLength = m_poStage->GetProfileLength();
    // HasFinishMonument also covers a missing stage, so the pointer is valid here. A profile of
    // 5000 without a finish monument gives 4800.
    const float fFinish = HasFinishMonument() ? m_poStage->fnGetFinishMonumentLength() : g_fNoMonumentLength;
    return m_fProfileLength - fFinish;
}

bool RoadBorderData::HasFinishMonument() const { return m_poStage != nullptr && m_poStage->fnGetFinishMonument() != 0; }

// Both totals use this one start tick and adding does not restart it, so call this before each
// stretch that is to be measured.
void RoadBorderData::StartTimer() { m_uiStartTick = RoadBorderData_fnTickCount(); }

void RoadBorderData::AddRoadTime() { m_uiRoadTime += RoadBorderData_fnTickCount() - m_uiStartTick; }

void RoadBorderData::AddIntersectionTime() { m_uiIntersectionTime += RoadBorderData_fnTickCount() - m_uiStartTick; }

bool RoadBorderData::AddAudienceRecord(const AudienceRecord& _roRecord)
{
    m_poAudienceData->GetRecords().push_back(_roRecord);
    return true;
}

// Numbers the skins 0, 1, 2 in the order they first appear. Only the first model given for a skin
// is registered; a later one under the same name is ignored.
std::uint32_t RoadBorderData::GetAudienceObjectID(const std::string& _strSkinName, Scene_CNode* _poModel)
{
    const auto oFound = m_mapAudienceIds.find(_strSkinName);
    if (oFound != m_mapAudienceIds.end())
        return oFound->second;
    // Must be read before the insertion, which raises the size by one.
    const auto uiId = static_cast<std::uint32_t>(m_mapAudienceIds.size());
    m_mapAudienceIds.emplace(_strSkinName, uiId);
    m_poAudienceData->SetAudienceGfxObject(uiId, _poModel);
    return uiId;
}

// The caller takes ownership of the returned container. The numbering is cleared with it, because
// the ids refer to the models registered there; the next skin starts again at 0.
RoadBorderAudienceData* RoadBorderData::DetachAudienceData()
{
    m_mapAudienceIds.clear();
    RoadBorderAudienceData* poData = m_poAudienceData.release();
    m_poAudienceData = std::make_unique<RoadBorderAudienceData>();
    return poData;
}

RoadBorderAudienceControler* RoadBorderData::CreateAudienceNode(Scene_CNode* _poParent, Scene_CCamera* _poCamera, AudienceAnim* _poAnimSets,
                                                                CStageData* _poStage)
{
    // With the audience switched off, the collected records stay in this object.
    if (StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Audience) == 0)
        return nullptr;
    auto* poControler = new RoadBorderAudienceControler();
    Scene_TPointer<Scene_CNode> spNode = new Scene_CNode();
    spNode->SetName("AudienceControlerNode");
    // The context keeps a reference too, so the node outlives this function even without a parent
    // to attach it to.
    AudienceContext_fnGet().m_spControlerNode = spNode;
    poControler->SetCamera(_poCamera);
    spNode->AddController(poControler);
    poControler->SetAudienceData(DetachAudienceData(), _poAnimSets, _poStage);
    if (_poParent != nullptr)
        _poParent->AttachChild(spNode.get());
    return poControler;
}

void RoadBorderData::LogInfo() const
{
    Log_fnIndent("Border objects info.");
    Log_fnWriteLine("Total time to build border objects: %d ms", static_cast<int>(m_uiRoadTime + m_uiIntersectionTime));
    Log_fnWriteLine("Time to build road border objects: %d ms", static_cast<int>(m_uiRoadTime));
    Log_fnWriteLine("Time to build intersection border objects: %d ms", static_cast<int>(m_uiIntersectionTime));
    // Counts the records added since the last DetachAudienceData, so logging after the audience
    // node is created shows only what came later.
    if (m_poAudienceData != nullptr)
        Log_fnWriteLine("Number of Audience object: %d", static_cast<int>(m_poAudienceData->GetRecords().size()));
    Log_fnUndent("");
}

void RoadBorderData_fnAddSceneSpectators(Scene_CObject* _poSubtree, int _iAudienceDensity, RoadBorderData& _roData)
{
    // A negative density keeps nobody, and one above 4 keeps everyone.
    const int iKeptRuns = std::clamp(_iAudienceDensity, 0, g_iSpectatorRuns);
    int iCount = 0;
    StageScene_fnWalk(_poSubtree, [&](Scene_CObject* _poObject) {
        const std::string* pstrInstance = _poObject->GetStringExtraData("instance");
        if (pstrInstance == nullptr || *pstrInstance != "spectator")
            return true;
        // Thins the spectators by whole runs of ten. At density 2, numbers 0 to 19 of each forty
        // are kept; number 25 falls in run 2 and is dropped.
        if ((iCount / g_iSpectatorRun) % g_iSpectatorRuns < iKeptRuns)
            _roData.AddAudienceRecord(AudienceRecord::Make(_poObject->GetWorldTranslate(), _poObject->GetWorldRotate(), AudienceRecord::s_ucNone,
                                                           0, false, true, g_fSceneSpectatorSpace));
        // Dropped spectators count as well; otherwise the count would stop at the first dropped
        // run and nobody after it would be kept.
        ++iCount;
        // The mark is removed from kept and dropped placeholders alike.
        _poObject->RemoveExtraData("NiOptimizeKeep");
        return true;
    });
}
