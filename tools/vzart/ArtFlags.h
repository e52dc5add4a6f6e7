// The country flags of vzart: a readable table of layouts and colours, one line per country,
// painted into one picture of cells in the order of the countries' table, with the material kit
// description that cuts one area per country from it (README.md).
#pragma once

#include "ArtPainter.h"

#include <map>
#include <string>
#include <vector>

// A flag's cell in the picture, and how many cells a row of the picture holds.
constexpr int VZART_FLAG_WIDTH = 48;
constexpr int VZART_FLAG_HEIGHT = 32;
constexpr int VZART_FLAG_COLUMNS = 8;

// One value of a column of a database text table (the form vzdb reads): its line and its text.
struct Vzart_SCell
{
    int m_iLine = 0;
    std::string m_strValue;
};

// Reads one column, by its name without the leading underscore ("gene_sz_jersey_code"), of a
// table written as vzdb text (a line of types, a line of names, then the rows).
bool Vzart_fnReadTableColumn(const std::string& _strFile, const std::string& _strColumn,
                             std::vector<Vzart_SCell>* _pvecCells, std::string* _pstrError);

// The shapes of a flag drawn in a cell at (_iX, _iY), read from the words of its line after the
// code: a layout, its colours (names of the table's colours or "#RRGGBB"), then the emblems
// "+disc <colour>" and "+star <colour>" in its middle. False, with the reason, for an unknown
// layout, colour or word.
bool Vzart_fnFlagShapes(const std::vector<std::string_view>& _vecWords, int _iX, int _iY,
                        std::vector<Vzart_SShape>* _pvecShapes, std::string* _pstrError,
                        const std::map<std::string, Vzart_SColour, std::less<>>& _mapColours);

// Paints the flags of every country of the countries' table (column "gene_sz_jersey_code") from
// the flag table, into the picture and the kit description's text. False, with
// "<file>:<line>: <what>", for a flag line that cannot be read, a code that is no country, a
// code given twice or a country without a flag.
bool Vzart_fnPaintFlags(const std::string& _strFlagTable, const std::string& _strCountries, Vzart_CFaces& _roFaces,
                        Vzart_SCanvas* _poCanvas, std::string* _pstrKit, std::string* _pstrError);
