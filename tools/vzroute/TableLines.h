// The lines of a tab-separated table of the outlines' form, for the readers of the tool's
// tables (defined with the outlines' reader).
#pragma once

#include <string>
#include <vector>

// One line of a tab-separated table, with the file and line a refusal names.
struct Vzr_STableLine
{
    std::string m_strFile;
    int m_iLine = 0;
    std::vector<std::string> m_vFields;
};

// The data lines of a tab-separated table in the outlines' form (a header line, "#" comments).
// False, with the reason, when the file cannot be read or its header is not the one given.
bool Vzr_fnReadTableLines(const std::string& _strPath, const std::string& _strHeader, std::vector<Vzr_STableLine>* _pvLines,
                          std::string* _pstrError);
