// TextureCompositionInfos: how a rider's outfit texture (512 x 512) is put together from small
// pictures: the 22 parts in the order they are drawn (the jersey, its sponsor prints, the two
// race-number patches, the frame, helmet, socks, shoes, sleeves, leg warmers, gloves, bottle and
// the country pipings), the file each comes from and the rectangle it covers, and the names of
// the leaders' and champions' jerseys. The table holds no pixels: the world's composition fills
// the parts' file names and draws each with fn_vCopySubImage.
#pragma once

#include "render/PixelData.h"

#include <array>
#include <cstdint>
#include <string>

// A pixel rectangle of the outfit texture.
struct TextureCompositionInfos_SRect
{
    std::int32_t m_iX = 0;
    std::int32_t m_iY = 0;
    std::int32_t m_iWidth = 0;
    std::int32_t m_iHeight = 0;
};

struct TextureCompositionInfos_SPart
{
    // Added to a team's (or a country's) name to form the part's file name; empty: no file.
    std::string m_strSuffix;
    std::string m_strFolder;
    // 3 an ordinary part; 0 the leader's jersey; 2 a country's piping; 4 a race-number patch.
    std::int32_t m_iKind = 3;
    std::int32_t m_iFlag = 0;
    std::int32_t m_iField0 = 0;
    std::int32_t m_iField1 = -1;
    // The jersey kinds the part is drawn for: bit k for kind k.
    std::int32_t m_iJerseyMask = -1;
    std::int32_t m_iSecondCode = 0;
    // Set by the composition when the part is a champion's jersey, which hides the sponsors.
    std::int32_t m_iChampionOverlay = 0;
    // The part's rectangle as the table gives it, and where the composition draws it.
    TextureCompositionInfos_SRect m_oSource;
    TextureCompositionInfos_SRect m_oDestination;
    // 1: drawn over what is there by its alpha; 0: copied.
    std::int32_t m_iBlend = 0;
    // Filled by the composition: the part's file, and what it was made of.
    std::string m_strFile;
    std::string m_strFrom;
};

class TextureCompositionInfos
{
public:
    static constexpr int s_iNumParts = 22;
    static constexpr int s_iNumJerseyNames = 13;
    static constexpr int s_iTextureSize = 512;
    // The part kinds.
    static constexpr int s_iKindLeaderJersey = 0;
    static constexpr int s_iKindPiping = 2;
    static constexpr int s_iKindOrdinary = 3;
    static constexpr int s_iKindRaceNumber = 4;
    static constexpr const char* s_szTeamFolder = "./TQ_Textures/cycliste/team/";
    static constexpr const char* s_szCountryFolder = "./TQ_Textures/cycliste/country/";

    TextureCompositionInfos();

    std::array<TextureCompositionInfos_SPart, s_iNumParts> m_aoParts;
    std::array<std::string, s_iNumJerseyNames> m_astrJerseyNames;

    // Copies a _iWidth x _iHeight block from (_iSourceX, _iSourceY) of the source to
    // (_iX, _iY) of the destination, blended by the source's alpha when _bBlend. 0 on success;
    // -1 when the pictures' formats differ, a picture is empty, the block is wider or higher
    // than either picture, the pixels are not of one size or the block starts before a
    // picture's origin, with the reason in _pstrMessage when one is given. A block that reaches
    // past a picture's edge is cut there.
    static int fn_vCopySubImage(const Render_CPixelData& _roSource, Render_CPixelData& _roDestination, int _iX, int _iY,
                                int _iWidth, int _iHeight, bool _bBlend, int _iSourceX, int _iSourceY,
                                std::string* _pstrMessage);
    // A row of source pixels laid over destination pixels by the source's alpha: 255 replaces,
    // 0 leaves, between mixes the colours (the destination keeps its alpha).
    static void fn_vBlendRow(const std::uint8_t* _pui8Source, std::uint8_t* _pui8Destination, int _iNumPixels,
                             const Render_SPixelFormat& _roFormat);
    // A pixel of a format with 8-bit channels from its four channels, and back.
    static std::uint32_t fn_uiPack(const Render_SPixelFormat& _roFormat, std::uint8_t _ucRed, std::uint8_t _ucGreen,
                                   std::uint8_t _ucBlue, std::uint8_t _ucAlpha);
    static void fn_vUnpack(std::uint32_t _uiPixel, const Render_SPixelFormat& _roFormat, std::uint8_t* _pucRed,
                           std::uint8_t* _pucGreen, std::uint8_t* _pucBlue, std::uint8_t* _pucAlpha);
};
