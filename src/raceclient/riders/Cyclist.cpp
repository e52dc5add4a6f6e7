// A rider of the race client: his state, his wheels and the answers of the race screens. His
// animation slots and choice live in CyclistAnimation.cpp.
#include "raceclient/riders/Cyclist.h"

#include "core/basic/Assert.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "raceclient/race/ClientData.h"
#include "raceclient/riders/CyclistRace.h"
#include "scene/Node.h"
#include "scene/Texture.h"
#include "stage/RaceSpline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A rider below this slope rolls without pedalling.
constexpr float g_fFreewheelSlope = -0.05f;
// On a level or falling road, a sharp bend ahead (value above this) has him freewheel too.
constexpr float g_fFreewheelBend = 0.8f;
constexpr float g_fFreewheelLookBack = 7.0f;
// The observer's orders stay blocked this long after an observation starts (s).
constexpr float g_fObservationCooldown = 5.0f;
// The stage value under which the finish of a hilly or mountain stage is a final sprint.
constexpr float g_fFinalSprintLimit = 11.0f;
// With no next sprint: the distance and range of the test.
constexpr float g_fNoSprintDistance = 5000.0f;
constexpr int g_iClassificationTime = 1;
// The terrain kinds whose finish may be a final sprint: hilly, mountain, hilly and paved.
constexpr int g_iTerrainHilly = 1;
constexpr int g_iTerrainMountain = 2;
constexpr int g_iTerrainHillyPaved = 4;
constexpr int g_iClassificationCurrent = 1;

} // namespace

IRC2_CCyclist::IRC2_CCyclist(int _iID, int _iPreRaceIndex) : IRC2_CCyclist(false, _iID, _iPreRaceIndex, 0.0f)
{
}

IRC2_CCyclist::IRC2_CCyclist(bool _bTimeTrial, int _iID, int _iPreRaceIndex, float _fFinishPosition)
    : m_iID(_iID), m_iPreRaceIndex(_iPreRaceIndex), m_fFinishPosition(_fFinishPosition)
{
    const int iStartCode = _bTimeTrial ? s_iTimeTrialCode : IRC2_eAnimSlot_Loop;
    m_iTargetAnimCode = iStartCode;
    m_iCurrentAnimCode = iStartCode;
    m_iNextAnimCode = iStartCode;
    m_fAnimSpeedFactor = 0.9f + 0.2f * static_cast<float>(Basic_fnRand()) / 32767.0f;
    CRandomUnique* poRandom = fn_poGetRandom();
    m_fClimbThreshold = poRandom->m_fn_fGetFloatRange(0.04f, 0.08f);
    m_fDescentThreshold = poRandom->m_fn_fGetFloatRange(-0.02f, -0.01f);
    m_fn_vFillAnimSlots(_bTimeTrial);
}

IRC2_CCyclist::~IRC2_CCyclist()
{
    m_fn_vSetTexture(nullptr);
    m_spNode = nullptr;
}

void IRC2_CCyclist::m_fn_vSetTexture(Scene_TPointer<Scene_CTexture> _spTexture)
{
    m_spTexture = std::move(_spTexture);
}

void IRC2_CCyclist::m_fn_vTurnWheels(float _fDt)
{
    constexpr float fTwoPi = 2.0f * std::numbers::pi_v<float>;
    m_fWheelAngle -= m_fn_fGetDisplayedSpeed() * _fDt * fTwoPi / s_fWheelCircumference;
    // Whole turns removed: fmod keeps the sign, so the angle stays in (-2 pi, 2 pi).
    m_fWheelAngle = std::fmod(m_fWheelAngle, fTwoPi);
}

void IRC2_CCyclist::m_fn_vSetDisplayedNode(Scene_CNode* _poNode)
{
    if (_poNode == m_spNode.get())
        return;
    if (m_spNode)
        m_spNode->SetAppCulled(true);
    m_spNode = _poNode;
    if (m_spNode)
    {
        m_spNode->SetAppCulled(false);
        m_spNode->Update(m_fAnimTime);
    }
}

void IRC2_CCyclist::m_fn_vSetNetAction(int _iValue)
{
    if (_iValue == m_oInfos.m_iNetAction)
        return;
    m_oInfos.m_iNetAction = _iValue;
    m_fn_vUpdateAnimCode();
}

// --- Answers of the race screens ---------------------------------------------------------------------

bool IRC2_CCyclist::m_fn_bIsFreewheeling(float _fPosition) const
{
    if (m_fSlope < g_fFreewheelSlope)
        return true;
    const CRaceSpline* poSpline = m_poRace ? m_poRace->m_fn_poGetSpline() : nullptr;
    return m_fSlope <= 0.0f && poSpline && poSpline->fnGetValueAhead(_fPosition - g_fFreewheelLookBack) > g_fFreewheelBend;
}

bool IRC2_CCyclist::m_fn_bIsInFinalSprint() const
{
    if (!m_poRace || m_iNextSprintIndex < m_poRace->m_fn_iGetNumSprints() - 1)
        return false;
    const int iTerrain = m_poRace->m_fn_iGetTerrainKind();
    if (iTerrain != g_iTerrainHilly && iTerrain != g_iTerrainMountain && iTerrain != g_iTerrainHillyPaved)
        return false;
    return IRC2_fnGetFloatByKey(IRC2_fnGetClientDatabase(), STA_stage_gene_f_time_gap, m_poRace->m_fn_iGetStageID()) <
           g_fFinalSprintLimit;
}

bool IRC2_CCyclist::m_fn_bIsWithinSprintRange(float _fFactor) const
{
    if (!m_poRace || m_iNextSprintIndex >= m_poRace->m_fn_iGetNumSprints())
        return false;
    float fDistance = g_fNoSprintDistance;
    float fRange = 0.0f;
    if (m_iNextSprintIndex >= 0)
    {
        fDistance = m_poRace->m_fn_fGetSprintPosition(m_iNextSprintIndex) - m_fn_fGetDisplayedPosition();
        fRange = m_poRace->m_fn_fGetSprintRange(m_iNextSprintIndex);
    }
    return !(_fFactor * fRange < fDistance);
}

bool IRC2_CCyclist::m_fn_bCanSprint() const
{
    return m_fn_bIsWithinSprintRange(1.0f);
}

bool IRC2_CCyclist::m_fn_bCanFollowSprinter() const
{
    return m_fn_bIsWithinSprintRange(m_fn_bIsInFinalSprint() ? 2.0f : 4.0f);
}

float IRC2_CCyclist::m_fn_fGetElapsedTime() const
{
    return (m_poRace ? m_poRace->m_fn_fGetRaceTime() : 0.0f) - m_fStartTime;
}

float IRC2_CCyclist::m_fn_fGetTimeGapToHead() const
{
    if (!m_poRace)
        return 0.0f;
    if (m_poRace->m_fn_bIsHeadOfRace(this))
        return 0.0f;
    const CRaceSpline* poSpline = m_poRace->m_fn_poGetSpline();
    const float fHeadTime = poSpline ? poSpline->fnGetRowValue(0, m_fn_fGetSplinePosition()) : 0.0f;
    // The head's passages are recorded where he is shown, the table drawn a sample past it, while
    // a rider's place is the one last received, which runs ahead of the shown one: close behind
    // the head he can stand where the table reads a passage still to come. He is no time behind
    // the head then, never ahead of him.
    return std::max(0.0f, m_poRace->m_fn_fGetRaceTime() - fHeadTime);
}

int IRC2_CCyclist::m_fn_iGetTimeClassificationRank()
{
    if (m_iTimeClassificationRank < 0)
        m_fn_vReadTimeClassification();
    return m_iTimeClassificationRank;
}

int IRC2_CCyclist::m_fn_iGetTimeClassificationValue()
{
    if (m_iTimeClassificationValue < 0)
        m_fn_vReadTimeClassification();
    return m_iTimeClassificationValue;
}

float IRC2_CCyclist::m_fn_fGetScore()
{
    if (m_fScore < 0.0f)
        m_fn_vReadTimeClassification();
    return m_fScore;
}

void IRC2_CCyclist::m_fn_vReadTimeClassification()
{
    m_iTimeClassificationRank = 0;
    m_iTimeClassificationValue = 0;
    m_fScore = 0.0f;
    // The first stage of a race has no time classification yet.
    if (!m_poRace || m_poRace->m_fn_bIsFirstStage())
        return;
    DBS_CDatabaseData* poDatabase = IRC2_fnGetClientDatabase();
    if (!IRC2_fnHasColumn(poDatabase, DYN_classification_race_vab5_fkIDclassification_state))
        return;
    const int iRace = IRC2_fnGetIntByKey(poDatabase, STA_stage_fkIDrace, m_poRace->m_fn_iGetStageID());
    DBS_CAccessor oCyclist(poDatabase, DYN_classification_race_vab5_fkIDcyclist);
    DBS_CAccessor oRace(poDatabase, DYN_classification_race_vab5_fkIDrace);
    DBS_CAccessor oKind(poDatabase, DYN_classification_race_vab5_fkIDclassification);
    DBS_CAccessor oState(poDatabase, DYN_classification_race_vab5_fkIDclassification_state);
    DBS_CAccessor oValue(poDatabase, DYN_classification_race_vab5_gene_i_value);
    DBS_CAccessor oRank(poDatabase, DYN_classification_race_vab5_gene_i_rank);
    int iNumRows = 0;
    int iFirstRow = -1;
    for (int i = 0, n = oCyclist.GetNumRows(); i < n; ++i)
        if (oCyclist.iGet(EROW_Index, i) == m_iID && oRace.iGet(EROW_Index, i) == iRace &&
            oKind.iGet(EROW_Index, i) == g_iClassificationTime && oState.iGet(EROW_Index, i) == g_iClassificationCurrent &&
            oValue.iGet(EROW_Index, i) != 0)
        {
            if (iNumRows++ == 0)
                iFirstRow = i;
        }
    VZ_ASSERT(iNumRows < 2, "Plusieurs classifications de temps ont \xe9t\xe9 trouv\xe9" "es");
    VZ_ASSERT(iNumRows > 0, "Aucune classification de temps n'a \xe9t\xe9 trouv\xe9" "es");
    if (iFirstRow >= 0)
    {
        m_iTimeClassificationRank = oRank.iGet(EROW_Index, iFirstRow);
        m_iTimeClassificationValue = oValue.iGet(EROW_Index, iFirstRow);
    }
    m_fScore = IRC2_fnGetFloatByKey(poDatabase, DYN_cyclist_gene_f_total_carac, m_iID);
}

void IRC2_CCyclist::m_fn_vStopObserve()
{
    if (!m_poObservedCyclist)
        return;
    if (m_poRace && m_poRace->m_fn_bKeepsObservations())
        m_poRace->m_fn_vEndObservation(m_poObservedCyclist, this);
    else
        m_poObservedCyclist = nullptr;
}

int IRC2_CCyclist::m_fn_bObserveCyclist(IRC2_CCyclist* _poTarget)
{
    m_fn_vStopObserve();
    if (!_poTarget || _poTarget == this || _poTarget->m_poGroup != m_poGroup || _poTarget->m_poTeam == m_poTeam)
        return 0;
    if (m_poRace && m_poRace->m_fn_bKeepsObservations())
        return m_poRace->m_fn_bStartObservation(_poTarget, this);
    m_poObservedCyclist = _poTarget;
    m_fObservationCooldown = g_fObservationCooldown;
    return 1;
}
