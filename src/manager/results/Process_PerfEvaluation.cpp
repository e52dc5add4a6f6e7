// The stand-in of the "Perf Evaluation" process.
#include "manager/results/Process_PerfEvaluation.h"

GM2_CGameProcess_PerfEvaluation::GM2_CGameProcess_PerfEvaluation()
{
    m_fn_vSetName("Perf Evaluation");
}
