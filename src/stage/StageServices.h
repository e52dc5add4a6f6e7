// What the stage asks of the framework and of the audience, until those are built here: the
// rendering context's dome-light switch, the renderer's main light and shadow direction, the
// audience controller node and the spectators' animation sets. Each keeps what it is told, so
// that the stage's use of it can be seen.
#pragma once

#include "platform/scene/Node.h"

#include <vector>

class CStageData;

class GFContext
{
public:
    static GFContext& GetInstance();
    // Set when the configured pixel-shader model allows dome lights.
    bool m_bDomeLightSupport = false;
};

class GFRenderingProcess
{
public:
    static GFRenderingProcess& GetInstance();
    // Forgets the cached main light, so that the next frame looks it up again.
    void ResetMainLight() { ++m_iNumMainLightResets; }
    void SetShadowData(float _fX, float _fY, float _fZ);

    int m_iNumMainLightResets = 0;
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
