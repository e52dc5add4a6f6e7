// The strategy's seam: the registered factory.
#include "race/server/field/Strategy.h"

namespace {

// Null is a constant initialiser, in place before any dynamic initialisation, so a factory
// registered that early is not overwritten.
IRS2_tdfnNewStrategy g_fnStrategyFactory = nullptr;

} // namespace

void IRS2_fnSetStrategyFactory(IRS2_tdfnNewStrategy _fnFactory)
{
    g_fnStrategyFactory = _fnFactory;
}

std::unique_ptr<IRS2_CStrategy> IRS2_fnNewStrategy(IRS2_CAbstractRace& _roRace)
{
    return g_fnStrategyFactory ? g_fnStrategyFactory(_roRace) : nullptr;
}
