// The player's team as the market sees it.
#include "manager/transfer/TransferPlayer.h"

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "gamedata/Schema.h"
#include "manager/transfer/TransferDatabase.h"

namespace {

// Decides which teams count as played by a person: the IsHumanTeam event answers first, then one
// shared flag can take the player's own team out.
bool g_bPlayerRunByRules = false;

} // namespace

void GM2_fnTransferSetPlayerRunByRules(bool _bByRules)
{
    g_bPlayerRunByRules = _bByRules;
}

bool GM2_fnTransferIsPlayerRunByRules()
{
    return g_bPlayerRunByRules;
}

bool GM2_fnTransferIsHumanTeam(int _iTeam)
{
    if (RegFire1(fn_poEvent_IsHumanTeam(), _iTeam) == 0)
        return false;
    return !g_bPlayerRunByRules || _iTeam != GM2_fnTransferGetPlayerTeam();
}

int GM2_fnTransferGetPlayerTeam()
{
    DBS_CAccessor oTeam(GM2_fnTransferDatabase(), GAM_user_fkIDteam);
    // An empty user table gives team 0 instead of a read of row 0.
    return oTeam.GetNumRows() > 0 ? oTeam.iGet(EROW_Index, 0) : 0;
}
