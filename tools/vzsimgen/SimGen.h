// The quick simulation's formula libraries written from one template per library and the
// values each relief gives the template's parameters.
#pragma once

#include <map>
#include <string>
#include <vector>

// The parameter table: the reliefs (file keywords, in column order) and each parameter's value
// for each of them, as text.
struct Vzsg_SParameters
{
    std::vector<std::string> m_vecReliefs;
    std::map<std::string, std::vector<std::string>> m_mapValues;
};

// The five reliefs and five libraries, in the order the game reads them.
extern const char* const g_aszSimReliefs[5];
extern const char* const g_aszSimLibraries[5];

// Reads a parameter table: '#' starts a comment, each other line holds a name and one value per
// relief. False, with "line N: reason", for a line of another length or a name given twice.
bool Vzsg_fnReadParameters(const std::string& _strText, Vzsg_SParameters* _poParameters, std::string* _pstrError);

// A template with every "${Name}" replaced by the relief's value ("${Keyword}" is the relief's
// own name). The names used are added to _psetUsed. False, with the reason, for an unknown name
// or an unclosed "${".
bool Vzsg_fnExpand(const std::string& _strTemplate, const Vzsg_SParameters& _roParameters, int _iRelief,
                   std::string* _pstrOutput, std::vector<std::string>* _pvecUsed, std::string* _pstrError);

// Writes the 25 libraries "<Relief>_<Library>.xml" into _strOutput from the templates
// "<folder>/templates/<Library>.xml" and the table "<folder>/reliefs.txt"; with _bCheck, writes
// nothing and lists in _pvecStale the files that differ from what would be written. False,
// with the reason, when a file cannot be read or written, the table does not hold the five
// reliefs in order, a name is unknown or a parameter is never used.
bool Vzsg_fnGenerate(const std::string& _strSource, const std::string& _strOutput, bool _bCheck,
                     std::vector<std::string>* _pvecStale, std::string* _pstrError);
