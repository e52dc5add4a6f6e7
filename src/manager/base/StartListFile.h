// The custom start list of a race: an XML file named after the race's base name, in one of
// the player's folders (the export folder for the menus' check and load, the import folder
// for the race and classic rosters). Root, then team elements, then rider elements, each
// with an "id".
#pragma once

class DBS_CDatabaseData;
class TiXmlDocument;
class TiXmlElement;

// The folders the start lists are read from.
constexpr int GM2_START_LIST_EXPORT_FOLDER = 10;
constexpr int GM2_START_LIST_IMPORT_FOLDER = 12;

// Reads the race's start list from the folder of that kind. Missing, or a base name that is no
// plain file name (reported): false with *_pbExists false. Present but not a start list (not
// XML, no root, too large): false with *_pbExists true.
bool GM2_fnLoadStartListFile(DBS_CDatabaseData* _poDatabase, int _iRace, int _iFolderKind, TiXmlDocument& _roDocument,
                             bool* _pbExists);

// An element's "id"; 0 when it has none.
int GM2_fnGetStartListId(const TiXmlElement& _roElement);
