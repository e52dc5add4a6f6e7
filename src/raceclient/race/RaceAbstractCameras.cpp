// The client race's cameras as the game reaches them: their set-up at construction, the
// selection of the user team's riders by click, rectangle or bits, and the journal pictures the
// race server asks for.
#include "raceclient/race/RaceAbstract.h"

#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "raceclient/cameras/Selection.h"
#include "raceclient/race/ClientData.h"
#include "raceclient/race/GameWorld.h"
#include "raceclient/riders/Group.h"
#include "scene/Camera.h"
#include "signals/FrameworkSignals.h"
#include "stage/RaceSpline.h"
#include "stage/StageData.h"

#include <algorithm>
#include <cstring>

// Gives the camera manager the race's data, then the viewport's camera with the sprint positions
// and the stage's camera points. Without a stage the points are an empty list, and without a game
// world the root is null.
void IRC2_CRace_Abstract::m_fn_vInitCameras()
{
    m_oCameraManager.m_fn_vSetSources(m_poSpline, &m_oPeloton, &m_oWorld);
    std::vector<float> vecSprints;
    for (int i = 0; i < m_fn_iGetNumSprints(); ++i)
        vecSprints.push_back(m_fn_fGetSprintPosition(i));
    std::vector<float> vecCameraPoints;
    if (m_poStage)
        vecCameraPoints = m_poStage->fnGetCameras3D();
    Scene_CCamera* poCamera = RegFire1(GetViewportCamera(), 0);
    Scene_CNode* poRoot = m_poGameWorld ? m_poGameWorld->m_fn_poGetRoot() : nullptr;
    m_oCameraManager.m_fn_vInit(poCamera, poRoot, vecSprints, vecCameraPoints);
}

// --- Selection ----------------------------------------------------------------------------------

int IRC2_CRace_Abstract::m_fn_iGetSelectionBitField() const
{
    int iBits = 0;
    // Bit n stands for the rider with index n in his team, so riders 0 and 3 give 1 + 8 = 9.
    // Indices from 31 up are left out, as they would reach the sign bit or go past the int.
    for (const IRC2_CCyclist* poCyclist : m_setSelection)
        if (poCyclist && poCyclist->m_fn_iGetIndexInTeam() >= 0 && poCyclist->m_fn_iGetIndexInTeam() < 31)
            iBits |= 1 << poCyclist->m_fn_iGetIndexInTeam();
    return iBits;
}

// The reverse of m_fn_iGetSelectionBitField, except that a bit here means a place in
// m_apoUserTeam. The two agree only while that list is ordered by index in team. With no user team
// the selection stays as it was.
void IRC2_CRace_Abstract::m_fn_vSetSelectionBitField(int _iBits)
{
    if (m_apoUserTeam.empty())
        return;
    m_setSelection.clear();
    constexpr int MAX_SELECTED = 9;
    const int iCount = std::min(static_cast<int>(m_apoUserTeam.size()), MAX_SELECTED);
    // Only bits 0 to 8 can select a rider: 5 takes places 0 and 2, and higher bits are ignored.
    for (int i = 0; i < iCount; ++i)
        if ((_iBits & (1 << i)) && m_apoUserTeam[static_cast<std::size_t>(i)])
            m_setSelection.insert(m_apoUserTeam[static_cast<std::size_t>(i)]);
}

void IRC2_CRace_Abstract::m_fn_vSelectCyclistsInWindow(int _iLeft, int _iTop, int _iRight, int _iBottom)
{
    if (m_apoUserTeam.empty())
        return;
    // The old selection goes before the camera and spline are checked, so without them the result
    // is an empty selection.
    m_setSelection.clear();
    const Scene_CCamera* poCamera = RegFire1(GetViewportCamera(), 0);
    int iWidth = 0;
    int iHeight = 0;
    s_fn_vGetViewSize(iWidth, iHeight);
    if (poCamera && m_poSpline)
        IRC2_fn_vSelectCyclistsInWindow(*poCamera, *m_poSpline, m_apoUserTeam, _iLeft, _iTop, _iRight, _iBottom, iWidth, iHeight,
                                        m_setSelection);
}

int IRC2_CRace_Abstract::m_fn_iHighlightCyclist(int _iX, int _iY)
{
    int iWidth = 0;
    int iHeight = 0;
    s_fn_vGetViewSize(iWidth, iHeight);
    // The pick is kept in m_iHighlighted as well as returned. Unlike m_fn_iPickCyclist, this
    // touches neither the selection nor the followed rider.
    m_iHighlighted = m_oWorld.m_fn_iPickCyclist(0, _iX, _iY, iWidth, iHeight);
    return m_iHighlighted;
}

// Returns the index under the pointer in every case. With _bMakeActive false, or when the index
// names no rider, nothing else changes.
int IRC2_CRace_Abstract::m_fn_iPickCyclist(int _iX, int _iY, bool _bMakeActive)
{
    int iWidth = 0;
    int iHeight = 0;
    s_fn_vGetViewSize(iWidth, iHeight);
    const int iIndex = m_oWorld.m_fn_iPickCyclist(0, _iX, _iY, iWidth, iHeight);
    IRC2_CCyclist* poCyclist = m_fn_poGetCyclist(iIndex);
    if (!poCyclist || !_bMakeActive)
        return iIndex;
    m_setSelection.clear();
    m_oCameraManager.m_fn_vSetFollowedCyclist(poCyclist);
    // Any rider can be followed, but only the user's own can be selected, so a click on a rival
    // leaves the selection empty.
    if (std::find(m_apoUserTeam.begin(), m_apoUserTeam.end(), poCyclist) != m_apoUserTeam.end())
        m_setSelection.insert(poCyclist);
    return iIndex;
}

// --- Camera natives ------------------------------------------------------------------------------

void IRC2_CRace_Abstract::m_fn_vCameraRoll(float _fAngle)
{
    // With the podium on view the movement is dropped, not kept for later. Turning follows the
    // same rule.
    if (!m_bPodiumShown)
        m_oCameraManager.m_fn_vRoll(_fAngle);
}

void IRC2_CRace_Abstract::m_fn_vCameraTurn(float _fAngle)
{
    if (!m_bPodiumShown)
        m_oCameraManager.m_fn_vTurn(_fAngle);
}

void IRC2_CRace_Abstract::m_fn_vSetActiveCyclistExtern(int _iIndex)
{
    // An index with no rider in the peloton leaves the followed rider unchanged.
    if (IRC2_CCyclist* poCyclist = m_oPeloton.m_fn_poGetCyclist(_iIndex))
        m_oCameraManager.m_fn_vSetFollowedCyclist(poCyclist);
}

void IRC2_CRace_Abstract::m_fn_vGoToNextCyclistInTeam(int _iTeam)
{
    if (const IRC2_CTeam* poTeam = m_fn_poGetTeam(_iTeam))
        m_oCameraManager.m_fn_vFollowNextCyclistInTeam(poTeam);
}

int IRC2_CRace_Abstract::m_fn_iGetActiveCyclistIndex() const
{
    const IRC2_CCyclist* poCyclist = m_oCameraManager.m_fn_poGetFollowedCyclist();
    return poCyclist ? poCyclist->m_fn_iGetPreRaceIndex() : -1;
}

// Gives -1 both when no rider is followed and when the followed one has no group.
int IRC2_CRace_Abstract::m_fn_iGetActiveGroupIndex() const
{
    const IRC2_CCyclist* poCyclist = m_oCameraManager.m_fn_poGetFollowedCyclist();
    const IRC2_CGroup* poGroup = poCyclist ? poCyclist->m_fn_poGetGroup() : nullptr;
    return poGroup ? poGroup->m_fn_iGetNumber() : -1;
}

// --- Journal pictures ---------------------------------------------------------------------------

void IRC2_CRace_Abstract::m_fn_vServeCameraShotRequest()
{
    if (!m_bPictureRequested)
        return;
    // Cleared before anything can fail, so a request is tried once and not again at each call.
    m_bPictureRequested = 0;
    Scene_CCamera* poCamera = RegFire1(GetViewportCamera(), 1);
    int iSaved = 0;
    if (!poCamera)
        VZ_REPORT("poCamera", "Unable to save Journal RenderTarget !");
    else if (m_poSpline)
    {
        const IRC2_CCyclist* poHead = m_oPeloton.m_fn_poGetFirstCyclist();
        // With no riders the picture is taken at the start of the course.
        const float d = poHead ? poHead->m_fn_fGetDisplayedPosition() : 0.0f;
        // The centre of the road there and the mean of its borders' directions.
        Scene_CPoint3 oCentre;
        Scene_CPoint3 oForward;
        m_oCameraManager.m_fn_bGetRoadPoint(d, 0.5f, oCentre, nullptr, &oForward);
        Scene_CPoint3 oSide(oForward.y, oForward.x, 0.0f);
        oSide.Unitize();
        const Scene_CPoint3 oUp(0.0f, 0.0f, 1.0f);
        poCamera->SetTranslate(oCentre + oForward * m_afPictureOffsets[0] + oSide * m_afPictureOffsets[1] + oUp * m_afPictureOffsets[2]);
        // Brings the new position into the camera's world transform before it is aimed. The second
        // update does the same for the rotation. Passing the last update time again keeps the
        // camera's clock where it was.
        poCamera->Update(poCamera->GetLastUpdateTime());
        poCamera->LookAtWorldPoint(oCentre, oUp);
        poCamera->Update(poCamera->GetLastUpdateTime());

        // The scene placed for this view: a camera manager that places nothing, no followed rider.
        IRC2_CCameraManager oPictureCameras;
        oPictureCameras.m_fn_vSetMode(IRC2_CCameraManager::s_iModeFrozen);
        // With no time elapsed the riders are placed for this view without the race moving on.
        m_fn_vUpdate(0.0f, &oPictureCameras, nullptr, false);
    }
    DBS_CDatabaseData* poDatabase = RegFire0(fn_poEvent_GetDatabase());
    // Without a database there is nowhere to note the result, so the picture is not taken either.
    if (!VZ_CHECK(poDatabase != nullptr, "Aucune DB"))
        return;
    if (poCamera && m_poSpline)
        iSaved = RegFire2(GFTakeJournalPicture(), poCamera, m_strPictureFile.c_str()) != 0 ? 1 : 0;
    // The file name decides the column: one containing "start", in lower case, goes to the start
    // picture, and any other to the arrival.
    const int iColumn = std::strstr(m_strPictureFile.c_str(), "start") ? GAM_config_gene_i_start_picture_saved
                                                                          : GAM_config_gene_i_arrival_picture_saved;
    // A 0 is written too when the camera, the spline or the picture failed, so an earlier 1 does
    // not remain.
    if (IRC2_fnHasColumn(poDatabase, iColumn))
        poDatabase->Join(iColumn)->iSetAllRows(iSaved);
}
