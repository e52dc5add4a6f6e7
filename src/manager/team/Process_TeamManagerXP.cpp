// The stand-in of the "Team Manager XP" process.
#include "manager/team/Process_TeamManagerXP.h"

GM2_CGameProcess_TeamManagerXP::GM2_CGameProcess_TeamManagerXP()
{
    m_fn_vSetName("Team Manager XP");
}
