// The race client's program-wide state.
#include "raceclient/race/ClientContext.h"

IRC2_SClientContext& IRC2_fnGetClientContext()
{
    static IRC2_SClientContext s_oContext;
    return s_oContext;
}
