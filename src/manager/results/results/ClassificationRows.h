// A read-only view of the classification tables for the rules that report on them (the export,
// the headline, the palmares): the rows of one stage or race and kind, in rank order.
#pragma once

#include <vector>

class DBS_CDatabase;

struct GM2_SClassificationRow
{
    int m_iCyclist = 0;
    int m_iValue = 0;
    int m_iRank = 0;
    // The team on a team row (kind 5), else 0.
    int m_iTeam = 0;
};

// The rows of a stage's (_bStageRows) or a race's classification of a kind, sorted by rank
// (equal ranks in table order).
std::vector<GM2_SClassificationRow> GM2_fnSelectClassificationRows(DBS_CDatabase* _poDatabase, bool _bStageRows,
                                                                   int _iOwner, int _iKind);
