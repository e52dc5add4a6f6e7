// The stage runner: the stage day opened, the race object of the stage's kind resolved
// simulation-only or raced live, and the day closed with the race's checkpoints.
#include "game/StageRunner.h"

#include "game/StageRace.h"
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "race/server/kinds/AbstractRace.h"

#include <chrono>
#include <memory>

namespace {

// Takes one stage through its day: opens it, obtains a race either resolved at construction or run
// live, copies the race's checkpoints, and closes the day with them. m_fn_vOpenStage has to come
// before m_fn_vRunStage, since both work on the same m_oDay. The live counters and the seconds add
// up from stage to stage, while the checkpoints are replaced by each run.
double fnSecondsSince(std::chrono::steady_clock::time_point _oStart)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - _oStart).count();
}

} // namespace

Session_CStageRunner::Session_CStageRunner()
{
    Session_fnUseQuickSimulation();
}

void Session_CStageRunner::m_fn_vOpenStage(GM2_CGameManager_Abstract& _roManager)
{
    m_oDay.m_fn_bOpen(_roManager, _roManager.m_fn_poGetDatabase());
}

void Session_CStageRunner::m_fn_vRunStage(GM2_CGameManager_Abstract& _roManager)
{
    DBS_CDatabaseData* poDatabase = _roManager.m_fn_poGetDatabase();
    const int iStage = _roManager.m_fn_iGetCurrentStageID();
    const auto oRaceStart = std::chrono::steady_clock::now();

    Session_SLiveRace oLive;
    // A reference into oLive, so both branches below fill the same slot and the race has one owner
    // whichever way it was made.
    std::unique_ptr<IRS2_CAbstractRace>& poRace = oLive.m_poRace;
    if (!m_bLive)
        poRace = m_oDay.m_fn_poResolve(_roManager, poDatabase);
    else
        oLive = m_oDay.m_fn_oRaceLive(poDatabase, iStage);
    if (m_fnRaceWatcher && poRace != nullptr)
        m_fnRaceWatcher(*poRace);
    // A race built simulation-only is never stepped here. A live race that did not stop adds
    // nothing to the counters, because the tally needs a stopped race.
    if (m_bLive && poRace != nullptr && Session_fnRunLiveRace(*poRace))
    {
        const Session_SLiveTally oTally = Session_fnTallyStarters(*poRace, poDatabase);
        ++m_iLiveStages;
        m_iLiveStarters += oTally.m_iStarters;
        m_iLiveUnaccounted += oTally.m_iUnaccounted;
        VZ_CHECK(oTally.m_iUnaccounted == 0,
                 Basic_fnFormat("stage %d: %d of %d starters neither crossed the finish once nor withdrew", iStage,
                                oTally.m_iUnaccounted, oTally.m_iStarters));
    }
    // A race that has not stopped gives no results (reported once, here).
    if (poRace != nullptr && !Session_CStageDay::s_fn_bHasStopped(*poRace))
        poRace.reset();
    m_dRaceSeconds += fnSecondsSince(oRaceStart);

    // Cleared before the null test, so a stage without results does not keep the previous stage's
    // checkpoints.
    m_aoLastCheckpoints.clear();
    if (poRace != nullptr)
        m_fn_vKeepCheckpoints(poRace->m_fn_roGetSprintList());

    const auto oEndStart = std::chrono::steady_clock::now();
    // Called with a null race too: the day is closed even when there are no results.
    m_oDay.m_fn_vClose(_roManager, poRace.get());
    m_dEndStageSeconds += fnSecondsSince(oEndStart);

    // The race, then the path it ran on.
    oLive = Session_SLiveRace();
    // Only after the assignment above has destroyed the race, which was built with these tactics
    // registered.
    if (m_bLive)
        Session_fnReleaseTactics();
    Session_fnReleaseStageFile();
}

void Session_CStageRunner::m_fn_vKeepCheckpoints(const IRS2_CSprintList& _roSprints)
{
    for (int i = 0; i < _roSprints.m_fn_iGetNumSprints(); ++i)
    {
        const IRS2_CSprint* poSprint = _roSprints.m_fn_poGetSprint(i);
        // Null sprints are skipped, so a checkpoint's index can be lower than its sprint's index
        // in the race.
        if (poSprint == nullptr)
            continue;
        Session_SCheckpoint& roCheckpoint = m_aoLastCheckpoints.emplace_back();
        roCheckpoint.m_iSprintType = poSprint->m_fn_iGetSprintType();
        for (int j = 0; j < poSprint->m_fn_iGetNumCyclistRecorded(); ++j)
        {
            // Riders and times are pushed in pairs: entry j of one vector belongs to entry j of
            // the other.
            roCheckpoint.m_aiRiders.push_back(poSprint->m_fn_iGetCyclistID(j));
            roCheckpoint.m_aiTimes.push_back(poSprint->m_fn_iGetTime(j));
        }
    }
}
