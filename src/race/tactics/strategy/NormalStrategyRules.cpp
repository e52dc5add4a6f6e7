// The strategy's rule tables: the one-day race's or the stage race's, built for the race's terrain,
// the relays they refuse, and the attack factor of the race.
#include "race/tactics/strategy/NormalStrategy.h"

#include "core/basic/Assert.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/tactics/oneday/ClassicRules.h"
#include "race/tactics/stagerace/TourAttackRules.h"
#include "race/tactics/stagerace/TourRules.h"

float IRS2_CNormalStrategy::m_fn_fGetAttackFactor()
{
    if (m_fAttackFactor < 0.0f)
    {
        CRandomUnique* poRandom = m_roRace.m_fn_poGetRandom();
        m_fAttackFactor = poRandom->m_fn_fGetFloatRange(0.0f, 1.0f);
    }
    return m_fAttackFactor;
}

void IRS2_CNormalStrategy::m_fn_vBuildClassicRules()
{
    if (m_roRace.m_fn_iGetRaceRuleType() != eAIRuleType_Race_Classic)
        return;
    // Several players in a network race with the game set to share the race between the computer
    // teams: the same setting that has remaining domestiques join groups already led.
    const bool bMultiPlayerControl = m_roRace.m_fn_iGetRuleOption() != 0 && m_fn_bSharesDomestiques();
    m_roRace.m_fn_vSetMultiPlayerControlMode(bMultiPlayerControl ? 1 : 0);
    IRS2_fnFillClassicRules(m_aoClassicRules, m_roRace.m_fn_iGetStageRuleType(), bMultiPlayerControl);
}

bool IRS2_CNormalStrategy::m_fn_bIsLastStage()
{
    DBS_CDatabaseData* poDatabase = IRS2_CAbstractRace::s_fn_poGetDatabase();
    if (!poDatabase)
        return false;
    const int iStageID = m_roRace.m_fn_iGetStageID();
    DBS_CAccessor oRace(poDatabase, STA_stage_fkIDrace);
    if (!oRace.IsKey(iStageID))
        return false;
    DBS_CAccessor oLastStage(poDatabase, STA_race_fkIDlast_stage);
    const int iRaceID = oRace.iGet(EROW_Key, iStageID);
    return oLastStage.IsKey(iRaceID) && oLastStage.iGet(EROW_Key, iRaceID) == iStageID;
}

void IRS2_CNormalStrategy::m_fn_vBuildTourRules()
{
    if (m_roRace.m_fn_iGetRaceRuleType() != eAIRuleType_Race_Tour)
        return;
    // The same multi-player control as a one-day race's.
    const bool bMultiPlayerControl = m_roRace.m_fn_iGetRuleOption() != 0 && m_fn_bSharesDomestiques();
    m_roRace.m_fn_vSetMultiPlayerControlMode(bMultiPlayerControl ? 1 : 0);
    // The race keeps whether this is the first stage: before it no general classification exists.
    const IRS2_STourStage oStage{m_roRace.m_fn_iIsFirstStage() == 0, m_fn_bIsLastStage()};
    IRS2_fnFillTourRules(m_aoTourRules, m_roRace.m_fn_iGetStageRuleType(), bMultiPlayerControl, oStage);
    // The tables' contract: they are a stage race's only.
    if (m_roRace.m_fn_iGetRaceRuleType() != eAIRuleType_Race_Tour)
        VZ_REPORT("m_eRuleType_Race==eAIRuleType_Race_Tour", "rules for tour mode only!!");
}

bool IRS2_CNormalStrategy::m_fn_bRefusesRelay(IRS2_CAbstractCyclist& _roCyclist)
{
    switch (m_roRace.m_fn_iGetRaceRuleType())
    {
    case eAIRuleType_Race_Classic: return IRS2_fnRefusesRelayClassic(this, &_roCyclist);
    case eAIRuleType_Race_Tour: return IRS2_fnRefusesRelayTour(this, &_roCyclist);
    default: return false;
    }
}
