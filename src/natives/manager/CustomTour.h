// Custom tours: a stage race the player composes in two tables of the local database (the race
// being edited and its stage slots), saved as an XML file of the custom-tour folder, loaded back,
// and turned with every other tour file of that folder into real races and stages of a database
// (copies of a template race and a template stage), so that a custom tour is played like any race.
#pragma once

#include <string>

class DBS_CDatabase;

namespace GameManager_CustomTour {

// The most stages a custom tour has.
constexpr int s_iMaxStages = 21;
// The race and the stage every custom race and stage is a copy of.
constexpr int s_iTemplateRace = 25;
constexpr int s_iTemplateStage = 604;

// Whether a name names a file of its folder: not empty, no separator, no "..".
bool fnIsPlainFileName(const std::string& _strName);

// The default tour written into the local database's tables.
void fnInitTour(DBS_CDatabase* _poLocal);
// The tour of the local database written into its file of the folder; false, reported, when the
// tables hold no tour or its file name is not a plain name.
bool fnSaveTour(DBS_CDatabase* _poLocal, const std::string& _strFolder);
// One tour file of the folder read into the local database's tables; false, reported, when the
// file is missing or malformed, or its stage elements are not as many as it says.
bool fnLoadTour(DBS_CDatabase* _poLocal, const std::string& _strFolder, const std::string& _strName);

// Every tour file of the folder added to the database as races and stages; false, reported, at
// the first failure, the races and stages added so far staying in the database.
bool fnLoadAllTours(DBS_CDatabase* _poDatabase, const std::string& _strFolder);
// The custom races of the database removed with their stages, and every stage whose race is gone.
void fnRemoveTours(DBS_CDatabase* _poDatabase);
// The custom races of the local database (with their stages) in place of the server's; false when
// either database is missing or the local one has no custom race.
bool fnCopyTours(DBS_CDatabase* _poLocal, DBS_CDatabase* _poServer);

} // namespace GameManager_CustomTour
