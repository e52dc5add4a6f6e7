// The client race's sprint points: the table built from the stage, and the frame's step that
// orders the riders on the road and moves each past the points he has reached.
#include "raceclient/race/RaceAbstract.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "gamedata/Schema.h"
#include "raceclient/race/ClientData.h"
#include "stage/RaceSpline.h"
#include "stage/StageData.h"
#include "stage/StageSprint.h"

#include <algorithm>
#include <vector>

void IRC2_CRace_Abstract::m_fn_vInitSprints(DBS_CDatabaseData* _poDatabase)
{
    std::vector<const CStageSprint*> vecPoints;
    if (m_poStage)
        for (const Scene_TPointer<CStageSprint>& rspSprint : m_poStage->fnGetSprints())
            if (rspSprint)
                vecPoints.push_back(rspSprint.get());
    const int iNumPoints = static_cast<int>(vecPoints.size());
    VZ_ASSERT(iNumPoints > 0, Basic_fnFormat("Stage has %d sprints, need at least one for finish", iNumPoints));
    if (iNumPoints >= s_iMaxSprints)
    {
        // The table holds 15 points: the first 14 and the finish.
        VZ_REPORT("_iNumSprints<MAX_SPRINTS", Basic_fnFormat("too many sprints: %d, the first %d and the finish kept", iNumPoints,
                                                               s_iMaxSprints - 2));
        vecPoints.erase(vecPoints.begin() + (s_iMaxSprints - 2), vecPoints.end() - 1);
    }
    m_oSprints.m_fn_vSetNumSprints(static_cast<int>(vecPoints.size()));
    const float fStageValue = IRC2_fnHasColumn(_poDatabase, STA_stage_gene_f_time_gap)
                                  ? IRC2_fnGetFloatByKey(_poDatabase, STA_stage_gene_f_time_gap, m_iStageID)
                                  : 0.0f;
    m_fStageTimeGap = fStageValue;
    const int iNumSprints = m_oSprints.m_fn_iGetNumSprints();
    for (int i = 0; i < iNumSprints; ++i)
    {
        IRC2_CSprint* poSprint = m_oSprints.m_fn_poGetSprint(i);
        const CStageSprint* poPoint = vecPoints[static_cast<std::size_t>(i)];
        poSprint->m_fn_vSetPosition(poPoint->fnGetSplineDistance());
        poSprint->m_fn_vSetType(IRC2_fnGetSprintTypeByName(_poDatabase, poPoint->fnGetType().c_str()));
        poSprint->m_fn_vSetRange(i == iNumSprints - 1, m_iTerrainKind, fStageValue);
    }
}

void IRC2_CRace_Abstract::m_fn_vUpdateSprints()
{
    // Riders out of the race are neither ordered nor linked.
    m_oPeloton.m_fn_vOrderByPosition();
    IRC2_CCyclist* poHead = m_oPeloton.m_fn_poGetFirstCyclist();
    if (poHead && m_poSpline)
    {
        // The time at which the head passed each distance of the road.
        const float fPosition = poHead->m_fn_fGetReceived(eSplineActorValue_Position);
        if (fPosition >= 0.0f && fPosition < m_poSpline->fnGetLength())
            m_poSpline->fnFillRowLinear(0, fPosition, m_fRaceTime);
    }
    const int iNumSprints = m_oSprints.m_fn_iGetNumSprints();
    for (IRC2_CCyclist* poCyclist = poHead; poCyclist; poCyclist = poCyclist->m_fn_poGetCyclistBehind())
    {
        const int iNext = poCyclist->m_fn_iGetNextSprintIndex();
        if (iNext >= 0 && iNext < iNumSprints &&
            m_oSprints.m_fn_poGetSprint(iNext)->m_fn_fGetPosition() < poCyclist->m_fn_fGetReceived(eSplineActorValue_Position))
            poCyclist->m_fn_vSetNextSprintIndex(iNext + 1);
    }
    m_oPeloton.m_fn_vFormGroups(m_poSpline, m_apoTeams);
}
