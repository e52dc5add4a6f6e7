// The ladder season's stage files: a ladder game rides its own file of each stage, whose
// intermediate bonus sprints are ladder sprints, and the game refuses to start when one of those
// files is not the one the season was made with.
#pragma once

#include <string>

// The ladder file's name of a stage file: "ladder_" before it.
std::string Vzr_fnLadderFileName(const std::string& _strStageFile);

// The ladder file's description from the stage's: the same road, each "sprint_bonif" a
// "ladder_bonus".
std::string Vzr_fnLadderDescription(const std::string& _strStageXml);
