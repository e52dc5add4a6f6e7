// What the race client reads of the client database by row key. A database without the column
// (a world that leaves out a table the client only reads for extras) gives the column's empty
// value quietly; a key that no row holds is reported and gives the empty value.
#pragma once

#include <string>

class DBS_CDatabaseData;

// The client database of the game (none outside a game).
DBS_CDatabaseData* IRC2_fnGetClientDatabase();
bool IRC2_fnHasColumn(DBS_CDatabaseData* _poDatabase, int _iColumn);
int IRC2_fnGetIntByKey(DBS_CDatabaseData* _poDatabase, int _iColumn, int _iKey);
float IRC2_fnGetFloatByKey(DBS_CDatabaseData* _poDatabase, int _iColumn, int _iKey);
// A value of a table's first row; 0 without the column or a row.
int IRC2_fnGetFirstRowInt(DBS_CDatabaseData* _poDatabase, int _iColumn);
std::string IRC2_fnGetStringByKey(DBS_CDatabaseData* _poDatabase, int _iColumn, int _iKey);
