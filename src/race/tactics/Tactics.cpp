// The tactics' registration with the race server, and the individual orders' entry.
#include "race/tactics/Tactics.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "race/common/AITypes.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/Team.h"
#include "race/tactics/common/CyclistInterfaces.h"
#include "race/tactics/strategy/NormalStrategy.h"

namespace {

std::unique_ptr<IRS2_CStrategy> fnNewStrategy(IRS2_CAbstractRace& _roRace)
{
    return std::make_unique<IRS2_CNormalStrategy>(_roRace);
}

std::unique_ptr<IRS2_CCyclistInterface> fnNewCyclistInterface()
{
    return std::make_unique<IRS2_CCyclistInterfaceSet>();
}

// A rider on the ground after a fall or getting up from it, waiting for the broom wagon or in
// it, or past the line, takes no order of the player.
bool fnTakesNoOrder(const IRS2_CAbstractCyclist& _roCyclist)
{
    const int eRole = _roCyclist.m_fn_eGetRole();
    return eRole == eAI_Role_EndOfRace || (eRole >= eAI_Role_WFB && eRole <= eAI_Role_FLWFB) ||
           (eRole >= eAI_Role_FallRGood && eRole <= eAI_Role_FallLGoodUp);
}

} // namespace

void IRS2_fnRegisterTactics()
{
    IRS2_fnSetStrategyFactory(&fnNewStrategy);
    IRS2_fnSetCyclistInterfaceFactory(&fnNewCyclistInterface);
}

void IRS2_fnUnregisterTactics()
{
    IRS2_fnSetStrategyFactory(nullptr);
    IRS2_fnSetCyclistInterfaceFactory(nullptr);
}

void IRS2_fnGiveIndividualOrder(IRS2_CTeam* _poTeam, int _iSelection, int _iButton, int _iOrder, int _iTarget,
                                float _fValue)
{
    if (!VZ_CHECK(_poTeam != nullptr, "an individual order for no team"))
        return;
    const unsigned uiSelection = static_cast<unsigned>(_iSelection);
    unsigned uiMissing = 0;
    unsigned uiRefused = 0;
    for (int k = 0; k < 32; ++k)
    {
        if (!(uiSelection & (1u << k)))
            continue;
        // Bit k names the team's k-th rider as the team lists them from the database, the order
        // the screens show them in; the roster order follows the start grid and would order
        // another rider.
        IRS2_CAbstractCyclist* poCyclist = k < _poTeam->m_fn_iGetNumCyclists() ? _poTeam->m_fn_poGetMember(k) : nullptr;
        if (!poCyclist)
        {
            uiMissing |= 1u << k;
            continue;
        }
        // Taking the riders under the player's control (button 0) is always done; an order waits
        // for nobody who cannot ride.
        if (_iButton == IRS_eIndividualOrder && fnTakesNoOrder(*poCyclist))
        {
            uiRefused |= 1u << k;
            continue;
        }
        poCyclist->m_fn_roGetOrderControllers().m_fn_vOnOrder(_iButton, _iOrder, _iTarget, _fValue);
    }
    VZ_CHECK(uiMissing == 0, Basic_fnFormat("the order's selection 0x%x names no rider of the team at 0x%x", uiSelection, uiMissing));
    VZ_CHECK(uiRefused == 0, Basic_fnFormat("order %s: the riders at 0x%x are down or have finished: not ordered",
                                            IRS2_fnGetOrderName(_iOrder), uiRefused));
}
