// The federation's news to the player.
#include "manager/season/FederationNews.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"

namespace {

constexpr int g_iFederationSender = 6;

} // namespace

int GM2_fnPostFederationNews(int _iType, int _iFormatedText, int _iFormatedObject)
{
    const int iTeam = DBS_CAccessor(GM2_fnGetDatabase(), GAM_user_fkIDteam).iGet(EROW_Index, 0);
    // A player who runs no team (the headless game leaves his to the computer) has no one to
    // send the federation's news to.
    if (iTeam <= 0)
        return 0;
    const int iNews = RegFire4(CreateNews(), _iType, _iFormatedText, _iFormatedObject, 1);
    RegFire3(SetNewsSender(), iNews, g_iFederationSender, iTeam);
    RegFire3(SetNewsPrivateTeam(), iNews, 1, iTeam);
    return iNews;
}
