// What the stage asks of the renderer's side and of the audience: the render hooks (dome lights,
// shader versions, main light, shadow data, precache, the disk cache), the audience controller
// node, the audience data, the spectators' animation sets and the road-border builder's random
// generator. Each keeps what it is told, so that the stage's use of it can be seen.
#pragma once

#include "scene/Node.h"

#include <vector>

class CRandom;
class CStageData;

// What the stage asks of the renderer's side: whether dome lights are drawn, the shader
// versions the renderer was asked for, the main light found again, the shadow data, geometry
// uploaded ahead of its first frame and the disk cache of built scenes released. This base
// keeps what it is told (the stage's tests read it); the program installs one that answers
// from its graphic configuration and hands the rest on.
class StageRenderHooks
{
public:
    virtual ~StageRenderHooks() = default;
    // Set when the chosen vertex-shader model allows dome lights.
    virtual bool IsDomeLightSupported() const { return m_bDomeLightSupport; }
    // A renderer with a shader library, and the shader versions it was asked for (major in the
    // high byte, minor in the low one: 0x0200 is 2.0).
    virtual bool HasShaderLibrary() const { return m_bRendererWithShaderLibrary; }
    virtual unsigned GetPixelShaderVersion() const { return m_uiPixelShaderVersion; }
    virtual unsigned GetVertexShaderVersion() const { return m_uiVertexShaderVersion; }
    // Forgets the cached main light, so that the next frame looks it up again.
    virtual void ResetMainLight() { ++m_iNumMainLightResets; }
    virtual void SetShadowData(float _fX, float _fY, float _fZ);
    // Hands a geometry's vertices to the renderer ahead of its first frame.
    virtual void PrecacheGeometry(const Scene_CGeometry*) { ++m_iNumPrecached; }
    // Deletes the disk cache of built scenes the stage holds, if any (GFHardDriveCache_fnDelete).
    virtual void ReleaseCache();

    bool m_bDomeLightSupport = false;
    bool m_bRendererWithShaderLibrary = false;
    unsigned m_uiPixelShaderVersion = 0;
    unsigned m_uiVertexShaderVersion = 0;
    int m_iNumMainLightResets = 0;
    int m_iNumPrecached = 0;
    int m_iNumCacheReleases = 0;
    float m_afShadowData[3] = {0.0f, 0.0f, 0.0f};
};
// The hooks installed (the recording base until one is), and their installation (null: the
// base again; the caller keeps them).
StageRenderHooks& StageRenderHooks_fnGet();
void StageRenderHooks_fnSet(StageRenderHooks* _poHooks);

// The audience controller node of a built stage, with the stage it serves.
class RoadBorderAudienceControler : public Scene_CNode
{
public:
    CStageData* m_poStage = nullptr;
};

// One set of spectator animations; each knows the current stage.
struct AudienceAnim
{
    CStageData* m_poStage = nullptr;
};

// The spectators' animation sets of the program (owned here, deleted by StageBuilder_Release).
std::vector<AudienceAnim*>& AudienceAnim_fnGetSets();
// Releases the geometry group the baked spectators share; counted.
void AnimSet_ReleaseGeometryGroup();
int AnimSet_fnGetNumGeometryReleases();

// One spectator spot: world place and turn, model and side.
struct AudienceRecord
{
    Scene_CPoint3 m_oPosition;
    Scene_CMatrix3 m_oRotation;
    int m_iModel = 0;
    int m_iSide = 0;
};

// What the road borders of a built stage hold; here, its spectator spots.
class RoadBorderData
{
public:
    void AddAudienceRecord(const AudienceRecord& _roRecord) { m_vecAudience.push_back(_roRecord); }
    const std::vector<AudienceRecord>& GetAudienceRecords() const { return m_vecAudience; }

private:
    std::vector<AudienceRecord> m_vecAudience;
};

// The hard-drive cache of built scenes (the renderer's): the stage builder holds it, with the
// way to delete it that its library gives (GFHardDriveCache::s_fn_vDelete), and
// StageBuilder_Release deletes it through the render hooks' ReleaseCache.
class GFHardDriveCache;
using GFHardDriveCache_tdfnDelete = void (*)(GFHardDriveCache*);
GFHardDriveCache* GFHardDriveCache_fnGet();
// Takes the cache (deleting the one held before).
void GFHardDriveCache_fnSet(GFHardDriveCache* _poCache, GFHardDriveCache_tdfnDelete _pfnDelete);
// Deletes the cache, if any.
void GFHardDriveCache_fnDelete();

// The road-border builder's file-static random generator.
CRandom* RoadBorderBuilder_InitRandom();
CRandom* RoadBorderBuilder_fnGetRandom();
void RoadBorderBuilder_fnDeleteRandom();
