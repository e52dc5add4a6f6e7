// What the audience keeps program-wide: the camera the spectators' behaviours look from (the
// controller publishes it every frame), the node the race client finds the audience controller
// on, the audience generator every spectator draws from (seed 0) and the animation sets kept
// between stage builds. Tests reset it.
#pragma once

#include "core/tools/Random.h"
#include "scene/Camera.h"
#include "scene/Node.h"

#include <memory>

class AudienceAnim;

struct AudienceContext
{
    Scene_TPointer<Scene_CCamera> m_spCamera;
    Scene_TPointer<Scene_CNode> m_spControlerNode;
    CRandomUnique m_oRandom{0};
    std::unique_ptr<AudienceAnim> m_poAnimSets;
};

AudienceContext& AudienceContext_fnGet();
// Forgets the camera and the controller's node, deletes the kept sets and seeds the generator
// anew; installs the stage's audience hooks.
void AudienceContext_fnReset();
// Installs the hooks through which the stage rebinds and releases its audience.
void AudienceContext_fnInstallStageHooks();
