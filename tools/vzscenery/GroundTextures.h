// The ground textures of the stage kit: the climate colours and their grass images, the
// specular maps and the terrain's detail map, painted by vzart's painter from
// "textures/ground.art" and stored as DXT1 textures with every mip level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The description that holds the ground textures, below the scenery folder's "textures/".
constexpr const char* VZSCN_GROUND_DESCRIPTION = "ground.art";

// Where a ground picture goes below the run folder: "detail*" into "StageEditor/", "*_s" (the
// specular maps) into "TQ_Stages/textures/specular/", every other into "TQ_Stages/textures/";
// the name's ".tga" becomes ".dds".
std::string Vzscn_fnGroundTexturePath(const std::string& _strPictureName);

// A culture map of the hedged fields ("*_FieldGrass.tga" in the description): its colours name
// field types exactly, so it is stored as it is painted, an uncompressed 24-bit BMP
// "TQ_Stages/textures/<stem>.bmp", never grained or compressed.
bool Vzscn_fnIsCultureMap(const std::string& _strPictureName);
// Writes the culture map's pixels (0xAARRGGBB, rows from the top); false when it cannot.
bool Vzscn_fnSaveCultureMap(const std::string& _strPath, const std::vector<std::uint32_t>& _rvecPixels, int _iWidth, int _iHeight);

// The painted pixels (0xAARRGGBB, rows from the top) grained, so that no two neighbouring texels
// are quite alike, each pixel's brightness moved by up to 10 by a hash of its place; the same
// pixels always give the same grain.
void Vzscn_fnGrain(std::vector<std::uint32_t>& _rvecPixels, int _iWidth, int _iHeight);

// The bytes of a DXT1 DDS file of the pixels, every level below the top made by a 2 x 2 box
// filter from the one above, down to 1 x 1.
std::vector<std::uint8_t> Vzscn_fnEncodeGroundTexture(const std::vector<std::uint32_t>& _rvecPixels, int _iWidth, int _iHeight);
