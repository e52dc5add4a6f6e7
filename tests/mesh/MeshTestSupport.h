// Test support of the mesh library: a fixture whose scratch folder is the root folder and whose
// reports are recorded, the bytes a scene saves, and an encoder of chunk files written from the
// format's own description (not through the library's writer), for files a writer would never
// make and for the golden files.
#pragma once

#include "picture/PictureTestSupport.h"

#include "mesh/Scene.h"

#include "core/memory/MemBlock.h"
#include "platform/Endian.h"

#include <cstring>
#include <string>
#include <vector>

// A chunk of a chunk file's bytes: its id, its description, where its data starts and where its
// end tag stands.
struct SChunkView
{
    std::uint32_t m_uiId = 0;
    bool m_bHasDescription = false;
    std::string m_strDescription;
    std::size_t m_uiData = 0;
    std::size_t m_uiEnd = 0;
    // The data bytes (children included).
    TPicBytes m_fn_vecData(const TPicBytes& _vecFile) const
    {
        return TPicBytes(_vecFile.begin() + static_cast<long>(m_uiData), _vecFile.begin() + static_cast<long>(m_uiEnd));
    }
};

// The chunk that begins at _uiAt.
inline SChunkView fnChunkAt(const TPicBytes& _vecFile, std::size_t _uiAt)
{
    SChunkView oChunk;
    oChunk.m_uiId = Plat_fnReadU32(&_vecFile[_uiAt + 8]);
    oChunk.m_uiEnd = _uiAt + Plat_fnReadU32(&_vecFile[_uiAt + 4]) - 4;
    std::size_t uiAt = _uiAt + 20;
    if (Plat_fnReadU32(&_vecFile[_uiAt + 16]) != 0)
    {
        oChunk.m_bHasDescription = true;
        const std::uint32_t uiLength = Plat_fnReadU32(&_vecFile[uiAt]);
        oChunk.m_strDescription.assign(reinterpret_cast<const char*>(&_vecFile[uiAt + 4]));
        uiAt += 4 + uiLength;
        uiAt = (uiAt + 3) / 4 * 4;
    }
    oChunk.m_uiData = uiAt + 4;
    return oChunk;
}

// The chunks inside a chunk, in order (array marks and other words passed over).
inline std::vector<SChunkView> fnChildren(const TPicBytes& _vecFile, const SChunkView& _roChunk)
{
    std::vector<SChunkView> vecChildren;
    for (std::size_t uiAt = _roChunk.m_uiData; uiAt + 4 <= _roChunk.m_uiEnd;)
    {
        const std::uint32_t uiWord = Plat_fnReadU32(&_vecFile[uiAt]);
        if (uiWord == 0xAAAAAAAAu)
        {
            vecChildren.push_back(fnChunkAt(_vecFile, uiAt));
            uiAt = vecChildren.back().m_uiEnd + 4;
        }
        else
            uiAt += uiWord == 0xDDDDDDDDu ? 8 : 4;
    }
    return vecChildren;
}

inline std::vector<std::uint32_t> fnChildIds(const TPicBytes& _vecFile, const SChunkView& _roChunk)
{
    std::vector<std::uint32_t> vecIds;
    for (const SChunkView& roChild : fnChildren(_vecFile, _roChunk))
        vecIds.push_back(roChild.m_uiId);
    return vecIds;
}

// The first item of the first section of a saved scene.
inline SChunkView fnFirstItem(const TPicBytes& _vecFile)
{
    return fnChildren(_vecFile, fnChildren(_vecFile, fnChunkAt(_vecFile, 0)).at(0)).at(0);
}

// A mesh file the tests read, built from its text source (tests/mesh/sources) by vzmsh.
inline std::string fnMeshFixture(const char* _szName)
{
    return std::string(MESH_FIXTURE_DIR) + "/" + _szName + ".msh";
}

class MeshFixture : public PictureFixture
{
protected:
    // The bytes the scene saves under _szName.
    TPicBytes m_fn_vecSave(Msh_Scene& _roScene, bool _bCompress = false, const char* _szName = "saved.msh")
    {
        EXPECT_EQ(_roScene.Save(_szName, _bCompress ? 1 : 0), C_File_eError_OK);
        return fnReadPicFile(_szName);
    }
    // Writes the bytes as _szName and loads them into the scene.
    C_File_EError m_fn_eLoadBytes(Msh_Scene& _roScene, const TPicBytes& _vecBytes, const char* _szName = "loaded.msh")
    {
        fnWritePicFile(_szName, _vecBytes);
        return _roScene.Load(_szName);
    }

    // Saves the scene plain and compressed; each file loads without a report into a scene that
    // _fnCompare checks against the original, and saves again to the same bytes.
    template <class F>
    void m_fn_vCheckRoundTrips(Msh_Scene& _roScene, F&& _fnCompare)
    {
        for (const bool bCompress : {false, true})
        {
            SCOPED_TRACE(bCompress ? "compressed" : "plain");
            const TPicBytes vecSaved = m_fn_vecSave(_roScene, bCompress, "first.msh");
            Msh_Scene oLoaded(&m_oBlock);
            ASSERT_EQ(oLoaded.Load("first.msh"), C_File_eError_OK);
            EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u) << m_oReports.m_fn_strAll();
            _fnCompare(oLoaded);
            EXPECT_EQ(m_fn_vecSave(oLoaded, bCompress, "second.msh"), vecSaved);
        }
    }

    Mem_CBlock m_oBlock{MEM_eBlockMode_WithFree, 0x100000, "Mesh test block"};
};

// Chunk files byte by byte: every chunk is Chk_Begin, its size, its id, version 0, the
// description flag, the description's length with its zero and its bytes, zeros up to a word,
// Chk_Separator, the data, zeros up to a word and Chk_End; the size counts all of it.
class CChunkBytes
{
public:
    CChunkBytes& m_fn_roOpen(std::uint32_t _uiId, const char* _szDescription = nullptr)
    {
        m_vecOpen.push_back(m_vecBytes.size());
        m_fn_roWord(0xAAAAAAAAu).m_fn_roWord(0).m_fn_roWord(_uiId).m_fn_roWord(0);
        m_fn_roWord(_szDescription != nullptr ? 1 : 0);
        if (_szDescription != nullptr)
        {
            m_fn_roWord(static_cast<std::uint32_t>(std::strlen(_szDescription) + 1));
            m_vecBytes.insert(m_vecBytes.end(), _szDescription, _szDescription + std::strlen(_szDescription) + 1);
            m_fn_vPad();
        }
        return m_fn_roWord(0xBBBBBBBBu);
    }
    CChunkBytes& m_fn_roClose()
    {
        m_fn_vPad();
        m_fn_roWord(0xCCCCCCCCu);
        const std::size_t uiStart = m_vecOpen.back();
        m_vecOpen.pop_back();
        Plat_fnWriteU32(&m_vecBytes[uiStart + 4], static_cast<std::uint32_t>(m_vecBytes.size() - uiStart));
        return *this;
    }
    CChunkBytes& m_fn_roWord(std::uint32_t _uiWord)
    {
        std::uint8_t acWord[4];
        Plat_fnWriteU32(acWord, _uiWord);
        m_vecBytes.insert(m_vecBytes.end(), acWord, acWord + 4);
        return *this;
    }
    CChunkBytes& m_fn_roFloats(std::initializer_list<float> _afValues)
    {
        for (const float fValue : _afValues)
        {
            std::uint32_t uiWord;
            std::memcpy(&uiWord, &fValue, 4);
            m_fn_roWord(uiWord);
        }
        return *this;
    }
    CChunkBytes& m_fn_roBytes(std::initializer_list<std::uint8_t> _acBytes)
    {
        m_vecBytes.insert(m_vecBytes.end(), _acBytes.begin(), _acBytes.end());
        return *this;
    }
    CChunkBytes& m_fn_roText(const char* _szText)
    {
        m_fn_roArray(static_cast<std::uint32_t>(std::strlen(_szText) + 1));
        m_vecBytes.insert(m_vecBytes.end(), _szText, _szText + std::strlen(_szText) + 1);
        return m_fn_roArrayEnd();
    }
    CChunkBytes& m_fn_roArray(std::uint32_t _uiCount) { return m_fn_roWord(0xDDDDDDDDu).m_fn_roWord(_uiCount); }
    CChunkBytes& m_fn_roArrayEnd() { return m_fn_roWord(0xEEEEEEEEu); }
    // A chunk holding one int32.
    CChunkBytes& m_fn_roIntChunk(std::uint32_t _uiId, std::int32_t _iValue)
    {
        return m_fn_roOpen(_uiId).m_fn_roWord(static_cast<std::uint32_t>(_iValue)).m_fn_roClose();
    }
    // The root chunk of a mesh file and one item section of one item, left open for its payload.
    CChunkBytes& m_fn_roOpenItem(std::uint32_t _uiSection, std::uint32_t _uiItem, const char* _szName)
    {
        return m_fn_roOpen(0, "Mesh export v1.0").m_fn_roOpen(_uiSection).m_fn_roArray(1).m_fn_roOpen(_uiItem, _szName);
    }
    // Closes what m_fn_roOpenItem opened.
    TPicBytes m_fn_vecCloseItem()
    {
        m_fn_roClose().m_fn_roArrayEnd().m_fn_roClose().m_fn_roClose();
        return m_vecBytes;
    }

    TPicBytes m_vecBytes;

private:
    void m_fn_vPad()
    {
        while (m_vecBytes.size() % 4 != 0)
            m_vecBytes.push_back(0);
    }
    std::vector<std::size_t> m_vecOpen;
};
