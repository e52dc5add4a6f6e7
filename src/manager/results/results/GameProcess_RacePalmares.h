// GM2_CGameProcess_RacePalmares ("Race Palmares"), in a career and a season: the roll of honour
// of the major races. For each listed race it keeps which riders won its time, mountain and points
// classifications in which years, and their standing by number of wins.
#pragma once

#include "manager/base/GameProcess.h"

struct GM2_SClassificationEntry;
class GM2_CGameProcess_Classification;

class GM2_CGameProcess_RacePalmares : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_RacePalmares();

    // A classified entry: the winner of a listed race's final time, mountain or points
    // classification joins its roll of honour (once a year); anything else is ignored.
    void m_fn_vOnClassificationEntry(GM2_SClassificationEntry _oEntry);
    // Listens to the entries of the Classification process (the career and season managers
    // connect it).
    void m_fn_vListenTo(GM2_CGameProcess_Classification& _roClassification);

private:
    GM2_CHandlerSlot<int(GM2_SClassificationEntry)> m_oClassificationEntrySlot;
};
