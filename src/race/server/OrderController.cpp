// The order controllers of a rider.
#include "race/server/OrderController.h"

#include "core/basic/Assert.h"

// Only button 0 changes anything: order 0 clears the computer flag, order 1 sets it, and another
// order is reported and leaves it alone.
void IRS2_CCyclistInterfaceSet::m_fn_vOnOrder(int _iButton, int _iOrder, int, float)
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

void IRS2_CCyclistInterfaceSet::m_fn_vUpdate(IRS2_CAbstractCyclist*, float)
{
}
