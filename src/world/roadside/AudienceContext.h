// What the audience keeps program-wide: the camera the spectators' behaviours look from and the
// running spectators they make way for (the controller publishes both every frame), the node the
// race client finds the audience controller on, and the audience generator every spectator draws
// from (seed 0). Tests reset it.
#pragma once

#include "core/tools/Random.h"
#include "scene/Camera.h"
#include "scene/Node.h"

#include <memory>
#include <vector>

class AudienceActor;

struct AudienceContext
{
    Scene_TPointer<Scene_CCamera> m_spCamera;
    Scene_TPointer<Scene_CNode> m_spControlerNode;
    // The running spectators of the controller that last published (not held).
    const std::vector<std::unique_ptr<AudienceActor>>* m_pvecRunners = nullptr;
    CRandomUnique m_oRandom{0};
};

AudienceContext& AudienceContext_fnGet();
// Forgets the camera, the runners and the controller's node, and seeds the generator anew.
void AudienceContext_fnReset();
