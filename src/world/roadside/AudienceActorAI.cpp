// A spectator's behaviour by his type: here, so that the spectator's own code (AudienceActor.cpp)
// needs nothing of the behaviours (AI.cpp), which drive actors.
#include "world/roadside/Actor.h"

#include "core/basic/Assert.h"
#include "world/roadside/AI.h"

void AudienceActor::SetAudienceType(int _iType)
{
    AI* poAI = nullptr;
    switch (_iType)
    {
    case AudienceActor_eStatic:
        poAI = new AudienceAIWait(this);
        break;
    case AudienceActor_eWiding:
        poAI = new AudienceAIWiding(this);
        break;
    case AudienceActor_eRunning:
    case AudienceActor_eRunningDiablo:
        poAI = new AudienceAIRunning(this);
        break;
    default:
        VZ_ASSERT(false, "Error : unccoded case of audience type");
        return;
    }
    m_iType = _iType;
    SetAI(poAI);
}
