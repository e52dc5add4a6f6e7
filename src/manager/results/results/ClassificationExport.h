// The results export: one stage's classification, its race's general classification and the
// race's points and mountain classifications, written as an XML Spreadsheet 2003 file (".xls")
// into the user's export folder. The Classification process answers ExportLastResults with it.
#pragma once

#include <string>

class DBS_CDatabase;

// The export of a stage's results into the export folder of the resource manager, from the game
// database; false when nothing was written.
bool GM2_fnExportLastResults(int _iStage);

// The same into a given folder (ending with '/'); the path written is returned through
// _pstrPath when it is not null.
bool GM2_fnExportStageResults(DBS_CDatabase* _poDatabase, int _iStage, const std::string& _strFolder,
                              std::string* _pstrPath);

// The document itself, as the file holds it.
std::string GM2_fnBuildResultsDocument(DBS_CDatabase* _poDatabase, int _iStage);

// A time in seconds as the sheets print it: "4h00'00", "1'00", "59"; with _bGap a leading "+ ".
std::string GM2_fnFormatResultTime(float _fSeconds, bool _bGap);
