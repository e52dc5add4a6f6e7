// The client race's best moments: noted while a road stage is watched live, shown after it by
// jumping through the replay from moment to moment.
#include "raceclient/race/RaceAbstract.h"

#include "core/basic/Assert.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/race/ClientData.h"
#include "raceclient/riders/Group.h"
#include "raceclient/sound/Sound.h"
#include "stage/RaceSpline.h"

#include <algorithm>

namespace {

constexpr int g_iStageTypeRoad = 1;
constexpr int g_iActionAttack1 = 12;
constexpr int g_iActionAttack2 = 13;
constexpr int g_iFirstPlaces = 6;
// As a share of the course: on one 200 long, the first 60 count as early.
constexpr float g_fEarlyPart = 0.3f;
constexpr float g_fShortLimit = 11.0f;
constexpr int g_iBigFirstGroup = 20;
constexpr int g_iSensationGood = 2;
constexpr float g_fRoadsideReach = 10.0f;
constexpr int g_iClassificationTime = 1;
constexpr int g_iNearZoomDelta = 10000;

bool fnIsAttacking(const IRC2_CCyclist* _poCyclist)
{
    const int iAction = _poCyclist->m_fn_iGetAIAction();
    return iAction == g_iActionAttack1 || iAction == g_iActionAttack2;
}

// Among the group's first six: the group is smaller, or he is not behind its sixth rider.
bool fnIsAmongFirstSix(const IRC2_CGroup& _roGroup, const IRC2_CCyclist* _poCyclist)
{
    if (_roGroup.m_fn_iGetNumCyclists() < g_iFirstPlaces)
        return true;
    const IRC2_CCyclist* poSixth = _roGroup.m_fn_poGetCyclist(g_iFirstPlaces - 1);
    // A rider level with the sixth still counts, and so does everyone when the sixth place holds
    // no rider.
    return !poSixth || _poCyclist->m_fn_fGetDisplayedPosition() >= poSixth->m_fn_fGetDisplayedPosition();
}

} // namespace

bool IRC2_CRace_Abstract::m_fn_bIsShortStage() const
{
    // A gap of exactly 11 is not short. The answer shortens the lead-in of the finish moments and
    // leaves out the view across the riders.
    return m_fStageTimeGap < g_fShortLimit;
}

// Runs at each update of a road stage watched live. It looks at the riders first, then at the
// roadside cameras, then at the finish, and stores each find as a span of race time around the
// present with a rider to follow, a replay speed and a kind.
void IRC2_CRace_Abstract::m_fn_vDetectBestMoments()
{
    IRC2_CCyclist* poHead = m_oPeloton.m_fn_poGetFirstCyclist();
    if (!poHead || !m_poSpline)
        return;
    const float t = m_fRaceTime;
    const float P = poHead->m_fn_fGetDisplayedPosition();
    const float L = m_poSpline->fnGetLength();
    IRC2_CBestMomentsList& roList = m_oBestMoments;
    // A moment noted just after the start would begin before the race: at time 1 an attack's start
    // of -1 becomes 0. The end is not limited.
    auto fnAdd = [&](float _fStart, float _fEnd, IRC2_CCyclist* _poCyclist, float _fSpeed, int _iKind) {
        roList.m_fn_vAdd({std::max(0.0f, _fStart), _fEnd, _poCyclist, _fSpeed, _iKind});
    };
    // Once the finish moments are in, attacks and climbs are no longer looked for, while the
    // roadside cameras below still are.
    if (!roList.m_bFinishAdded)
    {
        for (int g = 0; g < m_oPeloton.m_fn_iGetNumGroups(); ++g)
        {
            const IRC2_CGroup* poGroup = m_oPeloton.m_fn_poGetGroup(g);
            // A rider alone in his group is passed over, as are groups with a negative relative
            // position.
            if (!poGroup || poGroup->m_fn_iGetRelativePosition() < 0 || poGroup->m_fn_iGetNumCyclists() < 2)
                continue;
            for (int k = 0; k < poGroup->m_fn_iGetNumCyclists(); ++k)
            {
                IRC2_CCyclist* poCyclist = poGroup->m_fn_poGetCyclist(k);
                if (!poCyclist)
                    continue;
                // Early in the stage an attack by any rider of the group counts. After that only
                // the riders of interest are looked at.
                if (P < g_fEarlyPart * L)
                {
                    // An attack lasts for many updates, so the duplicate test is what keeps it
                    // from being added at each of them. One seen at time 100 is shown from 98 to
                    // 115.
                    if (fnIsAttacking(poCyclist) && fnIsAmongFirstSix(*poGroup, poCyclist) &&
                        !roList.m_fn_bHasDuplicate(t, poCyclist, IRC2_eBestMoment_Attack))
                        fnAdd(t - 2.0f, t + 15.0f, poCyclist, 1.0f, IRC2_eBestMoment_Attack);
                    continue;
                }
                if (std::find(m_apoRidersOfInterest.begin(), m_apoRidersOfInterest.end(), poCyclist) == m_apoRidersOfInterest.end())
                    continue;
                if (fnIsAttacking(poCyclist))
                {
                    if (fnIsAmongFirstSix(*poGroup, poCyclist) && !roList.m_fn_bHasDuplicate(t, poCyclist, -1))
                        fnAdd(t - 2.0f, t + 15.0f, poCyclist, 1.0f, IRC2_eBestMoment_Attack);
                }
                else if (!roList.m_bWinnerAdded && poCyclist->m_fn_iGetID() == m_fn_iGetJerseyHolder(1) &&
                         poCyclist->m_fn_iGetTerrainClass() == IRC2_eTerrainClass_Climb &&
                         poCyclist->m_fn_iGetSensation() == g_iSensationGood)
                {
                    fnAdd(t, t + 10.0f, poCyclist, 1.0f, IRC2_eBestMoment_Near);
                    roList.m_bWinnerAdded = 1;
                }
            }
        }
    }
    const std::vector<IRC2_SRoadsideCamera>& roCameras = m_oCameraManager.m_fn_roGetRoadsideCameras();
    for (std::size_t c = 0; c < roCameras.size(); ++c)
    {
        const float D = roCameras[c].m_fPosition;
        // The head of the race must be strictly inside the stretch after the camera: for one at
        // 500, between 500 and 510.
        if (roCameras[c].m_iKind != 1 || !(D < P && P < D + g_fRoadsideReach))
            continue;
        // The rider carries the camera's index to the show.
        IRC2_CCyclist* poCyclist = m_oPeloton.m_fn_poGetCyclist(static_cast<int>(c));
        if (!poCyclist)
            poCyclist = m_oPeloton.m_fn_poGetCyclist(0);
        if (poCyclist && !roList.m_fn_bHasDuplicate(t, poCyclist, IRC2_eBestMoment_Roadside))
            fnAdd(t - 6.0f, t + 2.0f, poCyclist, 1.0f, IRC2_eBestMoment_Roadside);
    }
    // The flag lets this run once, at the first update that finds the head past the line. With
    // time 1000 and a long stage the moments run from 988 to 1002, from 996 to 1002 if the first
    // group has more than 20 riders, and from 994 to 1003. The same arrival is thus seen through
    // different cameras, each in slow motion.
    if (!roList.m_bFinishAdded && P > L)
    {
        const bool bShort = m_fn_bIsShortStage();
        fnAdd(t - (bShort ? 6.0f : 12.0f), t + 2.0f, poHead, 0.6f, IRC2_eBestMoment_Near);
        const IRC2_CGroup* poFirst = m_oPeloton.m_fn_poGetGroup(0);
        if (poFirst && poFirst->m_fn_iGetNumCyclists() > g_iBigFirstGroup && !bShort)
            fnAdd(t - 4.0f, t + 2.0f, poHead, 0.4f, IRC2_eBestMoment_Across);
        fnAdd(t - (bShort ? 3.0f : 6.0f), t + 3.0f, poHead, bShort ? 0.6f : 0.4f, IRC2_eBestMoment_Telephoto);
        roList.m_bFinishAdded = 1;
    }
}

// Walks four columns of the stage classification side by side, one row at a time, for this stage's
// first place in classification 1, then looks for that rider among the race's own. The result is
// null if either search fails, so callers must allow for it.
IRC2_CCyclist* IRC2_CRace_Abstract::m_fn_poFindStageWinner()
{
    DBS_CDatabaseData* poDatabase = IRC2_fnGetClientDatabase();
    int iWinnerID = 0;
    int iNumRows = 0;
    // If the column is missing the row count stays 0, which ends in the same report and null as a
    // stage with no matching row.
    if (IRC2_fnHasColumn(poDatabase, DYN_classification_stage_vab5_fkIDstage))
    {
        // An accessor of its own per column: the database's shared one, joined again, would
        // read the last column joined in place of each.
        DBS_CAccessor oStage(poDatabase, DYN_classification_stage_vab5_fkIDstage);
        DBS_CAccessor oRank(poDatabase, DYN_classification_stage_vab5_gene_i_rank);
        DBS_CAccessor oKind(poDatabase, DYN_classification_stage_vab5_fkIDclassification);
        DBS_CAccessor oCyclist(poDatabase, DYN_classification_stage_vab5_fkIDcyclist);
        for (int i = 0, n = oStage.GetNumRows(); i < n; ++i)
            if (oStage.iGet(EROW_Index, i) == m_iStageID && oRank.iGet(EROW_Index, i) == 1 &&
                oKind.iGet(EROW_Index, i) == g_iClassificationTime && iNumRows++ == 0)
                iWinnerID = oCyclist.iGet(EROW_Index, i);
    }
    VZ_ASSERT(iNumRows > 0, "Le 1er du classement n'a pas \xe9t\xe9 trouv\xe9.");
    if (iNumRows == 0)
        return nullptr;
    for (const std::unique_ptr<IRC2_CCyclist>& rspCyclist : m_apoCyclists)
        if (rspCyclist->m_fn_iGetID() == iWinnerID)
            return rspCyclist.get();
    // Reached when the classification names a rider who is not among this race's cyclists.
    VZ_REPORT("poWinner", "no winner found");
    return nullptr;
}

// Moves the display clock to the moment's start and sets speed, rider and camera for it. Both
// callers then reset the replay cursor and ask for a snap, which a new caller must do as well.
void IRC2_CRace_Abstract::m_fn_vPlayBestMoment(const IRC2_SBestMoment& _roMoment)
{
    // While this is set, m_fn_vPoseCyclist puts the animation codes straight on their target, so
    // that no rider blends from the pose he had before the jump.
    m_bSeekPending = 1;
    m_fReplaySpeed = _roMoment.m_fSpeed;
    m_fDisplayClock = _roMoment.m_fStart;
    IRC2_CCameraManager& roCamera = m_oCameraManager;
    roCamera.m_fn_vSetFollowedCyclist(_roMoment.m_poCyclist);
    // Drawn for every kind, but only follow and attack moments use it to vary their camera.
    const int r = fn_poGetRandom()->m_fn_iGetIntRange(0, 2);
    auto fnNear = [&roCamera] {
        roCamera.m_fn_vSetNearLookCamera();
        roCamera.m_fn_vZoom(static_cast<float>(g_iNearZoomDelta));
    };
    switch (_roMoment.m_iKind)
    {
    case IRC2_eBestMoment_Near: fnNear(); break;
    case IRC2_eBestMoment_Telephoto: roCamera.m_fn_vSetMode(IRC2_CCameraManager::s_iModeTelephoto); break;
    case IRC2_eBestMoment_Across: roCamera.m_fn_vSetMode(IRC2_CCameraManager::s_iModeAcrossRider); break;
    case IRC2_eBestMoment_Follow:
    case IRC2_eBestMoment_Attack:
    {
        const bool bFollow = _roMoment.m_iKind == IRC2_eBestMoment_Follow;
        // A draw of 2 takes the near look. Otherwise the next preset is chosen first and the view
        // set after it, so these distances and angles are the last ones applied.
        if (r == 2)
        {
            fnNear();
            break;
        }
        roCamera.m_fn_iNextRaceCameraPreset();
        if (r == 0)
            bFollow ? roCamera.m_fn_vSetView(2.0f, 0.06f, 26.1f) : roCamera.m_fn_vSetView(4.0f, 0.0f, 17.5f);
        else
            bFollow ? roCamera.m_fn_vSetView(5.5f, 0.53f, 23.2f) : roCamera.m_fn_vSetView(5.0f, 0.7f, 21.0f);
        break;
    }
    case IRC2_eBestMoment_Roadside:
        // The rider's pre-race index serves as the camera's number here, which is why detection
        // picks the rider by the camera's index.
        roCamera.m_fn_iNextFixedCamera(_roMoment.m_poCyclist ? _roMoment.m_poCyclist->m_fn_iGetPreRaceIndex() : 0);
        break;
    default: roCamera.m_fn_vSetSavedRaceView(); break;
    }
}

// Returns 1 only for a stage that is not a road stage, whose replay starts without moments. It
// returns 0 when replay is off and also on a road stage, whether or not there are moments to show.
int IRC2_CRace_Abstract::m_fn_bShowBestMoments()
{
    // The moments play the recorded race, which a podium still shown would freeze.
    if (m_bPodiumShown)
        m_fn_vHidePodium();
    m_oCameraManager.m_fn_vRestoreBaseFrustum();
    m_oCameraManager.m_fn_vSetZoom(1.0f);
    if (IRC2_fnGetClientContext().m_bNoReplay)
        return 0;
    if (m_iStageType != g_iStageTypeRoad)
    {
        m_bReplay = 1;
        return 1;
    }
    // Done before the count is read, because the list may be shorter afterwards. The winner passed
    // in can be null.
    m_oBestMoments.m_fn_vPruneAttacks(m_fn_poFindStageWinner());
    m_bReplay = 1;
    if (m_oBestMoments.m_fn_iGetNumMoments() > 0)
    {
        m_bBestMomentsActive = 1;
        m_iBestMomentIndex = 0;
        m_fn_vPlayBestMoment(*m_oBestMoments.m_fn_poGetMoment(0));
        // A moment may start before the previous one ended, as the finish moments do, so each jump
        // puts the cursor back to the beginning.
        m_iReplayCursor = 0;
        m_bSnapAfterSeek = 1;
        if (m_poSound)
            m_poSound->m_fn_vStartBestMomentsMusic();
    }
    return 0;
}

// Goes to the next moment. After the last one the show ends, but m_bReplay stays set, so the race
// remains in replay.
void IRC2_CRace_Abstract::m_fn_vBestMomentsSkip()
{
    m_bBestMomentsSkipWanted = 0;
    if (IRC2_fnGetClientContext().m_bNoReplay)
        return;
    ++m_iBestMomentIndex;
    if (const IRC2_SBestMoment* poMoment = m_oBestMoments.m_fn_poGetMoment(m_iBestMomentIndex))
    {
        m_fn_vPlayBestMoment(*poMoment);
        m_iReplayCursor = 0;
        m_bSnapAfterSeek = 1;
        return;
    }
    m_bBestMomentsActive = 0;
    m_bReplay = 1;
}

// Has two separate tasks: during the show it watches for the end of the current moment, and
// otherwise it lets new moments be noted while the race is live.
void IRC2_CRace_Abstract::m_fn_vUpdateBestMoments()
{
    if (m_bBestMomentsActive)
    {
        const IRC2_SBestMoment* poMoment = m_oBestMoments.m_fn_poGetMoment(m_iBestMomentIndex);
        if (!poMoment)
            m_bBestMomentsActive = 0;
        else if (m_fDisplayClock > poMoment->m_fEnd)
            m_bBestMomentsSkipWanted = 1;
        return;
    }
    // Detection stops during a replay, or moments being replayed would be noted again.
    if (!IRC2_fnGetClientContext().m_bNoReplay && !m_bReplay && !m_bPodiumShown && m_iStageType == g_iStageTypeRoad)
        m_fn_vDetectBestMoments();
}
