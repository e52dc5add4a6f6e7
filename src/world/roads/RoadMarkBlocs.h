// The banners of a road section: the sprint, climb and finish banners of the stage's profile
// and the start and last-kilometre marks, cloned from the bloc library at their fractions along
// the section, turned along the road, their painted line tilted with its slope. Main thread
// only, inside the stage build.
#pragma once

#include "scene/Node.h"
#include "stage/route/RoadBuilder.h"

#include <string>

class CStageData;
class RoadBlocLibrary;

class RoadMarkBlocs
{
public:
    // Whether the library has a banner for one of the section's sprints; the fraction of the
    // first such sprint.
    static bool fnHasSprintBloc(const RoadBuilder& _roBuilder, RoadBlocLibrary& _roLibrary, float& _rfFraction);
    // The banners of every sprint of the section, then of every mark, under the sprint part
    // node (nothing without one).
    static void fnPlaceSprintBlocs(const RoadBuilder& _roBuilder, const CStageData& _roStage, RoadBlocLibrary& _roLibrary,
                                   Scene_CNode* _poSprintNode);
    // One banner at a fraction of the section: none for a finish where a finish monument
    // stands, nor without splines or without a bloc of that name. A "mountain" banner is
    // stretched across the road (road width x 1.12 / 10).
    static void fnPlaceSprintBloc(const RoadBuilder& _roBuilder, const CStageData& _roStage, RoadBlocLibrary& _roLibrary,
                                  Scene_CNode& _roParent, float _fFraction, const std::string& _strName);
};
