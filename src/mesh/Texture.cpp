// Textures of mesh scenes and their stored file lists.
#include "mesh/Texture.h"

#include "mesh/MeshChunk.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"

#include <cstring>

namespace {

// Chunk ids of the texture payload.
constexpr unsigned int g_uiFileChunk = 66;
// A path under this id goes to SetFile and is used as it stands, without the base folder. Write
// stores names under g_uiRelativePathChunk instead, so this id is only read.
constexpr unsigned int g_uiPlainPathChunk = 67;
constexpr unsigned int g_uiCubeChunk = 68;
constexpr unsigned int g_uiRelativePathChunk = 69;

} // namespace

void Msh_Texture::SetName(const char* _szName)
{
    if (!m_oName.m_fn_bIsSet())
        m_oName.m_fn_vSet(_szName);
}

void Msh_Texture::SetNumFiles(int _iNumFiles)
{
    // A negative count is taken as 0. The assign also drops the files held so far, so every slot
    // is free again for SetFile.
    m_vecFiles.assign(static_cast<std::size_t>(_iNumFiles > 0 ? _iNumFiles : 0), SFile{});
}

bool Msh_Texture::m_fn_bCheckIndex(int _iFileIndex) const
{
    const int iNumFiles = static_cast<int>(m_vecFiles.size());
    return VZ_CHECK(_iFileIndex >= 0 && _iFileIndex < iNumFiles,
                    Basic_fnFormat("incorrect file index _iFileIndex:%d m_iNumFiles:%d", _iFileIndex, iNumFiles));
}

void Msh_Texture::SetFile(const char* _szPath, int _iFileIndex)
{
    if (_szPath == nullptr)
        return;
    // Only index 0 makes its own slot. Any other index on a texture without files fails the check
    // below and is reported.
    if (_iFileIndex == 0 && m_vecFiles.empty())
        SetNumFiles(1);
    // The first path stored in a slot stays; replacing one takes a SetNumFiles call first.
    if (!m_fn_bCheckIndex(_iFileIndex) || m_vecFiles[_iFileIndex].m_bSet)
        return;
    m_vecFiles[_iFileIndex] = {_szPath, 0, true};
}

void Msh_Texture::SetFileWithBase(const char* _szBaseFolder, const char* _szName, int _iFileIndex)
{
    if (_szName == nullptr)
        return;
    if (_iFileIndex == 0 && m_vecFiles.empty())
        SetNumFiles(1);
    if (!m_fn_bCheckIndex(_iFileIndex) || m_vecFiles[_iFileIndex].m_bSet)
        return;
    const std::string strBase = _szBaseFolder != nullptr ? _szBaseFolder : "";
    // The offset marks where the base ends: base "tex/" and name "a.tga" give "tex/a.tga" with
    // offset 4, so GetFile returns "a.tga" and GetFullPath the whole text.
    m_vecFiles[_iFileIndex] = {strBase + _szName, strBase.size(), true};
}

const char* Msh_Texture::GetFile(int _iFileIndex)
{
    if (m_vecFiles.empty())
        SetFile(MSH_NULL_TEXTURE_FILE, 0);
    if (!m_fn_bCheckIndex(_iFileIndex) || !m_vecFiles[_iFileIndex].m_bSet)
        return nullptr;
    const SFile& roFile = m_vecFiles[_iFileIndex];
    // The pointer leads into the stored string, so it must not be kept across a SetNumFiles or
    // CopyFrom on this texture.
    return roFile.m_strFullPath.c_str() + roFile.m_uiNameOffset;
}

const char* Msh_Texture::GetFullPath(int _iFileIndex) const
{
    if (!m_fn_bCheckIndex(_iFileIndex) || !m_vecFiles[_iFileIndex].m_bSet)
        return nullptr;
    return m_vecFiles[_iFileIndex].m_strFullPath.c_str();
}

void Msh_Texture::CopyFrom(const Msh_Texture& _roOther)
{
    SetName(_roOther.GetName());
    m_iTag = _roOther.m_iTag;
    // The flag is only ever raised here: copying from a texture without it leaves a flag already
    // set on this one.
    if (_roOther.m_bCubeEnvironment != 0)
        m_bCubeEnvironment = 1;
    const int iNumFiles = static_cast<int>(_roOther.m_vecFiles.size());
    SetNumFiles(iNumFiles > 1 ? iNumFiles : 1);
    for (int i = 0; i < iNumFiles; ++i)
    {
        const SFile& roFile = _roOther.m_vecFiles[i];
        if (!roFile.m_bSet)
            continue;
        // SetNumFiles has just freed the slots, so both setters store. A path with an offset is
        // cut there and joined again, which keeps the offset: "tex/a.tga" with 4 is passed as
        // "tex/" and "a.tga".
        if (roFile.m_uiNameOffset == 0)
            SetFile(roFile.m_strFullPath.c_str(), i);
        else
            SetFileWithBase(roFile.m_strFullPath.substr(0, roFile.m_uiNameOffset).c_str(),
                            roFile.m_strFullPath.c_str() + roFile.m_uiNameOffset, i);
    }
}

void Msh_Texture::ReadFiles(Chk_CLoad& _roLoad, const char* _szBaseFolder)
{
    Msh_fnReadChunkArray(
        _roLoad, "texture files", [&](int _iCount) { SetNumFiles(_iCount); },
        [&](int _iFile) {
            // Children may come in any order. When an item holds two paths, the first one read
            // stays, since both setters leave a taken slot alone.
            Msh_fnReadChildren(_roLoad, [&](unsigned int _uiId) {
                std::string strPath;
                if (_uiId == g_uiRelativePathChunk && Msh_fnReadText(_roLoad, &strPath))
                    SetFileWithBase(_szBaseFolder, strPath.c_str(), _iFile);
                else if (_uiId == g_uiPlainPathChunk && Msh_fnReadText(_roLoad, &strPath))
                    SetFile(strPath.c_str(), _iFile);
                else if (_uiId == g_uiCubeChunk)
                    SetCubeEnvironment();
            });
        });
}

void Msh_Texture::ReadOldFile(Chk_CLoad& _roLoad)
{
    std::string strPath;
    if (Msh_fnReadText(_roLoad, &strPath))
        SetFile(strPath.c_str(), 0);
}

void Msh_Texture::Write(Chk_CSave& _roSave)
{
    // A texture without files counts as 1 here, and GetFile(0) then stores the null texture name
    // in it, which is why writing is not const.
    const int iNumFiles = GetNumFiles();
    _roSave.vOpenArray(static_cast<unsigned int>(iNumFiles));
    for (int i = 0; i < iNumFiles; ++i)
    {
        _roSave.vOpenChunk(g_uiFileChunk);
        _roSave.vOpenChunk(g_uiRelativePathChunk);
        const char* szFile = GetFile(i);
        // An empty slot is written as empty text, so the later files keep their indexes.
        Msh_fnWriteText(_roSave, szFile != nullptr ? szFile : "");
        _roSave.vCloseChunk(g_uiRelativePathChunk);
        // The flag belongs to the whole texture but is stored with each file; on reading, one such
        // chunk is enough to set it.
        if (m_bCubeEnvironment != 0)
            Msh_fnWriteEmptyChunk(_roSave, g_uiCubeChunk);
        _roSave.vCloseChunk(g_uiFileChunk);
    }
    _roSave.vCloseArray();
}

bool Msh_Texture::operator==(const Msh_Texture& _roOther) const
{
    return m_vecFiles == _roOther.m_vecFiles && m_oName == _roOther.m_oName && m_iTag == _roOther.m_iTag &&
           m_bCubeEnvironment == _roOther.m_bCubeEnvironment;
}
