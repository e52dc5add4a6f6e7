// The typed copy of stage fields and the look-up of a race's stage.
#include "manager/season/StageFields.h"

#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"

#include <string>

// Copies single values between columns and finds a race's stage by scanning the stage table. The
// caller names the type, which must fit both columns, because it alone decides which getter and
// setter run; a type outside the three cases copies nothing. Both look-ups share one scan that
// answers a stage key, usable as a row key here.
void GM2_fnCopyField(DBS_CDatabaseData* _poDatabase, GM2_EFieldType _eType, int _iFromColumn, int _iFromKey,
                     int _iToColumn, int _iToKey)
{
    DBS_CAccessor oFrom(_poDatabase, _iFromColumn);
    DBS_CAccessor oTo(_poDatabase, _iToColumn);
    switch (_eType)
    {
    case GM2_eField_Int:
        oTo.iSet(EROW_Key, _iToKey, oFrom.iGet(EROW_Key, _iFromKey));
        break;
    case GM2_eField_Float:
        oTo.fSet(EROW_Key, _iToKey, oFrom.fGet(EROW_Key, _iFromKey));
        break;
    case GM2_eField_String:
    {
        // A copy: writing into the same table may move the text read.
        const char* szText = oFrom.szGet(EROW_Key, _iFromKey);
        // A null text is stored as an empty one: std::string cannot be built from a null pointer.
        const std::string strText = szText != nullptr ? szText : "";
        oTo.szSet(EROW_Key, _iToKey, strText.c_str());
        break;
    }
    }
}

namespace {

int fnFindStage(DBS_CDatabaseData* _poDatabase, int _iRace, bool _bAnyNumber, int _iNumber)
{
    DBS_CAccessor oKey(_poDatabase, STA_stage_ID);
    DBS_CAccessor oRace(_poDatabase, STA_stage_fkIDrace);
    DBS_CAccessor oNumber(_poDatabase, STA_stage_gene_i_stage_number);
    const int iNumRows = oKey.GetNumRows();
    // The first matching row wins, whatever its number: with stages 2 and 1 stored in that order,
    // the any-number search answers stage 2.
    for (int i = 0; i < iNumRows; ++i)
        if (oRace.iGet(EROW_Index, i) == _iRace && (_bAnyNumber || oNumber.iGet(EROW_Index, i) == _iNumber))
            return oKey.iGet(EROW_Index, i);
    return 0;
}

} // namespace

int GM2_fnFindFirstStageOfRace(DBS_CDatabaseData* _poDatabase, int _iRace)
{
    return fnFindStage(_poDatabase, _iRace, true, 0);
}

int GM2_fnFindStageByNumber(DBS_CDatabaseData* _poDatabase, int _iRace, int _iNumber)
{
    return fnFindStage(_poDatabase, _iRace, false, _iNumber);
}
