// The keys of the classification tables' rows by owner (a stage of the stage table, a race of
// the race table), so that a stage reads its own rows without a pass over every row the season
// has kept. One index per table, shared by every reader: built from the table, kept up as rows
// are added through it, and built again when the table no longer matches it (another
// database, another number of rows, other first or last keys, or a key it holds that no
// longer names a row of its owner: owners are written once, when a row is made, so the first
// and last keys of an owner stand for the others).
#pragma once

#include <vector>

class DBS_CDatabase;

class GM2_CClassificationOwnerIndex
{
public:
    // The keys of the owner's rows, in storage order (empty when it has none). The reference
    // holds until the next call.
    static const std::vector<int>& s_fn_raiGetKeys(DBS_CDatabase* _poDatabase, bool _bRace, int _iOwner);
    // A row just added for the owner: appended to an index that was current before the row.
    static void s_fn_vNoteAdded(DBS_CDatabase* _poDatabase, bool _bRace, int _iOwner, int _iKey);
    // Rows deleted: the table's index is built again at its next use.
    static void s_fn_vInvalidate(bool _bRace);
};
