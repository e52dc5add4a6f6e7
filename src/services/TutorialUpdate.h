// The one-shot tool "-tutorialupdatefromlastyear": each tutorial mission of this year
// ("Mission_1.xml" to "Mission_6.xml") takes the riders' start situation of last year's file of
// the same number ("Mission_1_lastyear.xml" ...).
#pragma once

// Updates the missions of the folder (the installation's "./Tutorial/" by default, ending with
// a separator): the riders of last year's "ScenarioInfos" and this year's are paired in order,
// first with first, until either list ends, and each pair's "Position", "Line", "GreenEnergy",
// "Supplies" and "BlueEnergy" are copied as written (an attribute last year's rider lacks
// leaves this year's as it is). A pair that does not load is skipped, said in the log, and
// the others are still updated.
void fn_vTutorialUpdateFromLastYear(const char* _szFolder = "./Tutorial/");
