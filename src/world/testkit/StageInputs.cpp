// Stages for the terrain modellers.
#include "world/testkit/StageInputs.h"

#include "core/basic/Format.h"
#include "stage/Constraints.h"
#include "stage/MountainRidge.h"
#include "stage/River.h"
#include "stage/Road.h"
#include "stage/RoadBuildRecord.h"
#include "stage/RoadNetwork.h"

#include <memory>

// Fills the record completely before a road exists, then moves it into a road made by the stage's
// own network; the pointer returned refers to that road.
CRoad* WorldTestkit_fnAddImprintRoad(CStageData& _roStage, const std::vector<std::vector<WorldTestkit_SImprintSample>>& _rvecSegments)
{
    auto poRecord = std::make_unique<CRoadBuildRecord>();
    for (const std::vector<WorldTestkit_SImprintSample>& rvecSamples : _rvecSegments)
    {
        // An empty entry still makes a segment, one with an empty imprint, so segment numbers
        // match the entries given.
        CRoadSegmentBuild& roSegment = poRecord->m_vecSegments.emplace_back();
        for (const WorldTestkit_SImprintSample& roSample : rvecSamples)
        {
            // The imprint is a flat list of pairs: sample k lands at 2k and 2k + 1, so three
            // samples give six points. Swapping or skipping one push would shift the pairing of
            // all that follow.
            roSegment.m_vecImprint.push_back(roSample.m_oFirst);
            roSegment.m_vecImprint.push_back(roSample.m_oSecond);
        }
    }
    CRoad* poRoad = _roStage.fnGetRoadNetwork()->fnNewRoad();
    poRoad->fnSetBuildRecord(std::move(poRecord));
    return poRoad;
}

Scene_TPointer<CStageData> WorldTestkit_fnMakeStage(const WorldTestkit_SStageInputs& _roInputs)
{
    Scene_TPointer<CStageData> spStage(new CStageData());
    // The version enters through a minimal stage text, as it would from a file; %g writes 3.0 as
    // "3" and takes a double, hence the cast.
    const std::string strText = Basic_fnFormat("<stage><version name=\"%g\"/></stage>", static_cast<double>(_roInputs.m_fVersion));
    spStage->fnLoadXmlText(strText.c_str(), "modeller_stage.xml");

    for (const WorldTestkit_SRiver& roSource : _roInputs.m_vecRivers)
    {
        CRiver* poRiver = spStage->fnGetRiverNetwork()->fnNewRiver();
        poRiver->fnSetAltitude(roSource.m_fAltitude);
        poRiver->fnSetWidth(roSource.m_fWidth);
        poRiver->fnSetDepth(roSource.m_fDepth);
        for (const Scene_CPoint3& roPoint : roSource.m_vecPoints)
            poRiver->fnFindOrAddPoint(0, true)->fnSetPosition(roPoint);
    }
    for (const std::vector<WorldTestkit_SRidgeTop>& rvecTops : _roInputs.m_vecRidges)
    {
        CMountainRidge* poRidge = spStage->fnGetMountainRidgeNetwork()->fnNewMountainRidge();
        for (const WorldTestkit_SRidgeTop& roSource : rvecTops)
        {
            CMountainRidgeTop* poTop = poRidge->fnNewPoint();
            poTop->fnSetPosition(roSource.m_oSummit);
            // A side is created only when its position is given, so a top without sides differs
            // from one whose sides lie at the origin.
            if (roSource.m_oSide0)
                poTop->fnCreateSide0()->fnSetPosition(*roSource.m_oSide0);
            if (roSource.m_oSide1)
                poTop->fnCreateSide1()->fnSetPosition(*roSource.m_oSide1);
        }
    }
    for (const WorldTestkit_SConstraint& roSource : _roInputs.m_vecConstraints)
    {
        auto poConstraint = std::make_unique<CLandscapeConstraint>();
        poConstraint->fnSetPosition(roSource.m_oCentre);
        poConstraint->fnSetRadius(roSource.m_fRadius);
        // The stage takes the constraint over by move, so its position and radius are set
        // beforehand.
        spStage->fnAddLandscapeConstraint(std::move(poConstraint));
    }
    return spStage;
}
