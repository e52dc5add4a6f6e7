// Controllers that animate objects over time.
#include "scene/TimeController.h"

void Scene_CTimeController::Update(float _fTime, Scene_CObject* /*_poTarget*/)
{
    ++m_iNumUpdates;
    m_fLastTime = _fTime;
}
