// The order controllers' seam: the registered factory and the plain controller.
#include "race/server/field/OrderController.h"

#include "core/basic/Assert.h"

namespace {

// Shared by the whole program; a change applies only to controllers made afterwards.
IRS2_tdfnNewCyclistInterface g_fnCyclistInterfaceFactory = nullptr;

} // namespace

void IRS2_fnSetCyclistInterfaceFactory(IRS2_tdfnNewCyclistInterface _fnFactory)
{
    g_fnCyclistInterfaceFactory = _fnFactory;
}

std::unique_ptr<IRS2_CCyclistInterface> IRS2_fnNewCyclistInterface()
{
    std::unique_ptr<IRS2_CCyclistInterface> poInterface;
    if (g_fnCyclistInterfaceFactory)
        poInterface = g_fnCyclistInterfaceFactory();
    // Covers both no factory and a factory that returned null, so the caller gets a controller in
    // either case.
    if (!poInterface)
        poInterface = std::make_unique<IRS2_CPlainCyclistInterface>();
    return poInterface;
}

// An unknown order on button 0 is reported and leaves m_bComputer as it was.
void IRS2_CPlainCyclistInterface::m_fn_vOnOrder(int _iButton, int _iOrder, int, float)
{
    if (_iButton != 0)
        return;
    if (_iOrder == 0)
        m_bComputer = false;
    else if (_iOrder == 1)
        m_bComputer = true;
    else
        VZ_REPORT("falsex", "uncoded case!!");
}
