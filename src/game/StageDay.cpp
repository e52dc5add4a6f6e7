// The day of a stage: its race's rules and the pre-stage, the stage resolved, raced live or
// watched with those rules, and the end of stage with the race's results.
#include "game/StageDay.h"

#include "game/StageRace.h"
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "race/server/kinds/AbstractRace.h"

bool Session_CStageDay::s_fn_bIsKnownStage(DBS_CDatabaseData* _poDatabase, int _iStage)
{
    // The sign test comes first, so a key of 0 or below is refused without a lookup.
    return _iStage > 0 && DBS_CAccessor(_poDatabase, STA_stage_fkIDrace).IsKey(_iStage);
}

bool Session_CStageDay::m_fn_bOpen(GM2_CGameManager_Abstract& _roManager, DBS_CDatabaseData* _poDatabase, bool _bPreStage)
{
    const int iStage = _roManager.m_fn_iGetCurrentStageID();
    // A failed check is reported but does not return: the rules of the race opened before stay in
    // place, and the pre-stage below still runs when asked for.
    const bool bKnown =
        VZ_CHECK(s_fn_bIsKnownStage(_poDatabase, iStage), Basic_fnFormat("no stage %d to race: it ends without results", iStage));
    if (bKnown)
    {
        // The rules come from the menus' copy of the game database when it holds the races.
        DBS_CDatabaseData* poClient = RegFire0(fn_poEvent_GetClientDatabase());
        DBS_CDatabaseData* poRules = poClient != nullptr && poClient->GetTable(STA_race) != nullptr ? poClient : _poDatabase;
        // The race's key is read from the game database even when its rules are loaded from the
        // menus' copy.
        m_oSprintBonus.m_fn_vLoad(DBS_CAccessor(_poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, iStage), poRules);
    }
    if (_bPreStage)
        _roManager.m_fn_vPreStage();
    return bKnown;
}

std::unique_ptr<IRS2_CAbstractRace> Session_CStageDay::m_fn_poResolve(GM2_CGameManager_Abstract& _roManager, DBS_CDatabaseData* _poDatabase)
{
    // The stage the day opened: one the database does not know was reported then.
    const int iStage = _roManager.m_fn_iGetCurrentStageID();
    // Tested again before the stage's kind is looked up, and silently, so the same stage is not
    // reported twice.
    if (!s_fn_bIsKnownStage(_poDatabase, iStage))
        return nullptr;
    // This must come before the race is built, because construction itself simulates the stage. It
    // registers a simulator only when there is none, so calling it for each stage adds nothing.
    Session_fnUseQuickSimulation();
    // The race is given the address of the day's rules, not a copy, so this object must stay alive
    // while the race reads them.
    return Session_fnNewResolvedRace(_poDatabase, iStage, m_oSprintBonus);
}

Session_SLiveRace Session_CStageDay::m_fn_oRaceLive(DBS_CDatabaseData* _poDatabase, int _iStage)
{
    // The empty result holds neither race nor path, so callers must test the race before running
    // it.
    if (!s_fn_bIsKnownStage(_poDatabase, _iStage))
        return Session_SLiveRace();
    return Session_fnNewLiveRace(_poDatabase, _iStage, m_oSprintBonus);
}

std::unique_ptr<IRS2_CAbstractRace> Session_CStageDay::m_fn_poRaceOnStage(DBS_CDatabaseData* _poDatabase, int _iStage,
                                                                          CStageData& _roStage, CRaceSpline* _poSpline,
                                                                          const Session_SRaceSettings& _roSettings,
                                                                          Net_CManager* _poNetManager, int _iKind)
{
    // A kind other than 0 replaces the stage table's: 2 builds a time trial even where the table
    // says 1.
    return Session_fnNewRaceOnStage(_poDatabase, _iStage, _roStage, _poSpline, m_oSprintBonus, _roSettings, _poNetManager, _iKind);
}

bool Session_CStageDay::s_fn_bHasStopped(const IRS2_CAbstractRace& _roRace)
{
    return VZ_CHECK(_roRace.m_fn_eGetRunningMode() == InRaceServer_C_eRunningMode_Stopped, "bloody hell! invalid mode after simulation!");
}

void Session_CStageDay::m_fn_vClose(GM2_CGameManager_Abstract& _roManager, IRS2_CAbstractRace* _poRace)
{
    // Null is tested first because the stopped check takes a reference. Either branch ends the
    // stage exactly once.
    if (_poRace != nullptr && s_fn_bHasStopped(*_poRace))
        _roManager.m_fn_vEndStage(&_poRace->m_fn_roGetSprintList(), _poRace->m_fn_iQuery(), &m_oSprintBonus);
    else
        _roManager.m_fn_vEndStage(nullptr, 0, nullptr);
}
