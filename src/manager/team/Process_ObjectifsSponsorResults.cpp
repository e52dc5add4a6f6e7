// The stand-in of the "Objectifs Sponsor" process.
#include "manager/team/Process_ObjectifsSponsorResults.h"

GM2_CGameProcess_ObjectifsSponsorResults::GM2_CGameProcess_ObjectifsSponsorResults()
{
    m_fn_vSetName("Objectifs Sponsor");
}
