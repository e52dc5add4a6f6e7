// What the stage asks of the renderer's side and of the audience: the render hooks (dome lights,
// shader versions, main light, shadow data, precache, the disk cache), the audience hooks and the
// road-border builder's random generator. Each keeps what it is told, so that the stage's use
// of it can be seen.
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

// What the stage asks of its audience, which lives above it (the spectators' animation sets
// and their controller): to follow a stage that takes over the built scene of another, to let
// go of a stage that goes, and to release everything at the end of the program. The audience
// installs its hooks when it makes its sets or its controller; without them nothing is asked.
struct StageAudienceHooks
{
    // The controllers and the sets that served _poOld now serve _poNew (null: the stage goes).
    // With _bAll, the sets follow whatever stage they served.
    void (*m_pfnRebind)(const CStageData* _poOld, CStageData* _poNew, bool _bAll) = nullptr;
    // Deletes the animation sets and releases the geometry they share.
    void (*m_pfnRelease)() = nullptr;
};
StageAudienceHooks& StageAudienceHooks_fnGet();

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

// The road-border builder's file-static random generator; a second InitRandom deletes the one
// made before, reports it and makes a new one.
CRandom* RoadBorderBuilder_InitRandom();
CRandom* RoadBorderBuilder_fnGetRandom();
void RoadBorderBuilder_fnDeleteRandom();
