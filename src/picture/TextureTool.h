// The texture tool: prepares texture folders offline. It makes mip-level files, packs TGA files
// into the ".ctz" chunk files the TGA reader prefers, and deletes such generated files again.
// The game itself never calls it; tools and tests do.
#pragma once

class Pic_CPicture;

// What the tool does to the files of a folder tree.
enum Pic_ETextureToolMode
{
    Pic_eTextureTool_DeleteMipFiles = 0, // deletes the ".tga" files whose base name holds "_mip_"
    Pic_eTextureTool_DeletePacked = 1,   // deletes the ".ctz" files
    Pic_eTextureTool_MakeMipFiles = 2,   // makes mip levels 1 and 2 of every ".tga" file
    Pic_eTextureTool_Pack = 3,           // packs every ".tga" file into ".ctz" and deletes it
};

// Walks the folder and its sub-folders and applies the mode to every file; a file that fails
// is reported and the walk goes on. A null folder is reported and nothing is done.
void Pic_fnTextureTool(Pic_CPicture* _poReader, const char* _szPath, int _iMode);

// Makes mip level _iLevel of a TGA picture (at most 512 × 512), halved _iLevel times without
// edge copy, as the 32-bit TGA "<name>_mip_<level>.tga". False, reported, when the picture does
// not load or the level cannot be written.
bool Pic_fnMakeMipLevel(Pic_CPicture* _poReader, const char* _szTgaName, int _iLevel);

// Packs a TGA file whole into chunk 1 of the compressed chunk file of the same name with the
// extension "ctz", written beside it and moved in place once whole. With _bDelete the TGA is
// deleted once the packed file is written. False, reported, when the TGA cannot be read or the
// packed file written.
bool Pic_fnPackTga(Pic_CPicture* _poReader, const char* _szTgaName, bool _bDelete);
