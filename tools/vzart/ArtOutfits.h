// The rest of a team's outfit in vzart: one description painted for every team with its colours
// and sponsor in place of its words, each picture a part of the outfit ("_casque.tga" is the
// helmet, written as "<code>_casque.tga"), and the countries' pipings cut from their flags.
#pragma once

#include "ArtJerseys.h"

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
};

// The description's text for one team: "$main", "$second" (the jersey's colours), "$ink" (black
// or white, whichever reads on the main colour), "$inksecond" (the same on the second colour)
// and "$sponsor" (the sponsor's name) replaced; any other "$word" is left as it is, so that the
// reader names it.
std::string Vzart_fnOutfitText(const std::string& _strText, const Vzart_SJersey& _roJersey, const std::string& _strSponsor);

// Paints the outfit description for one team: one picture per part. False, with
// "<file>:<line>: <what>", for a line the reader refuses, a picture whose name is not
// "_<part>.tga" or the jersey itself ("_maillot.tga", painted from the team's pattern).
bool Vzart_fnPaintOutfit(const std::string& _strText, const std::string& _strFile, const Vzart_SJersey& _roJersey,
                         const std::string& _strSponsor, Vzart_CFaces& _roFaces, std::vector<Vzart_SNamedCanvas>* _pvecParts,
                         std::string* _pstrError);

// The pipings of every country of the countries' table with a piping code
// ("gene_sz_piping_code"): "<code>_lisere_a.tga" and its mirror "<code>_lisere_b.tga", the
// country's flag turned along the strip. False, with the reason, as the flags' painter.
bool Vzart_fnPaintPipings(const std::string& _strFlagTable, const std::string& _strCountries, Vzart_CFaces& _roFaces,
                          std::vector<Vzart_SNamedCanvas>* _pvecPipings, std::string* _pstrError);
