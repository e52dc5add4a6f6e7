// IRC2_CAnimationManager: the riders animated without skinning each of them. The rider model is
// merged into a few skinned meshes by level of detail (CyclistSkinning.h); each animation, and
// each cross-fade between two, is baked once into frames sampled 16 times per second of
// animation. Showing a rider points his shape at the frame of his animation state and clock.
// Baked animations live in 256 slots, dropped some seconds after their last use; the geometry
// of frames comes from per-level pools filled at start.
#pragma once

#include "scene/ActorManager.h"
#include "scene/Node.h"
#include "scene/TriShape.h"
#include "scene/TriShapeData.h"

#include <array>
#include <deque>
#include <map>
#include <vector>

class IRC2_CCyclist;

// What the frame lookup reads and moves of a rider's animation.
struct IRC2_SAnimState
{
    int m_iTarget = 0;
    int m_iCurrent = 0;
    int m_iNext = 0;
    float m_fClock = 0.0f;
    float m_fStart = 0.0f;
    // The code that loops while the rider waits (his code of animation slot 23).
    int m_iLoop = 0;
};

class IRC2_CAnimationManager
{
public:
    static constexpr const char* s_szCyclistFile = "./TQ_Meshes/Cycliste/cycliste2.kfm";
    static constexpr const char* s_szShader = "RiderBump";
    static constexpr int s_iNumSlots = 256;
    static constexpr int s_iMaxLevels = 5;
    static constexpr int s_iPrefilledBuffers = 30;
    static constexpr float s_fFramesPerSecond = 16.0f;
    static constexpr float s_fAnimationLife = 8.0f;
    static constexpr float s_fTransitionLife = 4.0f;
    // Windows' key code of Home: frame statistics while it is held.
    static constexpr int s_iKeyHome = 36;

    // The three nodes whose pose every frame keeps.
    enum ENamedNode
    {
        eNode_FrontWheel = 0,
        eNode_RearWheel = 1,
        eNode_Head = 2,
        eNode_Count = 3,
    };
    static const char* const s_aszNamedNodes[eNode_Count];

    struct SFrame
    {
        Scene_TPointer<Scene_CTriShapeData> m_spData;
        // Model-space placements of the named nodes at that pose.
        std::array<Scene_CTransform, eNode_Count> m_aoNodes;
    };

    IRC2_CAnimationManager();
    ~IRC2_CAnimationManager();
    IRC2_CAnimationManager(const IRC2_CAnimationManager&) = delete;
    IRC2_CAnimationManager& operator=(const IRC2_CAnimationManager&) = delete;

    // Loads the rider model and prepares its levels ("missing cyclist file" when it cannot be
    // read: no meshes, no frames). The rider-detail option comes from the game's options.
    void m_fn_vInit(bool _bNotRoadRace);
    // The same over an actor already made, with the rider-detail option given.
    void m_fn_vInitWithActor(Scene_CActorManager* _poActor, bool _bNotRoadRace, int _iRiderDetail);

    // The node of a rider model ("cycliste_node", its shape "cycliste" showing frame 0 of the
    // code at level 0), hidden; null without meshes or frames.
    Scene_TPointer<Scene_CNode> m_fn_spCreateRiderNode(int _iCurrentCode);
    // The frame of a rider's state at a level; the state's codes and start move at the end of a
    // play. Null when the animation cannot be baked.
    const SFrame* m_fn_poGetFrame(int _iRider, IRC2_SAnimState& _roState, int _iLevel);
    // Points the rider's displayed shape at his current frame; the frame shown, or null.
    const SFrame* m_fn_poAnimateRider(int _iRider, IRC2_CCyclist& _roCyclist);
    // Ages the cache by the frame time.
    void m_fn_vUpdate(float _fDt);

    // Pools of geometry buffers per level.
    Scene_TPointer<Scene_CTriShapeData> m_fn_spAcquire(int _iLevel);
    void m_fn_vRelease(int _iLevel, Scene_CTriShapeData* _poBuffer);

    int m_fn_iGetNumMeshes() const { return static_cast<int>(m_vecMeshes.size()); }
    Scene_CTriShape* m_fn_poGetMesh(int _iLevel) const;
    Scene_CActorManager* m_fn_poGetActor() const { return m_spActor.get(); }
    int m_fn_iGetNumUsedSlots() const { return s_iNumSlots - static_cast<int>(m_dqFreeSlots.size()); }
    int m_fn_iGetPoolUsed(int _iLevel) const;
    int m_fn_iGetPoolFree(int _iLevel) const;
    // Frames skinned since the start (only bakes skin).
    long m_fn_lGetNumSkinnedFrames() const { return m_lSkinnedFrames; }
    // The frames baked for a key at a level (0 when none), and a slot's remaining life.
    int m_fn_iGetNumFrames(int _iLevel, int _iKey) const;
    float m_fn_fGetLife(int _iLevel, int _iKey) const;
    static int s_fn_iTransitionKey(int _iFrom, int _iTo) { return (_iFrom + 1) * 256 + _iTo; }

private:
    struct SSlot
    {
        int m_iKey = -1;
        int m_iLevel = -1;
        float m_fLength = 0.0f;
        float m_fLife = 0.0f;
        std::vector<SFrame> m_vecFrames;
    };
    struct SPool
    {
        bool m_bMade = false;
        int m_iUsed = 0;
        int m_iFree = 0;
        int m_iNumVertices = 0;
        int m_iNumTris = 0;
        std::deque<Scene_TPointer<Scene_CTriShapeData>> m_dqFree;
    };
    struct SLevel
    {
        std::map<int, int> m_mapSlots;
        SPool m_oPool;
    };

    void m_fn_vPrepareLevels();
    // The slot of a key at a level, baked when missing, its life set; -1 when it cannot be.
    int m_fn_iUseSlot(int _iLevel, int _iKey, int _iFrom, int _iTo, float _fLife);
    int m_fn_iBake(int _iLevel, int _iKey, int _iFrom, int _iTo, float _fLife);
    int m_fn_iTakeSlot();
    void m_fn_vFreeSlot(int _iSlot);
    void m_fn_vBakeFrame(int _iLevel, float _fTime, SSlot& _roSlot);

    Scene_TPointer<Scene_CActorManager> m_spActor;
    std::vector<Scene_TPointer<Scene_CTriShape>> m_vecMeshes;
    std::array<SSlot, s_iNumSlots> m_aoSlots;
    std::deque<int> m_dqFreeSlots;
    std::array<SLevel, s_iMaxLevels> m_aoLevels;
    std::array<Scene_CObject*, eNode_Count> m_apoNamedNodes{};
    long m_lSkinnedFrames = 0;
};
