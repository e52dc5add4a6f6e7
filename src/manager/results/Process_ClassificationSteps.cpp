// The steps of the "Classification" process that come with the sprint-bonus rules, the UCI
// and super-prestige points, the stage headline, the national championships, the results
// export: they do nothing yet, and the end of a stage runs them in their
// places.
#include "manager/results/Process_Classification.h"

void GM2_CGameProcess_Classification::m_fn_vApplySprintBonuses(int) {}

void GM2_CGameProcess_Classification::m_fn_vAwardPoints() {}

int GM2_CGameProcess_Classification::m_fn_iChooseJournalTitle(int, int)
{
    return m_iJournalTitle;
}

void GM2_CGameProcess_Classification::m_fn_vRunNationalChampionships() {}

void GM2_CGameProcess_Classification::m_fn_vExportLastResults(int) {}
