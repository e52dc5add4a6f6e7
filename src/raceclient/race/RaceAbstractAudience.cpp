// The race view's spectators: the stage audience's widing and running spectators get behaviours
// that watch the race, placed along the race spline at their spots.
#include "raceclient/race/RaceAbstract.h"

#include "core/tools/MathTool.h"
#include "raceclient/race/GameWorld.h"
#include "raceclient/world/AudienceAI.h"
#include "stage/RaceSpline.h"
#include "stage/StageData.h"
#include "world/roadside/Actor.h"
#include "world/roadside/AnimSet.h"
#include "world/roadside/RoadBorderAudienceControler.h"

#include <cmath>

namespace
{

// How far a widing spectator steps across: 1.2 on a road of 3, 5.6 on one of 12 or more.
float fnStepAcross(float _fRoadWidth) { return 1.2f + (5.6f - 1.2f) * Math_fnGetRatio(_fRoadWidth, 3.0f, 12.0f); }

} // namespace

RoadBorderAudienceControler* IRC2_CRace_Abstract::m_fn_poGetAudience() const
{
    return m_poGameWorld != nullptr ? m_poGameWorld->m_fn_poGetAudience() : nullptr;
}

// Swaps the behaviour of spectators who already have an AudienceAISpot for one that knows where
// they stand along the race. Spectators of other types, or with no such behaviour, are left as
// they are. Without an audience, a stage or a spline nothing changes.
void IRC2_CRace_Abstract::m_fn_vCreateAudience()
{
    RoadBorderAudienceControler* poAudience = m_fn_poGetAudience();
    if (poAudience == nullptr || m_poStage == nullptr || m_poSpline == nullptr)
        return;
    const std::vector<CSplineSample>& rvecSamples = m_poStage->fnGetSpline();
    const int iNumSamples = static_cast<int>(rvecSamples.size());
    // One sample spans no distance, and the division below would be by zero.
    if (iNumSamples < 2)
        return;
    // The samples are taken as evenly spread over the spline: a length of 1000 with 101 samples
    // gives 10 per sample.
    const float fUnitsPerSample = m_poSpline->fnGetLength() / static_cast<float>(iNumSamples - 1);
    CRandom& roRandom = AudienceAI::GetRandomGenerator();
    int iCount = 0;
    for (const std::unique_ptr<AudienceActor>& rpoActor : poAudience->GetActors())
    {
        AudienceActor* poActor = rpoActor.get();
        auto* poPrevious = poActor != nullptr ? dynamic_cast<AudienceAISpot*>(poActor->GetAI()) : nullptr;
        if (poPrevious == nullptr)
            continue;
        const bool bWiding = poActor->GetAudienceType() == AudienceActor_eWiding;
        const bool bRunning =
            poActor->GetAudienceType() == AudienceActor_eRunning || poActor->GetAudienceType() == AudienceActor_eRunningDiablo;
        if (!bWiding && !bRunning)
            continue;
        const int iSample = poPrevious->GetSampleIndex();
        // Sample and offset are copied out here, so nothing needs poPrevious once SetAI has put
        // the new behaviour in its place.
        const Scene_CPoint3 oOffset = poPrevious->GetBaseOffset();
        // Where the spot lies along the race: its sample and how far along to the next one.
        float fAlong = 0.0f;
        // The last sample has no next one to measure towards, so a spot there keeps fAlong at 0.
        if (iSample >= 0 && iSample + 1 < iNumSamples)
        {
            const Scene_CPoint3 oFrom = m_poStage->fnGetSplineBorderPoint(iSample);
            const Scene_CPoint3 oTo = m_poStage->fnGetSplineBorderPoint(iSample + 1);
            const float fLength = std::hypot(oTo.x - oFrom.x, oTo.y - oFrom.y);
            if (fLength > 0.0f)
                fAlong = oOffset.y / fLength;
        }
        IRC2_SSpectatorPlace oPlace;
        // With 10 per sample, sample 4 and an offset of 2.5 along a border piece 10 long, the
        // distance is (4 + 0.25) * 10 = 42.5.
        oPlace.m_fDistance = (static_cast<float>(iSample) + fAlong) * fUnitsPerSample;
        const bool bRight = poActor->GetRoadSide() != 0;
        oPlace.m_fLine = bRight ? 1.1f : -0.1f;
        AudienceAISpot* poAI = nullptr;
        if (bWiding)
        {
            Scene_CPoint3 oRight;
            Scene_CPoint3 oLeft;
            m_poSpline->fnGetBorders(oPlace.m_fDistance, &oRight, &oLeft, false);
            // A flash position other than the origin marks a photographer, whose draw starts at
            // 0.7 instead of 0.5.
            const bool bPhotographer =
                poActor->GetAnimSet() != nullptr && poActor->GetAnimSet()->GetFlashPosition() != Scene_CPoint3();
            const float fDraw = roRandom.m_fn_fGetFloatRange(bPhotographer ? 0.7f : 0.5f, 1.0f);
            // On a road 7.5 wide the full step is 3.4, so the draw gives 1.7 to 3.4, or 2.38 to
            // 3.4 for a photographer. The sign makes the two sides step in opposite directions.
            oPlace.m_fStep = fnStepAcross((oRight - oLeft).Length()) * fDraw * (bRight ? -1.0f : 1.0f);
            auto* poWiding = new IRC2_CAudienceAIWiding(poActor, this);
            poWiding->m_fn_roPlace() = oPlace;
            poAI = poWiding;
        }
        else
        {
            auto* poRunning = new IRC2_CAudienceAIRunning(poActor, this);
            poRunning->m_fn_roPlace() = oPlace;
            poAI = poRunning;
        }
        poAI->SetSampleIndex(iSample);
        poAI->SetBaseOffset(oOffset);
        poActor->SetAI(poAI);
        // The cast holds because an actor has one type, so a running one went through the else
        // branch above. He is placed last, once his place, sample and offset are set.
        if (bRunning)
            static_cast<IRC2_CAudienceAIRunning*>(poAI)->m_fn_vPlaceOnRoad();
        ++iCount;
    }
    m_oWorld.m_fn_vHideVehiclesForSpectators(iCount);
}
