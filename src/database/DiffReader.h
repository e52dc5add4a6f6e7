// The reader of difference files (DiffFile.h). A difference received from a peer or read from
// disk is untrusted: it is read whole and checked against the receiving tables before anything
// of it is applied, so that a damaged one is refused whole and leaves the database as it was.
#pragma once

#include <string>

class Chk_CLoad;
class DBS_CDatabaseData;
struct DBS_SDiff;

// Reads a difference file from an open reader into _roDiff, checked against the tables of
// _roDatabase, whose column types decide how the values are read. A table or a column the
// database lacks is reported and passed over; any other fault refuses the whole file: false,
// with the reason in *_pstrError.
bool DBS_fnReadDiff(Chk_CLoad& _roReader, DBS_CDatabaseData& _roDatabase, DBS_SDiff& _roDiff, std::string* _pstrError);
