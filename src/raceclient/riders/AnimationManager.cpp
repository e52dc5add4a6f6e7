// The riders' baked animations: levels, pools, slots, lookups and the cache.
#include "raceclient/riders/AnimationManager.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "raceclient/riders/Cyclist.h"
#include "raceclient/riders/CyclistSkinning.h"
#include "scene/SkinInstance.h"
#include "signals/FrameworkSignals.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Bakes the riders' skinned animations into ready vertex buffers and shares them between riders.
// One actor holds the skeleton and gives one mesh per level of detail. A lookup turns a rider's
// animation codes into a key, finds the slot of baked frames for that level and key, or poses the
// actor and bakes it, then picks the frame for the rider's time. The frames' buffers come from a
// pool per level and return to it when a slot is freed. The levels must be prepared before the
// first lookup, and the frame's update ages the slots.
const char* const IRC2_CAnimationManager::s_aszNamedNodes[eNode_Count] = {"RourAvDummy", "RoueArDummy", "Bip01 Head"};

namespace
{
// Frames per second of animation by level: the multiplier of each level times 16.
constexpr float s_afFrameRateMultiplier[IRC2_CAnimationManager::s_iMaxLevels] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
// Tries of one lookup: each end of play brings the codes closer to the target.
constexpr int s_iMaxLookups = 4;

// A full copy of the level mesh's data.
Scene_TPointer<Scene_CTriShapeData> fnCopy(const Scene_CTriShape& _roMesh)
{
    // A mesh whose data has another type gives an empty buffer instead of a copy.
    const auto* poData = dynamic_cast<const Scene_CTriShapeData*>(_roMesh.GetModelData());
    Scene_TPointer<Scene_CTriShapeData> spCopy = poData != nullptr ? static_cast<Scene_CTriShapeData*>(poData->CreateClone()) : new Scene_CTriShapeData;
    // Marked mutable because baking rewrites the positions and normals of a buffer each time it is
    // reused.
    spCopy->m_eConsistency = Scene_CGeometryData::eMutable;
    return spCopy;
}
} // namespace

// At first the slots are handed out in index order. Later a freed slot joins the back of the
// queue.
IRC2_CAnimationManager::IRC2_CAnimationManager()
{
    for (int i = 0; i < s_iNumSlots; ++i)
        m_dqFreeSlots.push_back(i);
}

IRC2_CAnimationManager::~IRC2_CAnimationManager()
{
    m_vecMeshes.clear();
    m_apoNamedNodes = {};
    // The free buffers keep only their positions and normals while they go.
    for (SLevel& roLevel : m_aoLevels)
        for (Scene_TPointer<Scene_CTriShapeData>& rspBuffer : roLevel.m_oPool.m_dqFree)
        {
            rspBuffer->m_vecColors.clear();
            rspBuffer->m_vecUVSets.clear();
        }
}

// Without the file no level is made, so lookups find no mesh and answer null.
void IRC2_CAnimationManager::m_fn_vInit(bool _bNotRoadRace)
{
    Scene_CActorManager* poActor = Scene_CActorManager::Create(s_szCyclistFile);
    if (poActor == nullptr)
    {
        VZ_REPORT("falsex", "missing cyclist file");
        return;
    }
    m_spActor = poActor;
    Scene_CObject* poRoot = m_spActor->GetModelRoot();
    poRoot->UpdateProperties();
    poRoot->Update(0.0f);
    IRC2_fn_vOptimizeCyclistSkinning(*m_spActor, m_vecMeshes, _bNotRoadRace);
    m_fn_vPrepareLevels();
}

// The same preparation for an actor loaded elsewhere, which is held from here on, with the rider
// detail passed on to the skinning step.
void IRC2_CAnimationManager::m_fn_vInitWithActor(Scene_CActorManager* _poActor, bool _bNotRoadRace, int _iRiderDetail)
{
    if (!VZ_CHECK(_poActor != nullptr, "missing cyclist file"))
        return;
    m_spActor = _poActor;
    Scene_CObject* poRoot = m_spActor->GetModelRoot();
    poRoot->UpdateProperties();
    poRoot->Update(0.0f);
    IRC2_fn_vOptimizeCyclistSkinning(*m_spActor, m_vecMeshes, _bNotRoadRace, _iRiderDetail);
    m_fn_vPrepareLevels();
}

// Builds the pool of each level that has a mesh and resets the rest, then looks up the named nodes
// once so that baking need not search the tree. Needs the actor and the meshes in place.
void IRC2_CAnimationManager::m_fn_vPrepareLevels()
{
    Log_fnPrintf("[client] LOD infos:\n");
    const int iNumMeshes = std::min(m_fn_iGetNumMeshes(), s_iMaxLevels);
    for (int i = 0; i < iNumMeshes; ++i)
    {
        SPool& roPool = m_aoLevels[static_cast<std::size_t>(i)].m_oPool;
        const Scene_CGeometryData* poData = m_vecMeshes[static_cast<std::size_t>(i)]->GetModelData();
        roPool = SPool();
        roPool.m_bMade = true;
        // Set before the buffers are released below, since m_fn_vRelease checks each buffer
        // against these counts.
        roPool.m_iNumVertices = poData->GetVertexCount();
        roPool.m_iNumTris = m_vecMeshes[static_cast<std::size_t>(i)]->GetTriData()->GetTriangleCount();
        // All buffers are taken before the first goes back. Releasing each at once would hand out
        // the same one again, and the pool would end up with a single buffer. Afterwards none is
        // used and s_iPrefilledBuffers are free.
        std::vector<Scene_TPointer<Scene_CTriShapeData>> vecTaken;
        for (int k = 0; k < s_iPrefilledBuffers; ++k)
            vecTaken.push_back(m_fn_spAcquire(i));
        for (Scene_TPointer<Scene_CTriShapeData>& rspBuffer : vecTaken)
            m_fn_vRelease(i, rspBuffer.get());
        Log_fnPrintf("[client]\t index %i: %i vertices\n", i, roPool.m_iNumVertices);
    }
    for (int i = iNumMeshes; i < s_iMaxLevels; ++i)
        m_aoLevels[static_cast<std::size_t>(i)].m_oPool = SPool();
    Scene_CObject* poRoot = m_spActor->GetModelRoot();
    // A name the model lacks gives null, and m_fn_vBakeFrame then leaves that node's transform at
    // its default.
    for (int n = 0; n < eNode_Count; ++n)
        m_apoNamedNodes[static_cast<std::size_t>(n)] = poRoot->GetObjectByName(s_aszNamedNodes[n]);
}

// Null for a level without a mesh. The limit is the smaller of the two counts, because there may
// be more meshes than pools.
Scene_CTriShape* IRC2_CAnimationManager::m_fn_poGetMesh(int _iLevel) const
{
    return _iLevel >= 0 && _iLevel < std::min(m_fn_iGetNumMeshes(), s_iMaxLevels) ? m_vecMeshes[static_cast<std::size_t>(_iLevel)].get() : nullptr;
}

// --- Pools ---

Scene_TPointer<Scene_CTriShapeData> IRC2_CAnimationManager::m_fn_spAcquire(int _iLevel)
{
    Scene_CTriShape* poMesh = m_fn_poGetMesh(_iLevel);
    if (poMesh == nullptr)
        return nullptr;
    SPool& roPool = m_aoLevels[static_cast<std::size_t>(_iLevel)].m_oPool;
    // Counted for a reused buffer and for a new copy alike; m_fn_vRelease counts it back. A pool
    // that runs dry therefore grows by one copy.
    ++roPool.m_iUsed;
    if (!roPool.m_dqFree.empty())
    {
        --roPool.m_iFree;
        // The reference is taken before the pop, which could otherwise destroy the buffer. The
        // buffer still holds the vertices of an earlier frame, so the baker must overwrite them.
        Scene_TPointer<Scene_CTriShapeData> spBuffer = roPool.m_dqFree.front();
        roPool.m_dqFree.pop_front();
        return spBuffer;
    }
    return fnCopy(*poMesh);
}

// The level must be the one the buffer was acquired from, or the counts of both pools go wrong.
// The queue takes a reference of its own, so the caller may drop his afterwards.
void IRC2_CAnimationManager::m_fn_vRelease(int _iLevel, Scene_CTriShapeData* _poBuffer)
{
    if (_iLevel < 0 || _iLevel >= s_iMaxLevels || _poBuffer == nullptr)
        return;
    SPool& roPool = m_aoLevels[static_cast<std::size_t>(_iLevel)].m_oPool;
    ++roPool.m_iFree;
    --roPool.m_iUsed;
    VZ_ASSERT(_poBuffer->GetVertexCount() == roPool.m_iNumVertices, "not the expected vertex count number");
    VZ_ASSERT(_poBuffer->GetTriangleCount() == roPool.m_iNumTris, "not the expected triangle count number");
    roPool.m_dqFree.emplace_back(_poBuffer);
}

int IRC2_CAnimationManager::m_fn_iGetPoolUsed(int _iLevel) const
{
    return _iLevel >= 0 && _iLevel < s_iMaxLevels ? m_aoLevels[static_cast<std::size_t>(_iLevel)].m_oPool.m_iUsed : 0;
}

int IRC2_CAnimationManager::m_fn_iGetPoolFree(int _iLevel) const
{
    return _iLevel >= 0 && _iLevel < s_iMaxLevels ? m_aoLevels[static_cast<std::size_t>(_iLevel)].m_oPool.m_iFree : 0;
}

// --- Slots and baking ---

int IRC2_CAnimationManager::m_fn_iTakeSlot()
{
    if (m_dqFreeSlots.empty())
    {
        // Every slot in use: the one closest to its end goes first.
        int iOldest = 0;
        // The strict comparison keeps the lowest index on a tie: lives of 0.4, -0.2 and -0.2 give
        // slot 1.
        for (int i = 1; i < s_iNumSlots; ++i)
            if (m_aoSlots[static_cast<std::size_t>(i)].m_fLife < m_aoSlots[static_cast<std::size_t>(iOldest)].m_fLife)
                iOldest = i;
        // The queue was empty, so the slot freed here is the one taken next.
        m_fn_vFreeSlot(iOldest);
    }
    const int iSlot = m_dqFreeSlots.front();
    m_dqFreeSlots.pop_front();
    return iSlot;
}

// The buffers go back before the frames are cleared, while the slot still references them. Level
// and key are reset last, because the release and the map entry's removal need them. A key of -1
// marks the slot as free.
void IRC2_CAnimationManager::m_fn_vFreeSlot(int _iSlot)
{
    SSlot& roSlot = m_aoSlots[static_cast<std::size_t>(_iSlot)];
    for (SFrame& roFrame : roSlot.m_vecFrames)
        m_fn_vRelease(roSlot.m_iLevel, roFrame.m_spData.get());
    roSlot.m_vecFrames.clear();
    if (roSlot.m_iLevel >= 0 && roSlot.m_iLevel < s_iMaxLevels)
        m_aoLevels[static_cast<std::size_t>(roSlot.m_iLevel)].m_mapSlots.erase(roSlot.m_iKey);
    roSlot.m_iKey = -1;
    roSlot.m_iLevel = -1;
    m_dqFreeSlots.push_back(_iSlot);
}

// Poses the shared actor at the given time and stores the deformed mesh as one more frame of the
// slot.
void IRC2_CAnimationManager::m_fn_vBakeFrame(int _iLevel, float _fTime, SSlot& _roSlot)
{
    Scene_CObject* poRoot = m_spActor->GetModelRoot();
    // The actor moves the bones and the root then passes the new transforms down the tree. Both
    // must come before the skin is deformed and the nodes are read.
    m_spActor->Update(_fTime);
    poRoot->Update(_fTime, false);
    Scene_CTriShape& roMesh = *m_vecMeshes[static_cast<std::size_t>(_iLevel)];
    const Scene_CGeometryData& roBind = *roMesh.GetModelData();
    SFrame oFrame;
    oFrame.m_spData = m_fn_spAcquire(_iLevel);
    const int iCount = std::min(roBind.GetVertexCount(), oFrame.m_spData->GetVertexCount());
    // Normals are deformed only when bind mesh and buffer both have one per position; otherwise
    // null is passed for them.
    const bool bNormals = roBind.m_vecNormals.size() == roBind.m_vecPositions.size() &&
                          oFrame.m_spData->m_vecNormals.size() == oFrame.m_spData->m_vecPositions.size();
    if (Scene_CSkinInstance* poSkin = roMesh.GetSkinInstance())
        poSkin->Deform(roBind.m_vecPositions.data(), bNormals ? roBind.m_vecNormals.data() : nullptr, iCount,
                       oFrame.m_spData->m_vecPositions.data(), bNormals ? oFrame.m_spData->m_vecNormals.data() : nullptr);
    // The reused buffer still has the bound of its old vertices.
    oFrame.m_spData->UpdateBound();
    oFrame.m_spData->MarkAsChanged(Scene_CGeometryData::ePositions | Scene_CGeometryData::eNormals);
    // The transforms are copied into the frame because the actor moves on with the next one.
    for (int n = 0; n < eNode_Count; ++n)
        if (m_apoNamedNodes[static_cast<std::size_t>(n)] != nullptr)
            oFrame.m_aoNodes[static_cast<std::size_t>(n)] = m_apoNamedNodes[static_cast<std::size_t>(n)]->GetWorldTransform();
    ++m_lSkinnedFrames;
    _roSlot.m_vecFrames.push_back(std::move(oFrame));
}

// Equal codes bake one animation, different codes a transition lasting the mean of both lengths.
// Lengths of 1 s and 2 s give 1.5 s, which at 16 frames per second makes 24 frames. Answers the
// slot, or -1 for a code the model does not have.
int IRC2_CAnimationManager::m_fn_iBake(int _iLevel, int _iKey, int _iFrom, int _iTo, float _fLife)
{
    Scene_CControllerSequence* poFrom = m_spActor->GetSequence(static_cast<std::uint32_t>(_iFrom));
    Scene_CControllerSequence* poTo = m_spActor->GetSequence(static_cast<std::uint32_t>(_iTo));
    if (!VZ_CHECK(_iFrom >= 0 && _iTo >= 0 && poFrom != nullptr && poTo != nullptr, "an animation code the rider model does not have"))
        return -1;
    const bool bTransition = _iFrom != _iTo;
    const float fLength = bTransition ? 0.5f * (poFrom->GetLength() + poTo->GetLength()) : poFrom->GetLength();
    const float fFps = s_afFrameRateMultiplier[_iLevel] * s_fFramesPerSecond;
    // At least one frame, even for a sequence without length, as the lookup takes a remainder by
    // this number.
    const int iNumFrames = std::max(1, static_cast<int>(fLength * fFps));

    // Taken only after the codes are checked, so a refused bake costs no slot. It may free another
    // slot, and pointers to that slot's frames are void from here on.
    const int iSlot = m_fn_iTakeSlot();
    SSlot& roSlot = m_aoSlots[static_cast<std::size_t>(iSlot)];
    roSlot.m_iKey = _iKey;
    roSlot.m_iLevel = _iLevel;
    roSlot.m_fLength = fLength;
    roSlot.m_vecFrames.clear();

    m_spActor->Reset();
    const float fFromFrequency = poFrom->GetFrequency();
    const float fToFrequency = poTo->GetFrequency();
    if (bTransition)
    {
        // Both run over the mean length while a cross-fades into b.
        if (poTo->GetLength() > 0.0f)
            poFrom->SetFrequency(fLength / poTo->GetLength());
        if (poFrom->GetLength() > 0.0f)
            poTo->SetFrequency(fLength / poFrom->GetLength());
        // The first sequence starts at full weight without a fade; only then is the second faded
        // in over the whole length.
        m_spActor->SetTargetAnimation(static_cast<std::uint32_t>(_iFrom), 0.0f);
        m_spActor->SetTargetAnimation(static_cast<std::uint32_t>(_iTo), fLength);
    }
    else
        m_spActor->SetTargetAnimation(static_cast<std::uint32_t>(_iFrom), 0.0f);
    // The frames start at 0 and stop one step before the end: 24 frames over 1.5 s lie at 0,
    // 0.0625 and so on up to 1.4375. The end itself is left out, since the next pass begins there.
    for (int k = 0; k < iNumFrames; ++k)
        m_fn_vBakeFrame(_iLevel, static_cast<float>(k) * fLength / static_cast<float>(iNumFrames), roSlot);
    // The sequences are shared: the next bakes find them at their own pace.
    poFrom->SetFrequency(fFromFrequency);
    poTo->SetFrequency(fToFrequency);
    m_spActor->Reset();

    // Entered once the frames are complete, so a key in the map leads to a finished bake.
    m_aoLevels[static_cast<std::size_t>(_iLevel)].m_mapSlots[_iKey] = iSlot;
    roSlot.m_fLife = _fLife;
    return iSlot;
}

// A hit renews the slot's life, so an animation asked for regularly stays baked. A miss bakes it
// during the call, which costs far more. May answer -1, as m_fn_iBake does.
int IRC2_CAnimationManager::m_fn_iUseSlot(int _iLevel, int _iKey, int _iFrom, int _iTo, float _fLife)
{
    std::map<int, int>& rmapSlots = m_aoLevels[static_cast<std::size_t>(_iLevel)].m_mapSlots;
    const auto itFound = rmapSlots.find(_iKey);
    if (itFound != rmapSlots.end())
    {
        m_aoSlots[static_cast<std::size_t>(itFound->second)].m_fLife = _fLife;
        return itFound->second;
    }
    return m_fn_iBake(_iLevel, _iKey, _iFrom, _iTo, _fLife);
}

// Finds the frame for the state's clock and moves the codes on when an animation ends. The state
// is changed in place, so the caller has to store its codes and start time again.
const IRC2_CAnimationManager::SFrame* IRC2_CAnimationManager::m_fn_poGetFrame(int /*_iRider*/, IRC2_SAnimState& _roState, int _iLevel)
{
    if (m_fn_poGetMesh(_iLevel) == nullptr)
        return nullptr;
    const SFrame* poFrame = nullptr;
    // Four tries are enough for the longest chain of blendable codes. With A going into B and the
    // loop L called, the state passes through A to B, B, B to L and L, and the fourth lookup
    // returns L.
    for (int iTry = 0; iTry < s_iMaxLookups; ++iTry)
    {
        int iSlot = -1;
        // A transition is baked only between two codes that can blend. Otherwise the current
        // animation plays alone under its own code as key.
        if (_roState.m_iCurrent != _roState.m_iNext && IRC2_CCyclist::s_fn_bCanBlendAnimCode(_roState.m_iCurrent) &&
            IRC2_CCyclist::s_fn_bCanBlendAnimCode(_roState.m_iNext))
            iSlot = m_fn_iUseSlot(_iLevel, s_fn_iTransitionKey(_roState.m_iCurrent, _roState.m_iNext), _roState.m_iCurrent, _roState.m_iNext,
                                  s_fTransitionLife);
        else
            iSlot = m_fn_iUseSlot(_iLevel, _roState.m_iCurrent, _roState.m_iCurrent, _roState.m_iCurrent, s_fAnimationLife);
        // A bake may have reclaimed the slot of the frame found before: nothing is shown then.
        if (iSlot < 0)
            return nullptr;
        const SSlot& roSlot = m_aoSlots[static_cast<std::size_t>(iSlot)];
        const int iNumFrames = static_cast<int>(roSlot.m_vecFrames.size());
        if (iNumFrames == 0)
            return nullptr;
        const float fTime = _roState.m_fClock - _roState.m_fStart;
        VZ_ASSERT(fTime >= 0.0f, "time should be positive");
        // Whole lengths are not taken off yet: 24 frames over 1.5 s give 16 at 1 s and 32 at 2 s.
        // A slot without length stays at frame 0.
        const float fIndex = roSlot.m_fLength > 0.0f ? static_cast<float>(iNumFrames) * fTime / roSlot.m_fLength : 0.0f;
        // Far beyond the range (a clock gone wild) counts as the end.
        long lIndex = std::isfinite(fIndex) ? static_cast<long>(std::clamp(fIndex, -1e9f, 1e9f)) : 0;
        // Past its end the loop animation goes to frame 0, whatever the excess. Other animations
        // wrap by the remainder, so index 30 of 24 frames shows frame 6.
        if (_roState.m_iCurrent == _roState.m_iLoop && lIndex >= iNumFrames)
            lIndex = 0;
        lIndex %= iNumFrames;
        if (lIndex < 0)
        {
            VZ_REPORT("iIndex>=0", "index should not be negative");
            lIndex += iNumFrames;
        }
        poFrame = &roSlot.m_vecFrames[static_cast<std::size_t>(lIndex)];
        const bool bAllEqual = _roState.m_iTarget == _roState.m_iCurrent && _roState.m_iCurrent == _roState.m_iNext;
        // Frame 0 alone could also mean that play has just begun; having run for half the length
        // tells the end from the start. With all three codes equal there is nothing to move on to.
        const bool bEnded = lIndex == 0 && fTime >= 0.5f * roSlot.m_fLength && !bAllEqual;
        // A call for the loop does not wait for the end of the current animation.
        const bool bLoopCalled = _roState.m_iTarget == _roState.m_iLoop && _roState.m_iCurrent != _roState.m_iLoop;
        if (!bEnded && !bLoopCalled)
            return poFrame;
        // End of play: the next one starts now.
        _roState.m_fStart = _roState.m_fClock;
        // Codes that cannot blend jump straight to the target. Otherwise play moves one step: from
        // A alone with target C, next becomes C and the transition plays; when it ends, C becomes
        // current.
        if (!IRC2_CCyclist::s_fn_bCanBlendAnimCode(_roState.m_iCurrent) || !IRC2_CCyclist::s_fn_bCanBlendAnimCode(_roState.m_iTarget))
            _roState.m_iCurrent = _roState.m_iNext = _roState.m_iTarget;
        else if (_roState.m_iCurrent == _roState.m_iNext)
            _roState.m_iNext = _roState.m_iTarget;
        else
            _roState.m_iCurrent = _roState.m_iNext;
    }
    // Reached when the tries ran out; the frame belongs to the last slot looked up, so no later
    // bake has reclaimed it.
    return poFrame;
}

// Copies the rider's codes and times into a state, looks up the frame and writes back what the
// lookup moved on. The first child of the rider's node must be a shape, as m_fn_spCreateRiderNode
// makes it; otherwise nothing happens and the answer is null.
const IRC2_CAnimationManager::SFrame* IRC2_CAnimationManager::m_fn_poAnimateRider(int _iRider, IRC2_CCyclist& _roCyclist)
{
    const Scene_TPointer<Scene_CNode> spNode = _roCyclist.m_fn_spGetNode();
    Scene_CObject* poChild = spNode && spNode->GetChildCount() > 0 ? spNode->GetAt(0) : nullptr;
    auto* poShape = dynamic_cast<Scene_CTriShape*>(poChild);
    if (poShape == nullptr || m_vecMeshes.empty())
        return nullptr;
    // A level beyond the last mesh uses the last one.
    const int iLevel = std::clamp(_roCyclist.m_fn_iGetLODLevel(), 0, m_fn_iGetNumMeshes() - 1);
    IRC2_SAnimState oState;
    oState.m_iTarget = _roCyclist.m_fn_iGetTargetAnimCode();
    oState.m_iCurrent = _roCyclist.m_fn_iGetCurrentAnimCode();
    oState.m_iNext = _roCyclist.m_fn_iGetNextAnimCode();
    oState.m_fClock = _roCyclist.m_fn_fGetAnimTime();
    oState.m_fStart = _roCyclist.m_fn_fGetPlayStart();
    oState.m_iLoop = _roCyclist.m_fn_iGetAnimCode(IRC2_eAnimSlot_Loop);
    const SFrame* poFrame = m_fn_poGetFrame(_iRider, oState, iLevel);
    // Written back even without a frame, so a step already made is not repeated at the next call.
    _roCyclist.m_fn_vSetCurrentAnimCode(oState.m_iCurrent);
    _roCyclist.m_fn_vSetNextAnimCode(oState.m_iNext);
    _roCyclist.m_fn_vSetPlayStart(oState.m_fStart);
    // The shape points at the baked buffer without copying it, so riders at the same frame share
    // one. Without a frame it keeps the data it had.
    if (poFrame != nullptr)
        poShape->SetModelData(poFrame->m_spData.get());
    return poFrame;
}

// Answers null when the code cannot be baked at level 0.
Scene_TPointer<Scene_CNode> IRC2_CAnimationManager::m_fn_spCreateRiderNode(int _iCurrentCode)
{
    IRC2_SAnimState oState;
    // With all codes equal the lookup starts no transition and returns after one try.
    oState.m_iTarget = oState.m_iCurrent = oState.m_iNext = oState.m_iLoop = _iCurrentCode;
    const SFrame* poFrame = m_fn_poGetFrame(-1, oState, 0);
    if (poFrame == nullptr)
        return nullptr;
    Scene_TPointer<Scene_CNode> spNode = new Scene_CNode;
    spNode->SetName("cycliste_node");
    auto* poShape = new Scene_CTriShape(poFrame->m_spData.get());
    poShape->SetName("cycliste");
    poShape->SetShaderName(s_szShader);
    // The shape must be the first child, where m_fn_poAnimateRider looks for it.
    spNode->AttachChild(poShape);
    spNode->SetSelectiveUpdate(true);
    spNode->UpdateProperties();
    spNode->UpdateEffects();
    spNode->Update(0.0f);
    // The node starts hidden; whoever uses it has to clear this flag.
    spNode->SetAppCulled(true);
    return spNode;
}

// --- Cache ---

void IRC2_CAnimationManager::m_fn_vUpdate(float _fDt)
{
    // Prints in every update while the key is held.
    if (RegFire1(GFIsKeyDown(), s_iKeyHome) != 0)
    {
        Log_fnPrintf("frame stats:\n");
        for (const SLevel& roLevel : m_aoLevels)
            if (roLevel.m_oPool.m_bMade)
                Log_fnPrintf("\tframe stats (%i vertices):\n\tused : %i\n\tfree : %i\n", roLevel.m_oPool.m_iNumVertices, roLevel.m_oPool.m_iUsed,
                             roLevel.m_oPool.m_iFree);
    }
    for (int i = 0; i < s_iNumSlots; ++i)
    {
        SSlot& roSlot = m_aoSlots[static_cast<std::size_t>(i)];
        // A free slot has level -1, which must not reach the array index below.
        if (roSlot.m_iKey < 0)
            continue;
        roSlot.m_fLife -= _fDt;
        const SPool& roPool = m_aoLevels[static_cast<std::size_t>(roSlot.m_iLevel)].m_oPool;
        // An expired slot is kept until its buffers are needed. With 12 used and 8 free, freeing a
        // slot of 4 frames gives 8 and 12, and the next expired slot of that level stays. Its life
        // sinks further, which makes it an early choice in m_fn_iTakeSlot.
        if (roSlot.m_fLife < 0.0f && roPool.m_iFree < roPool.m_iUsed)
            m_fn_vFreeSlot(i);
    }
}

// Answers 0 for an unknown level or a key not baked, and bakes nothing itself.
int IRC2_CAnimationManager::m_fn_iGetNumFrames(int _iLevel, int _iKey) const
{
    if (_iLevel < 0 || _iLevel >= s_iMaxLevels)
        return 0;
    const std::map<int, int>& rmapSlots = m_aoLevels[static_cast<std::size_t>(_iLevel)].m_mapSlots;
    const auto itFound = rmapSlots.find(_iKey);
    return itFound != rmapSlots.end() ? static_cast<int>(m_aoSlots[static_cast<std::size_t>(itFound->second)].m_vecFrames.size()) : 0;
}

// A negative life belongs to a slot that has expired but is still cached, while 0 is also the
// answer for a key not baked. Reading it does not renew the life.
float IRC2_CAnimationManager::m_fn_fGetLife(int _iLevel, int _iKey) const
{
    if (_iLevel < 0 || _iLevel >= s_iMaxLevels)
        return 0.0f;
    const std::map<int, int>& rmapSlots = m_aoLevels[static_cast<std::size_t>(_iLevel)].m_mapSlots;
    const auto itFound = rmapSlots.find(_iKey);
    return itFound != rmapSlots.end() ? m_aoSlots[static_cast<std::size_t>(itFound->second)].m_fLife : 0.0f;
}
