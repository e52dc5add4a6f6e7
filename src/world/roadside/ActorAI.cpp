// An actor's behaviour, which it owns: here, so that the actor's own code (Actor.cpp) needs nothing
// of the behaviours (AI.cpp), which drive actors.
#include "world/roadside/Actor.h"

#include "world/roadside/AI.h"

Actor::~Actor() { delete m_poAI; }

void Actor::SetAI(AI* _poAI)
{
    if (_poAI != m_poAI)
        delete m_poAI;
    m_poAI = _poAI;
}
