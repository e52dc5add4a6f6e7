// Msh_Texture: a texture of a mesh scene, the picture files its materials draw with. Each file
// has its full path (what the drawing layer loads) and its file name, the part of the full path
// after the scene's base folder, which is what the file stores.
#pragma once

#include "mesh/MeshText.h"

#include <cstddef>
#include <string>
#include <vector>

class Chk_CLoad;
class Chk_CSave;
class Msh_Scene;

// The file name of a texture that has none.
constexpr const char* MSH_NULL_TEXTURE_FILE = "Null.tga";

class Msh_Texture
{
public:
    explicit Msh_Texture(Msh_Scene* _poScene) : m_poScene(_poScene) {}

    // Copies the name when the texture has none yet.
    void SetName(const char* _szName);
    const char* GetName() const { return m_oName.m_fn_szGet(); }

    // The file count becomes n, every slot empty.
    void SetNumFiles(int _iNumFiles);
    // The count, or 1 when it is 0 (the file "Null.tga" stands in).
    int GetNumFiles() const { return m_vecFiles.empty() ? 1 : static_cast<int>(m_vecFiles.size()); }
    // Stores a path used as it is in a free slot (index 0 of a texture without files makes room
    // for one); a taken slot or a null path changes nothing.
    void SetFile(const char* _szPath, int _iFileIndex);
    // Stores base folder + name (no separator added) in a free slot; the file name is the name.
    void SetFileWithBase(const char* _szBaseFolder, const char* _szName, int _iFileIndex);
    // The file name of the index ("Null.tga" for a texture without files, which then gets it).
    const char* GetFile(int _iFileIndex);
    // The full path of the index, null for an empty slot.
    const char* GetFullPath(int _iFileIndex) const;

    int IsCubeEnvironment() const { return m_bCubeEnvironment; }
    void SetCubeEnvironment() { m_bCubeEnvironment = 1; }
    int GetTag() const { return m_iTag; }
    void SetTag(int _iTag) { m_iTag = _iTag; }

    // Takes the other's name when this has none, its tag and cube flag, and copies its files,
    // keeping the base folder of each.
    void CopyFrom(const Msh_Texture& _roOther);

    // Payload of item 65: the file list, relative files put after the base folder.
    void ReadFiles(Chk_CLoad& _roLoad, const char* _szBaseFolder);
    // Payload of the older item 64: one path.
    void ReadOldFile(Chk_CLoad& _roLoad);
    void Write(Chk_CSave& _roSave);

    Msh_Scene* GetScene() const { return m_poScene; }
    bool operator==(const Msh_Texture& _roOther) const;

private:
    struct SFile
    {
        std::string m_strFullPath;
        std::size_t m_uiNameOffset = 0; // where the file name starts in the full path
        bool m_bSet = false;
        bool operator==(const SFile&) const = default;
    };
    // Reports an index out of the files; false then.
    bool m_fn_bCheckIndex(int _iFileIndex) const;

    Msh_Scene* m_poScene;
    std::vector<SFile> m_vecFiles;
    Msh_CText m_oName;
    int m_iTag = 0;
    int m_bCubeEnvironment = 0;
};
