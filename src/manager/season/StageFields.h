// The stage fields that a world-championship course and a variant of a race's course write
// into a stage (STA_stage), and the typed copy of one value into them.
#pragma once

class DBS_CDatabaseData;

enum GM2_EFieldType
{
    GM2_eField_Int,
    GM2_eField_Float,
    GM2_eField_String,
};

// Copies the value of a row of one column into a row of another column of the same type.
// Rows are addressed by key; a key that no row holds is reported by the accessor and copies
// nothing.
void GM2_fnCopyField(DBS_CDatabaseData* _poDatabase, GM2_EFieldType _eType, int _iFromColumn, int _iFromKey,
                     int _iToColumn, int _iToKey);

// The race's first stage in table order; 0 when it has none.
int GM2_fnFindFirstStageOfRace(DBS_CDatabaseData* _poDatabase, int _iRace);
// The race's first stage in table order whose number within the race is that one; 0 when
// there is none.
int GM2_fnFindStageByNumber(DBS_CDatabaseData* _poDatabase, int _iRace, int _iNumber);
