// Which stages can decide a stage race's general classification.
#include "race/server/kinds/DecisiveStages.h"

#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"

namespace {

// Stage kinds and reliefs of the tables.
constexpr int GENERAL_ROAD_STAGE = 1;
// This 2 is a stage type, while the 2 of GENERAL_HILL is a relief: they belong to different
// columns and are not interchangeable.
constexpr int GENERAL_TIME_TRIAL = 2;
constexpr int GENERAL_HILL = 2;
constexpr int GENERAL_MOUNTAIN = 4;

// _eRow tells whether _iStage is a key or a row index. The public test passes a key, the scan over
// the stage table an index.
bool fnIsDecisive(DBS_CDatabaseData* _poDatabase, EROW _eRow, int _iStage)
{
    const int iKind = DBS_CAccessor(_poDatabase, STA_stage_fkIDstage_type).iGet(_eRow, _iStage);
    const int iRelief = DBS_CAccessor(_poDatabase, STA_stage_fkIDrelief).iGet(_eRow, _iStage);
    // A time trial counts on any relief, a road stage only on relief 2 or 4: type 1 with relief 1
    // is not decisive.
    return iKind == GENERAL_TIME_TRIAL || (iKind == GENERAL_ROAD_STAGE && (iRelief == GENERAL_HILL || iRelief == GENERAL_MOUNTAIN));
}

} // namespace

bool IRS2_fnIsDecisiveStage(DBS_CDatabaseData* _poDatabase, int _iStageID)
{
    return _poDatabase != nullptr && fnIsDecisive(_poDatabase, EROW_Key, _iStageID);
}

bool IRS2_fnIsFinalDecisiveStage(DBS_CDatabaseData* _poDatabase, int _iStageID)
{
    // This also turns away a null database, which the accessors below rely on.
    if (!IRS2_fnIsDecisiveStage(_poDatabase, _iStageID))
        return false;
    DBS_CAccessor oRace(_poDatabase, STA_stage_fkIDrace);
    DBS_CAccessor oNumber(_poDatabase, STA_stage_gene_i_stage_number);
    const int iRace = oRace.iGet(EROW_Key, _iStageID);
    const int iNumber = oNumber.iGet(EROW_Key, _iStageID);
    // The same first and last stage means a one-day race, which has no final decisive stages.
    if (DBS_CAccessor(_poDatabase, STA_race_fkIDfirst_stage).iGet(EROW_Key, iRace) ==
        DBS_CAccessor(_poDatabase, STA_race_fkIDlast_stage).iGet(EROW_Key, iRace))
        return false;
    int iAfter = 0;
    // The table holds other races too, hence the race test, and the strict comparison leaves the
    // stage itself out. With decisive stages 5, 9 and 12, stage 9 has one after it and is final,
    // while stage 5 has two and is not.
    for (int i = 0, n = oRace.GetNumRows(); i < n; ++i)
        if (oRace.iGet(EROW_Index, i) == iRace && oNumber.iGet(EROW_Index, i) > iNumber && fnIsDecisive(_poDatabase, EROW_Index, i))
            ++iAfter;
    return iAfter < IRS2_GENERAL_FINAL_DECISIVE_STAGES;
}
