// The selection of the player's riders, picking on the screen, the active rider
// and the few race values the race screens read of the stage and the weather.
#include "raceclient/race/RaceAbstract.h"

#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "raceclient/riders/Team.h"
#include "scene/Camera.h"
#include "signals/FrameworkSignals.h"
#include "stage/StageData.h"

#include <cmath>


float IRC2_CRace_Abstract::m_fn_fGetWindSpeed() const
{
    return std::sqrt(m_oWind.x * m_oWind.x + m_oWind.y * m_oWind.y);
}

std::string IRC2_CRace_Abstract::m_fn_strGetPlaceName(float _fPosition) const
{
    std::string strName;
    if (m_poStage != nullptr && !m_poStage->fnGetPlaceNameAt(_fPosition, strName))
        strName.clear();
    return strName;
}

void IRC2_CRace_Abstract::m_fn_vSetUserTeam(IRC2_CTeam* _poTeam)
{
    m_poUserTeam = _poTeam;
    std::vector<IRC2_CCyclist*> apoRiders;
    if (_poTeam != nullptr)
        for (int k = 0; k < _poTeam->m_fn_iGetNumCyclists(); ++k)
            apoRiders.push_back(_poTeam->m_fn_poGetCyclist(k));
    m_fn_vSetUserTeamCyclists(std::move(apoRiders));
    m_setSelection.clear();
}

void IRC2_CRace_Abstract::s_fn_vGetViewSize(int& _riWidth, int& _riHeight)
{
    _riWidth = RegFire0(GFGetWindowWidth());
    _riHeight = RegFire0(GFGetWindowHeight());
    // Without a window the scripts' virtual screen is the view.
    if (_riWidth <= 0 || _riHeight <= 0)
    {
        _riWidth = s_iScreenWidth;
        _riHeight = s_iScreenHeight;
    }
}
