#include "world/roadside/AudienceContext.h"

#include "stage/StageData.h"
#include "stage/StageServices.h"
#include "world/roadside/AnimSet.h"
#include "world/roadside/AudienceAnim.h"
#include "world/roadside/RoadBorderAudienceControler.h"

namespace {

void AudienceContext_fnRebind(Scene_CTimeController* _poControler, const CStageData* _poOld, CStageData* _poNew, bool _bAll)
{
    if (auto* poControler = dynamic_cast<RoadBorderAudienceControler*>(_poControler))
        if (_poOld == nullptr || poControler->GetStageData() == _poOld)
            poControler->SetStageData(_poNew);
    AudienceAnim* poSets = AudienceContext_fnGet().m_poAnimSets.get();
    if (poSets != nullptr && (_bAll || poSets->GetStageData() == _poOld))
        poSets->SetStageData(_poNew);
}

void AudienceContext_fnRelease()
{
    AudienceContext_fnGet().m_poAnimSets.reset();
    AnimSet_ReleaseGeometryGroup();
}

} // namespace

AudienceContext& AudienceContext_fnGet()
{
    static AudienceContext* const s_poContext = new AudienceContext();
    return *s_poContext;
}

void AudienceContext_fnReset()
{
    AudienceContext& roContext = AudienceContext_fnGet();
    roContext.m_spCamera = nullptr;
    roContext.m_spControlerNode = nullptr;
    roContext.m_poAnimSets.reset();
    roContext.m_oRandom.m_fn_vSetSeed(0);
    AudienceContext_fnInstallStageHooks();
}

void AudienceContext_fnInstallStageHooks()
{
    StageAudienceHooks& roHooks = StageAudienceHooks_fnGet();
    roHooks.m_pfnRebind = &AudienceContext_fnRebind;
    roHooks.m_pfnRelease = &AudienceContext_fnRelease;
}
