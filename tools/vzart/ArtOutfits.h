// The rest of a team's outfit in vzart: one description painted for every team with its colours
// and sponsor in place of its words, each picture a part of the outfit ("_casque.tga" is the
// helmet, written as "<code>_casque.tga"), and the countries' pipings cut from their flags.
#pragma once

#include "ArtJerseys.h"

#include <map>
#include <string>
#include <vector>

// A piping of the outfit texture: a strip of the country's colours along the jersey's edge.
constexpr int VZART_PIPING_WIDTH = 6;
constexpr int VZART_PIPING_HEIGHT = 64;

// A picture painted for one team or one country, and the file it goes to.
struct Vzart_SNamedCanvas
{
    std::string m_strName;
    Vzart_SCanvas m_oCanvas;
    int m_iLine = 0; // its picture line in the description, when it has one
};

// The text with every "$word" of the map replaced by its value (line ends and tabs in a value
// become blanks, so that the text keeps its lines); any other "$word" is left as it is, so that
// the description's reader names it.
std::string Vzart_fnReplaceWords(const std::string& _strText, const std::map<std::string, std::string, std::less<>>& _mapWords);

// Paints every picture of a description as a part named "_<part>.tga". False, with
// "<file>:<line>: <what>", for a line the reader refuses or a picture named otherwise.
bool Vzart_fnPaintParts(const std::string& _strText, const std::string& _strFile, Vzart_CFaces& _roFaces,
                        std::vector<Vzart_SNamedCanvas>* _pvecParts, std::string* _pstrError);

// The description's text for one team: "$main", "$second" (the jersey's colours), "$ink" (black
// or white, whichever reads on the main colour), "$inksecond" (the same on the second colour)
// and "$sponsor" (the sponsor's name) replaced.
std::string Vzart_fnOutfitText(const std::string& _strText, const Vzart_SJersey& _roJersey, const std::string& _strSponsor);

// Paints the outfit description for one team: one picture per part. False, with the reason, as
// Vzart_fnPaintParts, and for the jersey itself ("_maillot.tga", painted from the team's pattern).
bool Vzart_fnPaintOutfit(const std::string& _strText, const std::string& _strFile, const Vzart_SJersey& _roJersey,
                         const std::string& _strSponsor, Vzart_CFaces& _roFaces, std::vector<Vzart_SNamedCanvas>* _pvecParts,
                         std::string* _pstrError);

// The leaders' jerseys of every race of a races table (STA_race in vzdb text) with a texture
// prefix ("gene_sz_texture_prefix"): the description painted with "$race" replaced by the race's
// name, each picture "_<jersey>.tga" named "<prefix>_<jersey>.tga". False, with the reason, for
// a prefix that is not letters, digits and '_' or is given twice, and as Vzart_fnPaintParts.
bool Vzart_fnPaintRaceJerseys(const std::string& _strRaces, const std::string& _strText, const std::string& _strFile,
                              Vzart_CFaces& _roFaces, std::vector<Vzart_SNamedCanvas>* _pvecJerseys, std::string* _pstrError);

// The pipings of every country of the countries' table with a piping code
// ("gene_sz_piping_code"): "<code>_lisere_a.tga" and its mirror "<code>_lisere_b.tga", the
// country's flag turned along the strip. False, with the reason, as the flags' painter.
bool Vzart_fnPaintPipings(const std::string& _strFlagTable, const std::string& _strCountries, Vzart_CFaces& _roFaces,
                          std::vector<Vzart_SNamedCanvas>* _pvecPipings, std::string* _pstrError);
