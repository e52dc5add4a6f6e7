// The race view's pictures (the lens flare's elements, the finish banner) from readable
// descriptions: each picture is a stack of drawn layers, written as a DXT5 DDS file with every
// mipmap level (README.md documents the lines).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Vzrk_SLayer
{
    std::string m_strKind;
    std::uint8_t m_aucColor[4] = {0, 0, 0, 0};
    std::vector<float> m_vecValues;
    std::string m_strText;
};

struct Vzrk_SPicture
{
    std::string m_strFile;
    std::uint32_t m_uiWidth = 0;
    std::uint32_t m_uiHeight = 0;
    std::vector<Vzrk_SLayer> m_vecLayers;
};

// Reads every picture of a description; false with the file, the line and the reason.
bool Vzrk_fnReadPictures(const std::string& _strFile, std::vector<Vzrk_SPicture>* _pvecPictures, std::string* _pstrError);
// The picture's pixels 0xAARRGGBB, rows from the top.
std::vector<std::uint32_t> Vzrk_fnDrawPicture(const Vzrk_SPicture& _roPicture);
// Writes the picture below the run folder; false with the reason.
bool Vzrk_fnSavePicture(const Vzrk_SPicture& _roPicture, const std::string& _strRunFolder, std::string* _pstrError);
