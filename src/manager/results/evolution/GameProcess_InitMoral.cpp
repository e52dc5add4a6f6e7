// The "Init Moral" process: every rider's moral drawn when a game starts.
#include "manager/results/evolution/GameProcess_InitMoral.h"

#include "core/basic/Assert.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "rules/ServiceSupport.h"

namespace {

// A career starts the moral anywhere from the low end up to the high end; the other games
// all at the high end.
constexpr float g_fCareerLowMoral = 70.0f;
constexpr float g_fOtherLowMoral = 80.0f;
constexpr float g_fHighMoral = 80.0f;

} // namespace

GM2_CGameProcess_InitMoral::GM2_CGameProcess_InitMoral()
{
    m_fn_vSetName("Init Moral");
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
}

void GM2_CGameProcess_InitMoral::m_fn_vOnInit()
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (VZ_CHECK(poDatabase != nullptr, "no game database to draw the moral in"))
    {
        const float fLow =
            RegFire0(fn_poEvent_GetGameMode()) == GM2_eGameMode_Career ? g_fCareerLowMoral : g_fOtherLowMoral;
        CRandom* poRandom = fn_poGetRandom();
        DBS_CAccessor oMoral(poDatabase, DYN_cyclist_gene_f_moral);
        const int iNumCyclists = oMoral.GetNumRows();
        for (int i = 0; i < iNumCyclists; ++i)
            oMoral.fSet(EROW_Index, i, poRandom->m_fn_fGetFloatRange(fLow, g_fHighMoral));
    }
    m_fn_vLogEnd();
}
