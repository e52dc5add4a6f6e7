// The race sound's commentary rules: the intro, the remarks the terrain under the followed
// rider provokes, and the stage's commentary triggers.
#include "raceclient/sound/Sound.h"

#include "core/basic/Assert.h"
#include "raceclient/sound/Commentary.h"
#include "stage/StageSprint.h"

namespace {

// The limit is inclusive: at exactly 2.5 remarks are still queued and triggers still played.
constexpr float g_fRemarkTimeFactor = 2.5f;
// Race seconds between two remarks of the same kind. The timers start at 0, so no timed remark is
// queued before race second 120.
constexpr float g_fRemarkInterval = 120.0f;
constexpr int g_iRoadStage = 1;
constexpr int g_iMountainRelief = 4;
constexpr float g_fDescentRemarkSlope = -7.0f;
constexpr float g_fLastClimbSlope = 7.0f;
constexpr float g_fSteepClimbSlope = 10.0f;
constexpr int g_iPavedTag = 1;
constexpr int g_iHotTemperature = 30;

// The commentary's sound numbers.
enum
{
    eRemark_LastClimb = 88,
    eRemark_Descent = 90,
    eRemark_SteepClimb = 92,
    eRemark_Cobbles = 95,
    eIntro_Mountain = 80,
    eIntro_Cobbles = 82,
    eIntro_Flat = 83,
    eIntro_Hilly = 84,
    eIntro_Rain = 63,
    eIntro_Snow = 64,
    eIntro_Fine = 65,
    eIntro_Hot = 66,
};

} // namespace

// Moves this zone from the "so far" count to the "from here" count of its own type; other types
// pass through unchanged. For a climb with 3 climbs so far and 0 after, the result is 2 before and
// 1 from here, which is how the last climb is recognised.
IRC2_SSoundZone IRC2_fnSoundZone(eZoneType _eType, const int _aiSoFar[eZoneType_Count],
                                 const int _aiAfter[eZoneType_Count])
{
    IRC2_SSoundZone oZone;
    oZone.m_eType = _eType;
    for (int t = 0; t < eZoneType_Count; ++t)
    {
        const int iThis = t == _eType ? 1 : 0;
        oZone.m_aiBefore[t] = _aiSoFar[t] - iThis;
        oZone.m_aiFromHere[t] = _aiAfter[t] + iThis;
    }
    return oZone;
}

// A remark that comes while the race runs too fast is dropped, not kept for later, and the caller
// is not told.
void IRC2_CSound::m_fn_vQueueRemark(int _iEvent)
{
    if (m_poCommentary && m_roScene.m_fn_fGetTimeFactor() <= g_fRemarkTimeFactor)
        m_poCommentary->m_fn_iQueue2D(_iEvent);
}

void IRC2_CSound::m_fn_vPlayRaceIntro()
{
    if (m_poCommentary == nullptr || m_roScene.m_fn_fGetTimeFactor() > g_fRemarkTimeFactor)
        return;
    // A stage whose first trigger introduces the start itself has no intro of ours.
    const std::vector<CStageSound*> apoTriggers = m_roScene.m_fn_apoGetTriggers();
    if (!apoTriggers.empty() && apoTriggers.front() != nullptr &&
        apoTriggers.front()->fnGetFile().find("Depart") != std::string::npos)
        return;
    m_fn_vQueueRemark(s_iEventIntro);
    const IRC2_SSoundStage oStage = m_roScene.m_fn_oGetStage();
    // Pavement wins over relief, so a mountain stage with cobbles gets the cobbles sentence alone.
    // The weather below is chosen independently and can add one more.
    if (oStage.m_bHasPavement)
        m_fn_vQueueRemark(eIntro_Cobbles);
    else if (oStage.m_iRelief == 1)
        m_fn_vQueueRemark(eIntro_Flat);
    else if (oStage.m_iRelief == 2)
        m_fn_vQueueRemark(eIntro_Hilly);
    else if (oStage.m_iRelief == g_iMountainRelief)
        m_fn_vQueueRemark(eIntro_Mountain);
    // 29 degrees is announced as fine, 30 as hot.
    if (oStage.m_iWeather == 1)
        m_fn_vQueueRemark(oStage.m_iTemperature < g_iHotTemperature ? eIntro_Fine : eIntro_Hot);
    else if (oStage.m_iWeather == 4)
        m_fn_vQueueRemark(eIntro_Rain);
    else if (oStage.m_iWeather == 5)
        m_fn_vQueueRemark(eIntro_Snow);
}

void IRC2_CSound::m_fn_vUpdateCommentary()
{
    float fPosition = 0.0f;
    if (m_poCommentary == nullptr || !m_roScene.m_fn_bGetFollowedPosition(fPosition))
        return;
    // The intro waits for a followed position, then gets a single attempt: the flag is set even if
    // the time factor or the first trigger suppressed it.
    if (!m_bIntroPlayed)
    {
        m_fn_vPlayRaceIntro();
        m_bIntroPlayed = true;
    }
    // The intro above serves all stage types; the remarks and triggers below need a road stage.
    if (m_roScene.m_fn_iGetStageType() != g_iRoadStage)
        return;
    const IRC2_SSoundZone oZone = m_roScene.m_fn_oGetZone(fPosition);
    // The scene gives the full slope, while the thresholds are percent of the halved one: 0.14
    // becomes 7.
    const float fSlope = m_roScene.m_fn_fGetSlope(fPosition) * 0.5f * 100.0f;
    const float fRaceTime = m_roScene.m_fn_fGetRaceTime();
    // The remark timers restart even when a fast race keeps the remark from being said.
    if (m_roScene.m_fn_oGetStage().m_iRelief == g_iMountainRelief)
    {
        // Needs an earlier descent, so the first one of the stage passes without a remark.
        if (fSlope <= g_fDescentRemarkSlope && oZone.m_eType == eZoneType_Descent &&
            oZone.m_aiBefore[eZoneType_Descent] >= 1)
        {
            if (fRaceTime >= m_fLastDescentRemark + g_fRemarkInterval)
            {
                m_fn_vQueueRemark(eRemark_Descent);
                m_fLastDescentRemark = fRaceTime;
            }
        }
        else if (fSlope >= g_fLastClimbSlope && oZone.m_eType == eZoneType_Climb &&
                 oZone.m_aiFromHere[eZoneType_Climb] == 1 && !m_bLastClimbSaid)
        {
            m_fn_vQueueRemark(eRemark_LastClimb);
            m_bLastClimbSaid = true;
        }
    }
    // Independent of relief. On a mountain stage's last climb at 10 or more, this can follow the
    // last-climb remark in the same call.
    if (fSlope >= g_fSteepClimbSlope && fRaceTime >= m_fLastClimbRemark + g_fRemarkInterval)
    {
        m_fn_vQueueRemark(eRemark_SteepClimb);
        m_fLastClimbRemark = fRaceTime;
    }
    if (oZone.m_eType == eZoneType_Flat && m_roScene.m_fn_iGetSampleTag(fPosition) == g_iPavedTag &&
        fRaceTime >= m_fLastCobblesRemark + g_fRemarkInterval)
    {
        m_fn_vQueueRemark(eRemark_Cobbles);
        m_fLastCobblesRemark = fRaceTime;
    }
    // The first trigger not played yet, once the followed rider has passed it.
    if (m_roScene.m_fn_fGetTimeFactor() > g_fRemarkTimeFactor)
        return;
    // Played triggers are skipped and the first unplayed one ends the loop, reached or not. At
    // most one sentence starts per call, and a later trigger cannot overtake an earlier one.
    for (CStageSound* poTrigger : m_roScene.m_fn_apoGetTriggers())
    {
        if (!VZ_CHECK(poTrigger != nullptr, "NULL commentary pointer"))
            return;
        if (poTrigger->fnIsPlayed())
            continue;
        if (poTrigger->fnGetSplineDistance() < fPosition)
        {
            m_fn_iPlayTriggerSentence(poTrigger->fnGetFile());
            // Marked whatever the sentence returned, so one that did not start is not retried each
            // frame and does not block the triggers behind it.
            poTrigger->fnSetPlayed(true);
        }
        return;
    }
}

int IRC2_CSound::m_fn_iPlayTriggerSentence(const std::string& _strName)
{
    return m_poCommentary ? m_poCommentary->m_fn_iPlayTriggerSentence(_strName) : 0;
}
