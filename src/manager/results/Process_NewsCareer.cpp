// The stand-in of the "News Career" process.
#include "manager/results/Process_NewsCareer.h"

GM2_CGameProcess_NewsCareer::GM2_CGameProcess_NewsCareer()
{
    m_fn_vSetName("News Career");
}
