// One spectator character with its animations baked: every animation, and the cross-fades between
// pairs of them, played once on the CPU through the actor manager and each sampled pose kept as a
// static mesh of its own ("baked frame"), per level of detail and per clothing variant. Showing a
// frame points an actor's tri-shape at the baked data: no skinning while the race runs.
//
// A set is read from files named after it (name without extension): the model "<name>.nif",
// the actor file "<name>.kfm" (which names the model and one ".kf" per sequence, ids 0 to the
// number of animations - 1) and the clothing "<name>_1.dds" ... "<name>_10.dds" (the first
// missing one ends the list). Levels of detail are the model's objects "<title>_LOD1" ...
// "<title>_LOD8", each holding a skinned tri-shape as its first child; a model without them is
// one level, the first child of the root's first child.
#pragma once

#include "scene/Node.h"
#include "scene/TexturingProperty.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CStageData;
class Scene_CTriShapeData;

class AnimSet
{
public:
    static constexpr int s_iMaxTextures = 10;
    static constexpr int s_iMaxLods = 8;
    static constexpr float s_fDefaultFps = 30.0f;
    static constexpr float s_fDefaultTransitionTime = 0.2f;

    explicit AnimSet(CStageData* _poStage);
    ~AnimSet();
    AnimSet(const AnimSet&) = delete;
    AnimSet& operator=(const AnimSet&) = delete;

    // Bakes the set; 1 on success, 0 (reported) on failure. _pvecTransitionPairs lists the
    // (from, to) cross-fades to bake (null: every pair). The counters, when given, grow by the
    // bytes and the vertices baked.
    int Load(const std::string& _strName, int _iNumAnims, float _fFps, float _fTransitionTime,
             const std::vector<std::pair<int, int>>* _pvecTransitionPairs = nullptr, std::uint64_t* _puiBytes = nullptr,
             std::uint64_t* _puiVertices = nullptr);

    // The baked node of (from, to, frame, lod) for a clothing variant, frame and lod brought
    // within those baked. With a null node, the baked node itself; with an actor's node, the frame
    // bound to it (its tri-shape takes the baked data, its properties the baked ones) and the
    // node. Null for a variant out of range or an entry not baked.
    Scene_CNode* SampleFrame(Scene_CNode* _poNode, int _iFrom, int _iTo, int _iFrame, int _iTexture, int _iLod) const;
    // The frame of (from, to) at a time (wrapped to the entry's length) and the level of detail
    // for a distance (0 up to 20, then rising to the last but one at 100). Null, reported, for
    // bad indices; null for an entry not baked.
    Scene_CNode* GetFrameAtTime(Scene_CNode* _poNode, int _iFrom, int _iTo, float _fTime, int _iTexture, float _fDistance) const;
    Scene_CNode* GetAnimNode(Scene_CNode* _poNode, int _iAnim, float _fTime, int _iTexture, float _fDistance) const
    {
        return GetFrameAtTime(_poNode, _iAnim, _iAnim, _fTime, _iTexture, _fDistance);
    }

    // Seconds of an entry (frames / fps); -1 out of range.
    float GetAnimLength(int _iFrom, int _iTo) const;
    float GetAnimLength(int _iAnim) const { return GetAnimLength(_iAnim, _iAnim); }
    // Frames of an entry; -1 out of range.
    int GetNumFrames(int _iFrom, int _iTo) const;
    int GetNumFrames(int _iAnim) const { return GetNumFrames(_iAnim, _iAnim); }
    // Levels of detail of a frame of an animation; -1 out of range.
    int GetNumLods(int _iAnim, int _iFrame) const;
    // The animations baked (none before a successful load).
    int GetNumAnims() const { return static_cast<int>(m_vAnim.size()); }
    int GetNumTextures() const { return static_cast<int>(m_vTextures.size()); }
    float GetFps() const { return m_fFps; }
    float GetTransitionTime() const { return m_fTransitionTime; }

    CStageData* GetStageData() const { return m_poStage; }
    void SetStageData(CStageData* _poStage) { m_poStage = _poStage; }
    // Where the flash of a "Photo" set goes off: the right finger in the photo pose.
    const Scene_CPoint3& GetFlashPosition() const { return m_oFlashPosition; }
    const std::string& GetName() const { return m_strName; }

private:
    using Variants = std::vector<Scene_TPointer<Scene_CNode>>;
    // The arrays every frame of a level of detail shares (copied into each frame's data: our
    // geometry data owns its arrays).
    struct SShared
    {
        bool m_bMade = false;
        std::vector<Scene_CColor> m_vecColors;
        std::vector<std::vector<Scene_CTexCoord>> m_vecUVSets;
        std::vector<std::array<std::uint16_t, 3>> m_vecTriangles;
    };

    CStageData* m_poStage;
    std::string m_strName;
    std::vector<Scene_TPointer<Scene_CTexturingProperty>> m_vTextures;
    int m_iNumAnims = 0;
    float m_fFps = s_fDefaultFps;
    float m_fTransitionTime = s_fDefaultTransitionTime;
    // [from][to][frame][lod] -> one node per clothing variant.
    std::vector<std::vector<std::vector<std::vector<Variants>>>> m_vAnim;
    Scene_CPoint3 m_oFlashPosition;
    std::vector<SShared> m_vecShared;
    int m_iNumBaked = 0;
};

// Forgets the program-wide group of baked geometry (at the end of the program).
void AnimSet_ReleaseGeometryGroup();
// Baked geometry data alive in the group.
int AnimSet_fnGetGeometryGroupSize();
