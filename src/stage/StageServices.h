// What the stage asks of the framework and of the audience, until those are built here: the
// rendering context's dome-light switch and shader versions, the renderer's main light, shadow
// direction and geometry precache, the hard-drive cache, the audience controller node, the
// audience data, the spectators' animation sets and the road-border builder's random generator.
// Each keeps what it is told, so that the stage's use of it can be seen.
#pragma once

#include "scene/Node.h"

#include <vector>

class CRandom;
class CStageData;

class GFContext
{
public:
    static GFContext& GetInstance();
    // Set when the configured pixel-shader model allows dome lights.
    bool m_bDomeLightSupport = false;
    // A renderer with a shader library, and the shader versions it was asked for (major in the
    // high byte, minor in the low one: 0x0200 is 2.0).
    bool m_bRendererWithShaderLibrary = false;
    unsigned m_uiPixelShaderVersion = 0;
    unsigned m_uiVertexShaderVersion = 0;
};

class GFRenderingProcess
{
public:
    static GFRenderingProcess& GetInstance();
    // Forgets the cached main light, so that the next frame looks it up again.
    void ResetMainLight() { ++m_iNumMainLightResets; }
    void SetShadowData(float _fX, float _fY, float _fZ);
    // Hands a geometry's vertices to the renderer ahead of its first frame.
    void PrecacheGeometry(const Scene_CGeometry*) { ++m_iNumPrecached; }

    int m_iNumMainLightResets = 0;
    int m_iNumPrecached = 0;
    float m_afShadowData[3] = {0.0f, 0.0f, 0.0f};
};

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
// StageBuilder_Release deletes it.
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
