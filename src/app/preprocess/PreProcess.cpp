// The pre-process mode: its own log, the network and database managers, the working database,
// the builder, its run and the exports, then everything destroyed in reverse order.
#include "app/preprocess/PreProcess.h"

#include "app/preprocess/DatabaseBuilder.h"
#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "core/basic/Options.h"
#include "core/net/NetManager.h"
#include "core/tools/Random.h"
#include "database/DatabaseData.h"
#include "database/Manager.h"
#include "platform/Clock.h"

#include <memory>

static_assert(std::tuple_size_v<decltype(Prep_SPreProcessReport::m_auiStepMs)> == DatabaseBuilder::s_iNumSteps);

namespace {

// The builder's run and exports on a loaded working database.
void fnBuild(DBS_CDatabaseData* _poWorking, Prep_SPreProcessReport& _roReport)
{
    DatabaseBuilder oBuilder(_poWorking);
    oBuilder.m_fn_vRun();
    _roReport.m_auiStepMs = oBuilder.m_fn_raGetStepTimes();
    const std::uint32_t uiStart = Plat_fnGetTimeMs();
    _roReport.m_bLocalSaved = oBuilder.m_fn_bExportLocalDatabase();
    _roReport.m_bOfficialSaved = oBuilder.m_fn_bExportOfficialDatabase();
    _roReport.m_uiExportMs = Plat_fnGetTimeMs() - uiStart;
}

} // namespace

int Prep_fnRunPreProcess(const Prep_SPreProcessRun& _roRun, Prep_SPreProcessReport* _poReport)
{
    Prep_SPreProcessReport oReport;
    if (_roRun.m_bSeed)
        CRandom_fnSetRunSeed(_roRun.m_uiSeed);
    Basic_fnSRand(CRandom_fnGetClockSeed());

    Log_fnStart(Prep_szPreProcessLogName, Log_eMode_OpenPerWrite, 128);
    Basic_fnSetTraceMask(0xFFFFFFFFu);
    oReport.m_strLogFile = Log_fnGetFileName();
    {
        auto poNetManager = std::make_unique<Net_CManager>();
        auto poDatabaseManager = std::make_unique<DBS_CManager>(poNetManager.get());
        const int iWorking = poDatabaseManager->CreateDatabase("DATABASE_TEMP");
        DBS_CDatabaseData* poWorking = poDatabaseManager->GetDatabaseData(iWorking);
        // A database that does not load, or loads without a table, would export empty
        // databases over the shipped ones: nothing is exported then.
        const bool bLoaded = poWorking != nullptr && poWorking->Load(Prep_szWorkingDatabase);
        if (!bLoaded)
            oReport.m_strProblem = std::string(Prep_szWorkingDatabase) + " cannot be loaded: nothing was exported";
        else if (poWorking->GetNumTables() == 0)
            oReport.m_strProblem = std::string(Prep_szWorkingDatabase) + " holds no table: nothing was exported";
        if (oReport.m_strProblem.empty())
            fnBuild(poWorking, oReport);
        else
            VZ_REPORT("bLoaded && iNumTables > 0", oReport.m_strProblem.c_str());
        poDatabaseManager->DeleteDatabase(iWorking);
        poDatabaseManager.reset();
        poNetManager.reset();
    }
    Log_fnFlush();
    Log_fnEnd();
    if (_roRun.m_bSeed)
        CRandom_fnClearRunSeed();

    const int iExitCode = oReport.m_strProblem.empty() && oReport.m_bLocalSaved && oReport.m_bOfficialSaved ? 0 : 1;
    if (_poReport != nullptr)
        *_poReport = oReport;
    return iExitCode;
}
