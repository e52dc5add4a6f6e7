// The team jerseys of vzart: per team with a texture code, a jersey texture in two colours and a
// pattern drawn from the team's key (no two teams with both colours alike), and the
// mini-jerseys of the menus cut from the jersey textures (README.md).
#pragma once

#include "ArtPainter.h"

#include <string>
#include <vector>

// The jersey part of the outfit texture: "<code>_maillot.tga", 395 x 245.
constexpr int VZART_JERSEY_WIDTH = 395;
constexpr int VZART_JERSEY_HEIGHT = 245;
// A mini-jersey of the menus.
constexpr int VZART_MINI_JERSEY_SIDE = 64;

struct Vzart_SJersey
{
    int m_iTeam = 0;         // the team's key
    std::string m_strCode;   // its texture code
    Vzart_SColour m_oMain;   // the colour of most of the jersey
    Vzart_SColour m_oSecond; // the pattern's colour
    std::string m_strPattern;
};

// A colour as "#RRGGBB".
std::string Vzart_fnHexColour(const Vzart_SColour& _roColour);

// A texture code, which names files and folders: letters, digits and '_', at least one.
bool Vzart_fnIsCode(const std::string& _strCode);

// The jerseys of the teams of a DYN_team table in vzdb text (columns "IDteam" and
// "gene_sz_texture"), in the table's order; teams without a code have none. False, with
// "<file>:<line>: <what>", for a code that is not letters, digits and '_', a code or key given
// twice, or more teams than colour pairs.
bool Vzart_fnDrawJerseys(const std::string& _strTeams, std::vector<Vzart_SJersey>* _pvecJerseys, std::string* _pstrError);

// Paints a jersey texture.
void Vzart_fnPaintJersey(const Vzart_SJersey& _roJersey, Vzart_CFaces& _roFaces, Vzart_SCanvas* _poCanvas);

// The table of the jerseys' colours, for review: a line per team.
std::string Vzart_fnJerseyTable(const std::vector<Vzart_SJersey>& _vecJerseys);

// A mini-jersey: the jersey texture scaled into the outline of a jersey.
void Vzart_fnPaintMiniJersey(const Vzart_SCanvas& _roJersey, Vzart_CFaces& _roFaces, Vzart_SCanvas* _poCanvas);

// The colour most of a picture's opaque pixels have.
std::uint32_t Vzart_fnMainColour(const Vzart_SCanvas& _roCanvas);

// One pair of "mini_shirt_input.txt": the jersey file and the mini-jersey file, relative to
// the run folder.
struct Vzart_SShirtPair
{
    int m_iLine = 0;
    std::string m_strJersey;
    std::string m_strMini;
};

// Reads the pairs ("<jersey>:<mini-jersey>" a line). False, with "<file>:<line>: <what>", for a
// line without ':' or a path that is absolute or climbs out of the run folder.
bool Vzart_fnReadShirtPairs(const std::string& _strFile, std::vector<Vzart_SShirtPair>* _pvecPairs, std::string* _pstrError);
