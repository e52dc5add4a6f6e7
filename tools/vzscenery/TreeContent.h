// The game's tree species: read from the readable descriptions of "trees/*.tree", written as the
// tree kit's ".spt" files, with their bark, leaf and billboard pictures painted by the tool (the
// billboard from the computed tree itself, on the processor).
#pragma once

#include "world/treekit/TreeSpecies.h"

#include <cstdint>
#include <string>
#include <vector>

class TreeKit_CTree;

// A picture: 0xAARRGGBB pixels, rows from the top.
struct Vzscn_STreePicture
{
    int m_iWidth = 0;
    int m_iHeight = 0;
    std::vector<std::uint32_t> m_vecPixels;
};

// The seed the billboard is painted from.
constexpr std::uint32_t VZSCN_BILLBOARD_SEED = 1;

// Reads a ".tree" description (README.md). False, with the file and line in _pstrError, when a
// line cannot be read or the species it gives is out of the kit's ranges.
bool Vzscn_fnReadTreeDescription(const std::string& _strPath, TreeKit_SSpecies* _poSpecies, std::string* _pstrError);

// The bark: the bark colour with faint streaks along the trunk.
Vzscn_STreePicture Vzscn_fnPaintBark(const TreeKit_SSpecies& _roSpecies);
// The composite map: two leaf clusters in the left half (upper and lower), a frond in the right.
Vzscn_STreePicture Vzscn_fnPaintComposite(const TreeKit_SSpecies& _roSpecies);
// The billboard image of a computed tree: the four side views along the top half (looking along
// -y, +x, +y and -x), the view from above in the lower half's first cell.
Vzscn_STreePicture Vzscn_fnPaintBillboard(TreeKit_CTree& _roTree, const Vzscn_STreePicture& _roComposite);

// The bytes of an uncompressed 32-bit DDS file of the picture.
std::vector<std::uint8_t> Vzscn_fnEncodeTreePicture(const Vzscn_STreePicture& _roPicture);
