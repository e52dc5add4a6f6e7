// The picture descriptions of vzart: named colours and palettes, then pictures, each a list of
// shapes painted in order (README.md documents the lines). The reader checks every line and
// names the file and line of the first it cannot take; the painter (ArtPainter.h) draws what it
// reads.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The largest side of a picture.
constexpr int VZART_SIDE_MAX = 2048;

// A colour with straight (not premultiplied) alpha.
struct Vzart_SColour
{
    std::uint8_t m_ucRed = 0;
    std::uint8_t m_ucGreen = 0;
    std::uint8_t m_ucBlue = 0;
    std::uint8_t m_ucAlpha = 255;

    bool operator==(const Vzart_SColour&) const = default;
};

enum class Vzart_EShape
{
    Fill,     // the whole picture, replaced (alpha included)
    Rect,     // a rectangle, corners rounded by m_iRadius
    Gradient, // a rectangle from the first colour to the second, down or across
    Border,   // the frame of a rectangle, m_iThickness wide inside it
    Bevel,    // a frame lit from the top left: the first colour top and left, the second bottom and right
    Circle,   // a disc around (m_iX, m_iY) of radius m_iRadius
    Ring,     // a circle's outline, m_iThickness wide inside the radius
    Line,     // a line from (m_iX, m_iY) to (m_iWidth, m_iHeight) with round ends, m_iThickness wide
    Polygon,  // the points of m_vecPoints, filled (even-odd)
    Stripes,  // bands of m_iThickness pixels over a rectangle, the colours in turn
    Text,     // a line of text in a box, centred in its height
    TextArea, // paints nothing: the menus write text of its colour in its box (checked for contrast)
};

enum class Vzart_EDirection
{
    Vertical,   // top to bottom (gradients), bands one above the other (stripes)
    Horizontal, // left to right (gradients), bands side by side (stripes)
    Diagonal,   // bands leaning right (stripes only)
};

enum class Vzart_EAlign
{
    Left,
    Centre,
    Right,
};

struct Vzart_SShape
{
    Vzart_EShape m_eKind = Vzart_EShape::Fill;
    int m_iLine = 0; // its line in the description
    int m_iX = 0;
    int m_iY = 0;
    int m_iWidth = 0;
    int m_iHeight = 0;
    int m_iRadius = 0;
    int m_iThickness = 0;
    Vzart_EDirection m_eDirection = Vzart_EDirection::Vertical;
    std::vector<Vzart_SColour> m_vecColours;
    std::vector<int> m_vecPoints; // x, y, x, y, ...
    std::string m_strFace;        // a face name (Vzart_fnFaceFile)
    int m_iSize = 0;              // pixel size of the text
    Vzart_EAlign m_eAlign = Vzart_EAlign::Left;
    std::string m_strText; // UTF-8
};

struct Vzart_SPicture
{
    std::string m_strName; // the file it is written to: a plain name ending in ".tga"
    int m_iWidth = 0;
    int m_iHeight = 0;
    int m_iLine = 0;
    std::vector<Vzart_SShape> m_vecShapes;
};

struct Vzart_SDescription
{
    std::string m_strFile;
    std::vector<Vzart_SPicture> m_vecPictures;
};

// The face file (in the DejaVu folder) of a face name: "sans", "sans-bold", "sans-condensed",
// "sans-condensed-bold", "mono"; empty for any other.
std::string Vzart_fnFaceFile(std::string_view _oFace);

// Reads "#RRGGBB" or "#RRGGBBAA". False for anything else.
bool Vzart_fnParseHexColour(std::string_view _oText, Vzart_SColour* _poColour);

// Reads a description from its text; _strFile names it in errors and its folder holds the
// palettes it uses. False, with "<file>:<line>: <what>", at the first line that cannot be read.
bool Vzart_fnParseDescription(std::string_view _oText, const std::string& _strFile, Vzart_SDescription* _poDescription,
                              std::string* _pstrError);

// Reads a description file.
bool Vzart_fnReadDescription(const std::string& _strFile, Vzart_SDescription* _poDescription, std::string* _pstrError);

// Reads a whole text file. False when it cannot be read.
bool Vzart_fnReadText(const std::string& _strFile, std::string* _pstrText);

// Splits a text into its lines, without their ends ("\n" or "\r\n"); a last empty line is not one.
std::vector<std::string_view> Vzart_fnSplitLines(std::string_view _oText);

// Splits a line at blanks and tabs.
std::vector<std::string_view> Vzart_fnSplitWords(std::string_view _oLine);

// Reads a whole decimal number.
bool Vzart_fnParseInt(std::string_view _oText, int* _piValue);

// Writes a text file through a file beside it moved over the old one when whole.
bool Vzart_fnWriteText(const std::string& _strFile, const std::string& _strText, std::string* _pstrError);
