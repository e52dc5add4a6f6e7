// The selection of the player's riders, picking on the screen, the active rider, the podium's
// riders and the few race values the race screens read of the stage and the weather.
#include "race/client/RaceAbstract.h"

#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "framework/signals/FrameworkSignals.h"
#include "race/client/Team.h"
#include "scene/Camera.h"
#include "stage/StageData.h"

#include <cmath>

namespace {

// Keeps the player's selected riders in one set, which the bit field, the screen window and
// picking by click all refill, each emptying it first. Bits stand for a rider's index in the user
// team, 0 to 8, so without a user team the bit field and the window change nothing. The other
// methods are small guarded accessors for the wind, place names and the podium.
constexpr int g_iMaxSelectionBit = 8;

} // namespace

float IRC2_CRace_Abstract::m_fn_fGetWindSpeed() const
{
    return std::sqrt(m_oWind.x * m_oWind.x + m_oWind.y * m_oWind.y);
}

std::string IRC2_CRace_Abstract::m_fn_strGetPlaceName(float _fPosition) const
{
    std::string strName;
    // A failed lookup clears the string, so nothing it may have written is returned; without a
    // stage the name is empty too.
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
    // The set may still hold riders of the former team, so it is emptied even when the new team is
    // null.
    m_setSelection.clear();
}

int IRC2_CRace_Abstract::m_fn_iGetSelectionBitField() const
{
    int iBits = 0;
    for (const IRC2_CCyclist* poCyclist : m_setSelection)
        if (poCyclist->m_fn_iGetIndexInTeam() >= 0 && poCyclist->m_fn_iGetIndexInTeam() <= g_iMaxSelectionBit)
            iBits |= 1 << poCyclist->m_fn_iGetIndexInTeam();
    return iBits;
}

void IRC2_CRace_Abstract::m_fn_vSetSelectionBitField(int _iBits)
{
    if (m_poUserTeam == nullptr)
        return;
    m_setSelection.clear();
    // Bits past the team's size are ignored: the value 5 selects riders 0 and 2. Reading the same
    // bits back relies on the rider at place k having k as his index in the team.
    for (int k = 0; k <= g_iMaxSelectionBit && k < m_poUserTeam->m_fn_iGetNumCyclists(); ++k)
        if ((_iBits & (1 << k)) != 0)
            m_setSelection.insert(m_poUserTeam->m_fn_poGetCyclist(k));
}

void IRC2_CRace_Abstract::m_fn_vSelectCyclistsInWindow(int _iLeft, int _iTop, int _iRight, int _iBottom)
{
    if (m_poUserTeam == nullptr)
        return;
    // Emptied before the camera is asked for, so without a camera nobody stays selected.
    m_setSelection.clear();
    const Scene_CCamera* poCamera = RegFire1(GetViewportCamera(), 0);
    if (poCamera == nullptr)
        return;
    // The window's pixels become fractions of the screen. The vertical ones are turned over
    // because the camera's fractions are compared growing upwards: pixel row 0 becomes 1, so the
    // window's bottom gives the low bound. The edges must come in order, or nobody fits between
    // them.
    const float fLeft = static_cast<float>(_iLeft) / s_iScreenWidth;
    const float fRight = static_cast<float>(_iRight) / s_iScreenWidth;
    const float fLow = 1.0f - static_cast<float>(_iBottom) / s_iScreenHeight;
    const float fHigh = 1.0f - static_cast<float>(_iTop) / s_iScreenHeight;
    for (int k = 0; k < m_poUserTeam->m_fn_iGetNumCyclists(); ++k)
    {
        IRC2_CCyclist* poCyclist = m_poUserTeam->m_fn_poGetCyclist(k);
        float fX = 0.0f;
        float fY = 0.0f;
        if (poCyclist == nullptr || !poCamera->WorldPtToScreenPt(poCyclist->m_fn_roGetWorldPosition(), fX, fY))
            continue;
        if (fLeft <= fX && fX <= fRight && fLow <= fY && fY <= fHigh)
            m_setSelection.insert(poCyclist);
    }
}

int IRC2_CRace_Abstract::m_fn_iHighlightCyclist(int _iX, int _iY)
{
    m_iHighlighted = m_oWorld.m_fn_iPickCyclist(0, _iX, _iY, s_iScreenWidth, s_iScreenHeight);
    return m_iHighlighted;
}

int IRC2_CRace_Abstract::m_fn_iPickCyclist(int _iX, int _iY, int _bMakeActive)
{
    const int iIndex = m_oWorld.m_fn_iPickCyclist(0, _iX, _iY, s_iScreenWidth, s_iScreenHeight);
    IRC2_CCyclist* poCyclist = m_fn_poGetCyclist(iIndex);
    // Without the flag the call only answers the index, or -1 for nobody, and leaves the selection
    // and the active rider alone.
    if (poCyclist == nullptr || !_bMakeActive)
        return poCyclist != nullptr ? iIndex : -1;
    m_setSelection.clear();
    m_fn_vSetActiveCyclist(poCyclist);
    // A rider of another team becomes active but is not selected, which leaves the selection
    // empty.
    if (m_poUserTeam != nullptr && poCyclist->m_fn_poGetTeam() == m_poUserTeam)
        m_setSelection.insert(poCyclist);
    return iIndex;
}

void IRC2_CRace_Abstract::m_fn_vPodiumSetCyclist(int _iStep, int _iCyclistID)
{
    if (!VZ_CHECK(_iStep >= 0 && _iStep < 3, "the podium has three steps: nobody placed"))
        return;
    m_aiPodium[_iStep] = _iCyclistID;
}

int IRC2_CRace_Abstract::m_fn_iGetPodiumCyclist(int _iStep) const
{
    // Steps run from 0 to 2; any other answers 0, as m_fn_vPodiumSetCyclist stores nothing for it.
    return _iStep >= 0 && _iStep < 3 ? m_aiPodium[_iStep] : 0;
}
