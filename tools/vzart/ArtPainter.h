// The painter of vzart: draws a described picture into 32-bit pixels, shape after shape over
// what is there (straight alpha, edges smoothed by their coverage of each pixel), its text with
// the DejaVu faces through FreeType, and writes it as a 32-bit TGA picture. Only integers and
// the same arithmetic in the same order: a description gives the same bytes at every build.
#pragma once

#include "ArtDescription.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A picture being painted: rows from the top, each pixel 0xAARRGGBB.
struct Vzart_SCanvas
{
    int m_iWidth = 0;
    int m_iHeight = 0;
    std::vector<std::uint32_t> m_vecPixels;

    std::uint32_t m_fn_uiAt(int _iX, int _iY) const
    {
        return m_vecPixels[static_cast<std::size_t>(_iY) * static_cast<std::size_t>(m_iWidth) + static_cast<std::size_t>(_iX)];
    }
};

// The faces text is drawn with, opened once each from a folder of DejaVu face files.
class Vzart_CFaces
{
public:
    explicit Vzart_CFaces(std::string _strFolder);
    ~Vzart_CFaces();
    Vzart_CFaces(const Vzart_CFaces&) = delete;
    Vzart_CFaces& operator=(const Vzart_CFaces&) = delete;

    // Draws the text's coverage (0 to 255) into a mask of the canvas's size, as the text shape
    // places it. False, with the reason, when the face cannot be read or lacks a character.
    bool m_fn_bTextMask(const Vzart_SShape& _roText, int _iWidth, int _iHeight, std::vector<std::uint8_t>* _pvecMask,
                        std::string* _pstrError);

    // The pixel width of a text in a face and size (sum of the rounded advances).
    bool m_fn_bTextWidth(const std::string& _strFace, int _iSize, const std::string& _strText, int* _piWidth,
                         std::string* _pstrError);

private:
    struct SLibrary;
    std::string m_strFolder;
    std::unique_ptr<SLibrary> m_poLibrary;
};

// The DejaVu folder of the Debian package fonts-dejavu-core.
inline constexpr const char* VZART_DEJAVU_FOLDER = "/usr/share/fonts/truetype/dejavu";

// Paints the first _uiShapes shapes of the picture (all by default) on a transparent canvas.
// False, with "<file>:<line>: <what>", when a text cannot be drawn.
bool Vzart_fnPaint(const Vzart_SDescription& _roDescription, const Vzart_SPicture& _roPicture, Vzart_CFaces& _roFaces,
                   Vzart_SCanvas* _poCanvas, std::string* _pstrError,
                   std::size_t _uiShapes = std::numeric_limits<std::size_t>::max());

// Paints one shape over the canvas.
bool Vzart_fnPaintShape(const Vzart_SShape& _roShape, Vzart_CFaces& _roFaces, Vzart_SCanvas* _poCanvas,
                        std::string* _pstrError);

// The contrast ratio (1 to 21, as the accessibility guidelines count it) of a colour against
// another, alpha left aside.
double Vzart_fnContrastRatio(std::uint32_t _uiFirst, std::uint32_t _uiSecond);

// The lowest contrast of a text shape of the picture against what the shapes before it painted
// under its ink, in every pixel its glyphs cover; of a text area, against every pixel of its box
// in the finished picture.
bool Vzart_fnTextContrast(const Vzart_SDescription& _roDescription, const Vzart_SPicture& _roPicture,
                          std::size_t _uiText, Vzart_CFaces& _roFaces, double* _pdRatio, std::string* _pstrError);

// Writes the canvas as a 32-bit TGA picture, through a file beside it moved over the old one
// when whole. False, with the reason, when it cannot be written.
bool Vzart_fnSavePicture(const std::string& _strPath, const Vzart_SCanvas& _roCanvas, std::string* _pstrError);

// Reads a TGA picture into a canvas (for the tools that check pictures).
bool Vzart_fnLoadPicture(const std::string& _strPath, Vzart_SCanvas* _poCanvas, std::string* _pstrError);

// 0xAARRGGBB of a colour.
std::uint32_t Vzart_fnPack(const Vzart_SColour& _roColour);
