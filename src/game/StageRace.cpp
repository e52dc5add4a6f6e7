// The race object of a stage, resolved by the quick simulation as it is built.
#include "game/StageRace.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "race/quicksim/QuickSimulation.h"
#include "race/quicksim/SimulatedRace.h"
#include "race/server/kinds/NormalRace.h"
#include "race/server/kinds/TeamTimeTrialRace.h"
#include "race/server/kinds/TimeTrialRace.h"
#include "stage/StageData.h"

#include <string>

namespace {

// The stage kinds of the stage table.
enum EStageKind
{
    eStageKind_Normal = 1,
    eStageKind_TimeTrial = 2,
    eStageKind_TeamTimeTrial = 3,
};

} // namespace

void App_fnUseQuickSimulation()
{
    if (IRS2_fnGetQuickSimulator() == nullptr)
        IRS2_fnRegisterQuickSimulation();
}

std::unique_ptr<IRS2_CAbstractRace> App_fnNewResolvedRace(DBS_CDatabaseData* _poDatabase, int _iStage,
                                                          GM2_CBonusSprint& _roSprintBonus)
{
    const int iKind = DBS_CAccessor(_poDatabase, STA_stage_fkIDstage_type).iGet(EROW_Key, _iStage);
    if (!VZ_CHECK(iKind == eStageKind_Normal || iKind == eStageKind_TimeTrial || iKind == eStageKind_TeamTimeTrial,
                  Basic_fnFormat("stage %d is of no race kind (%d): it ends without results", _iStage, iKind)))
        return nullptr;

    // A stage without a file name loads nothing either: the empty stage it gives leaves the
    // race its fallbacks (an arrival at the end of the road, the relief's rules).
    std::string strStageFile = fn_szGetStageFilePath(_poDatabase, _iStage);
    if (!VZ_CHECK(!strStageFile.empty(), Basic_fnFormat("stage %d names no stage file", _iStage)))
        strStageFile = "./TQ_Stages/";

    // As the game makes a race it does not show: no race spline, no network, simulation-only.
    IRS2_SRaceArguments oArguments;
    oArguments.m_poSpline = nullptr;
    oArguments.m_poStage = StageBuilder_GetStageData(strStageFile.c_str());
    oArguments.m_poSprintBonus = &_roSprintBonus;
    oArguments.m_iStageID = _iStage;
    oArguments.m_poNetManager = nullptr;
    oArguments.m_iSimulationOnly = 1;
    switch (iKind)
    {
    case eStageKind_TimeTrial: return std::make_unique<IRS2_CTimeTrialRace>(oArguments);
    case eStageKind_TeamTimeTrial: return std::make_unique<IRS2_CTeamTimeTrialRace>(oArguments);
    default: break;
    }
    return std::make_unique<IRS2_CNormalRace>(oArguments);
}

void App_fnReleaseStageFile()
{
    StageBuilder_ReleaseStageData();
}
