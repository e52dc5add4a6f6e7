// Loading and saving scene streams: the chunk layout, links by index and the checks of what is
// read. The fields of each kind are in StreamKinds.cpp.
#include "scene/Stream.h"

#include "scene/Geometry.h"
#include "scene/Texture.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/chunk/ChunkLoad.h"
#include "core/chunk/ChunkSave.h"
#include "core/file/InstallationFiles.h"
#include "core/signal/BuildSlice.h"
#include "core/signal/Event.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace
{
// Reads and writes a scene as a root chunk that holds a header, one chunk per object and a list of
// top objects, with links stored as indices into the object chunks. Loading makes all the objects
// first and reads their fields afterwards, so a link may point forwards; the skins are checked
// last. Saving starts from the top objects, numbers linked objects as it meets them, and has all
// the bytes ready before the output is opened. Both directions look up an object's functions by
// the name of its kind in one shared table.
constexpr unsigned int g_uiStreamChunk = 0x4E435356u; // the root chunk
constexpr unsigned int g_uiHeaderChunk = 1;
constexpr unsigned int g_uiObjectChunk = 2;
constexpr unsigned int g_uiTopChunk = 3;
// The reader accepts this number alone, so raising it makes files written with the earlier one
// fail as a bad header.
constexpr std::uint32_t g_uiStreamVersion = 1;
// More objects than any scene holds: a count above it is a damaged header.
constexpr std::uint32_t g_uiMaxObjects = 1u << 22;
// A big scene is loaded and saved in slices of this many objects, each ended by the build's
// signal, so that a stage build that loads or saves one may draw its loading screen between them.
constexpr std::size_t g_uiSliceObjects = 2048;

// The yield comes after every object, the signal only at full slices: 5000 objects fire it at 2048
// and 4096. Callers pass the number done, counted from 1, as 0 would count as a full slice.
void fnEndSlice(std::size_t _uiDone, const char* _szWork)
{
    BuildSlice_fnYield();
    if (_uiDone % g_uiSliceObjects == 0)
        RegFire1(BuildSlice(), _szWork);
}

// The table is made on first use, so kinds can be registered from the start-up code of other
// sources, whatever order that runs in.
std::map<std::string, Scene_CStream::SKindIO>& fn_roKinds()
{
    static std::map<std::string, Scene_CStream::SKindIO> s_oKinds;
    return s_oKinds;
}

// Scenes are loaded and saved on the main thread only: a plain flag serves. It is set before
// the kinds are registered, as registering comes back here.
void fnEnsureBuiltInKinds()
{
    static bool s_bRegistered = false;
    if (s_bRegistered)
        return;
    s_bRegistered = true;
    Scene_fnRegisterStreamKinds();
}
} // namespace

void Scene_CStream::s_fn_vRegisterKind(const std::string& _strKind, const SKindIO& _roIO)
{
    fnEnsureBuiltInKinds();
    // The built-in kinds are already in the table at this point, so registering one of their names
    // again replaces the built-in functions.
    fn_roKinds()[_strKind] = _roIO;
}

const Scene_CStream::SKindIO* Scene_CStream::s_fn_poFindKind(const std::string& _strKind)
{
    fnEnsureBuiltInKinds();
    const auto oFound = fn_roKinds().find(_strKind);
    // Entries of a std::map stay where they are when others are added, so the pointer can be kept,
    // as the list of loaded objects does during a load.
    return oFound != fn_roKinds().end() ? &oFound->second : nullptr;
}

Scene_CObject* Scene_CStream::GetObjectAt(int _iIndex) const
{
    if (_iIndex < 0 || _iIndex >= GetObjectCount())
        return nullptr;
    // Objects and sequences share one list and one numbering. Null can therefore mean that a
    // sequence stands at this index, not that the list has ended.
    return dynamic_cast<Scene_CObject*>(m_vecTop[static_cast<std::size_t>(_iIndex)].get());
}

Scene_CControllerSequence* Scene_CStream::GetSequenceAt(int _iIndex) const
{
    if (_iIndex < 0 || _iIndex >= GetObjectCount())
        return nullptr;
    return dynamic_cast<Scene_CControllerSequence*>(m_vecTop[static_cast<std::size_t>(_iIndex)].get());
}

void Scene_CStream::InsertObject(Scene_CObject* _poObject)
{
    if (_poObject != nullptr)
        m_vecTop.emplace_back(_poObject);
}

void Scene_CStream::InsertSequence(Scene_CControllerSequence* _poSequence)
{
    if (_poSequence != nullptr)
        m_vecTop.emplace_back(_poSequence);
}

// Gives back false so that callers can return it directly. Both lists are emptied, so a failed
// load leaves no part of a scene behind.
bool Scene_CStream::m_fn_bFail(const std::string& _strError)
{
    m_strLastError = _strError;
    VZ_REPORT("scene stream", _strError.c_str());
    m_vecLoaded.clear();
    m_vecTop.clear();
    return false;
}

bool Scene_CStream::Load(const char* _szFile)
{
    // The scene held before goes first, even if the new file then cannot be opened.
    m_vecTop.clear();
    Chk_CLoad oLoad(nullptr);
    if (oLoad.vOpenFile(_szFile) != C_File_eError_OK)
    {
        File_fnNoteIfInstallationFile(_szFile != nullptr ? _szFile : "", "scene");
        return m_fn_bFail(Basic_fnFormat("Scene %s cannot be opened", _szFile));
    }
    const bool bRead = m_fn_bRead(oLoad);
    oLoad.vCloseFile();
    if (bRead)
        return true;
    File_fnNoteIfInstallationFile(_szFile != nullptr ? _szFile : "", "scene");
    // The reason m_fn_bRead left in m_strLastError is put into the full message before m_fn_bFail
    // stores that message in the same field.
    return m_fn_bFail(Basic_fnFormat("Scene %s is damaged: %s", _szFile, m_strLastError.c_str()));
}

bool Scene_CStream::Load(const void* _pBuffer, unsigned int _uiSize, const char* _szLabel)
{
    m_vecTop.clear();
    Chk_CLoad oLoad(nullptr);
    if (_pBuffer == nullptr || oLoad.vOpenFile(_szLabel, nullptr, _pBuffer, _uiSize) != C_File_eError_OK)
        return m_fn_bFail(Basic_fnFormat("Scene %s cannot be opened", _szLabel));
    const bool bRead = m_fn_bRead(oLoad);
    oLoad.vCloseFile();
    return bRead || m_fn_bFail(Basic_fnFormat("Scene %s is damaged: %s", _szLabel, m_strLastError.c_str()));
}

bool Scene_CStream::m_fn_bRead(Chk_CLoad& _roLoad)
{
    m_vecLoaded.clear();
    // Only notes the reason and drops the objects. The two Load methods report the failure, so it
    // is reported once, with the file's name or label.
    const auto fnRefuse = [&](const char* _szWhy) {
        m_strLastError = _szWhy;
        m_vecLoaded.clear();
        return false;
    };
    // The framing: the root chunk, the header, one chunk per object, the top objects.
    if (_roLoad.m_fn_bIsEnd())
        return fnRefuse("no scene chunk");
    _roLoad.vOpenChunk();
    if (_roLoad.miErrorCount != 0 || _roLoad.uiGetCurrentChunkID() != g_uiStreamChunk)
        return fnRefuse("not a scene stream");
    std::uint32_t uiObjects = 0;
    std::vector<std::uint32_t> vecTop;
    bool bHeader = false;
    bool bTop = false;
    while (!_roLoad.m_fn_bIsEnd() && _roLoad.miErrorCount == 0)
    {
        _roLoad.vOpenChunk();
        if (_roLoad.miErrorCount != 0)
            break;
        const unsigned int uiId = _roLoad.uiGetCurrentChunkID();
        std::vector<std::uint8_t> vecBytes(_roLoad.m_fn_uiChunkLeft());
        // The object's bytes are counted by their first word; what follows is the padding.
        std::uint8_t acSize[4] = {};
        _roLoad.vRead(acSize, 4);
        Scene_CStreamBytesReader oSize(acSize, 4);
        const std::uint32_t uiSize = oSize.ReadU32();
        // Tested before the bytes are read: with 12 bytes left after the size word, a size of 12
        // or less is accepted and one of 13 is refused.
        if (_roLoad.miErrorCount != 0 || uiSize > _roLoad.m_fn_uiChunkLeft())
            return fnRefuse("a chunk announces more bytes than it holds");
        vecBytes.resize(uiSize);
        _roLoad.vRead(vecBytes.data(), uiSize);
        const char* szDescription = _roLoad.szGetCurrentChunkDesc();
        // An object's kind is not among its bytes: the writer puts it in the description of the
        // chunk.
        const std::string strKind = szDescription != nullptr ? szDescription : "";
        _roLoad.vCloseChunk();
        if (_roLoad.miErrorCount != 0)
            break;
        Scene_CStreamBytesReader oReader(vecBytes.data(), vecBytes.size());
        // The two flags fix the order: one header, then the objects, then one list of top objects.
        // A second header, an object after the top list or an unknown chunk number falls through
        // to the last branch and is refused.
        if (uiId == g_uiHeaderChunk && !bHeader && m_vecLoaded.empty())
        {
            bHeader = true;
            const std::uint32_t uiVersion = oReader.ReadU32();
            uiObjects = oReader.ReadU32();
            if (!oReader.IsComplete() || uiVersion != g_uiStreamVersion || uiObjects > g_uiMaxObjects)
                return fnRefuse("a bad header");
        }
        else if (uiId == g_uiObjectChunk && bHeader && !bTop)
        {
            if (m_vecLoaded.size() >= uiObjects)
                return fnRefuse("more objects than the header announces");
            const SKindIO* poIO = s_fn_poFindKind(strKind);
            if (poIO == nullptr)
                return fnRefuse("an object of an unknown kind");
            // Creating has a reader of its own, as the fields are read later from the first byte
            // again. Only a failed read counts here; bytes left over are normal, since the
            // object's fields are still to come.
            Scene_CStreamBytesReader oCreator(vecBytes.data(), vecBytes.size());
            Scene_CRefObject* poObject = poIO->m_pfnCreate(*this, oCreator);
            if (poObject == nullptr || oCreator.HasFailed())
                return fnRefuse("an object that cannot be made");
            // The place in this list is the index that links use, so objects must be added in the
            // order of their chunks. The bytes are kept for the second pass.
            m_vecLoaded.push_back({poObject, poIO, std::move(vecBytes)});
            fnEndSlice(m_vecLoaded.size(), "scene stream: objects");
        }
        else if (uiId == g_uiTopChunk && bHeader && !bTop)
        {
            bTop = true;
            const std::uint32_t uiCount = oReader.ReadCount(4);
            for (std::uint32_t i = 0; i < uiCount; ++i)
                vecTop.push_back(oReader.ReadU32());
            if (!oReader.IsComplete())
                return fnRefuse("a bad list of top objects");
        }
        else
            return fnRefuse("a chunk out of place");
    }
    _roLoad.vCloseChunk();
    if (_roLoad.miErrorCount != 0)
        return fnRefuse("broken chunk framing");
    // Too many objects were refused while reading; this catches too few. A file cut short between
    // two chunks is found here as well.
    if (!bHeader || !bTop || m_vecLoaded.size() != uiObjects)
        return fnRefuse("missing objects");

    // The fields, now that every object a link may name exists.
    for (std::size_t i = 0; i < m_vecLoaded.size(); ++i)
    {
        SLoaded& roLoaded = m_vecLoaded[i];
        Scene_CStreamBytesReader oReader(roLoaded.m_vecBytes.data(), roLoaded.m_vecBytes.size());
        roLoaded.m_poIO->m_pfnRead(*this, oReader, *roLoaded.m_spObject);
        if (!oReader.IsComplete())
            return fnRefuse("an object's fields are bad");
        fnEndSlice(i + 1, "scene stream: fields");
    }
    for (const std::uint32_t uiIndex : vecTop)
    {
        // An index past the end becomes null, which fails both casts below, so one test refuses
        // bad indices and objects of the wrong type.
        Scene_CRefObject* poObject = uiIndex < m_vecLoaded.size() ? m_vecLoaded[uiIndex].m_spObject.get() : nullptr;
        if (dynamic_cast<Scene_CObject*>(poObject) == nullptr && dynamic_cast<Scene_CControllerSequence*>(poObject) == nullptr)
            return fnRefuse("a top object that is not a scene object");
        m_vecTop.emplace_back(poObject);
    }
    // Skins: the data must fit the mesh (known only now that every object's fields are read),
    // and the skeleton must lie in the trees of the top objects, so that it stays once the
    // loaded list goes (a skin does not hold it).
    std::unordered_set<const Scene_CObject*> setInTrees;
    for (const Scene_TPointer<Scene_CRefObject>& rspTop : m_vecTop)
        if (auto* poTop = dynamic_cast<Scene_CObject*>(rspTop.get()))
            poTop->Walk([&](Scene_CObject& roObject) {
                setInTrees.insert(&roObject);
                return true;
            });
    for (const SLoaded& roLoaded : m_vecLoaded)
    {
        const auto* poGeometry = dynamic_cast<const Scene_CGeometry*>(roLoaded.m_spObject.get());
        const Scene_CSkinInstance* poSkin = poGeometry != nullptr ? poGeometry->GetSkinInstance() : nullptr;
        if (poSkin == nullptr)
            continue;
        std::string strWhy;
        // The reason comes from the skin instance: no data, a bone count that differs, or data
        // that does not suit this vertex count.
        if (!poSkin->IsValid(poGeometry->GetVertexCount(), &strWhy))
            return fnRefuse(strWhy.c_str());
        // A missing root parent or bone is accepted, as Deform puts an identity placement in its
        // stead.
        const auto fnIsHeld = [&](const Scene_CObject* _poObject) { return _poObject == nullptr || setInTrees.count(_poObject) != 0; };
        if (!fnIsHeld(poSkin->GetRootParent()) || !std::all_of(poSkin->GetBones().begin(), poSkin->GetBones().end(), fnIsHeld))
            return fnRefuse("a skin whose skeleton is not in the scene");
    }
    // Effects do not hold their nodes: a node that nothing else holds goes with the loaded list,
    // and takes itself out of its effects.
    m_vecLoaded.clear();
    return true;
}

Scene_CRefObject* Scene_CStream::m_fn_poReadLink(Scene_CStreamBytesReader& _roReader) const
{
    // Null stands both for no link and for a bad index; only the bad index marks the reader as
    // failed. All indices can be resolved once every object is made; while objects are still being
    // created, the list holds just the earlier ones.
    const std::uint32_t uiIndex = _roReader.ReadU32();
    if (_roReader.HasFailed() || uiIndex == s_uiNoLink)
        return nullptr;
    if (uiIndex >= m_vecLoaded.size())
    {
        _roReader.Fail();
        return nullptr;
    }
    return m_vecLoaded[uiIndex].m_spObject.get();
}

Scene_CSourceTexture* Scene_CStream::FindTexture(const std::string& _strName)
{
    // A palette that is already set is used as it is; otherwise one is made at the first request
    // and kept for the next ones.
    if (!m_spPalette)
        m_spPalette = new Scene_CTexturePalette();
    return m_spPalette->GetTexture(_strName, m_strSearchPath);
}

void Scene_CStream::WriteLink(Scene_CStreamBytesWriter& _roWriter, const Scene_CRefObject* _poObject)
{
    if (_poObject == nullptr)
    {
        _roWriter.WriteU32(s_uiNoLink);
        return;
    }
    // An object met for the first time gets the next index, and is written in its turn; one of a
    // kind without writer is linked as nothing.
    if (const auto oSaved = m_mapSavedIndex.find(_poObject); oSaved != m_mapSavedIndex.end())
    {
        _roWriter.WriteU32(oSaved->second);
        return;
    }
    if (m_mapSkipped.count(_poObject) != 0)
    {
        _roWriter.WriteU32(s_uiNoLink);
        return;
    }
    // The kind is looked up before an index is given, so an object that cannot be written never
    // takes a place in the numbering.
    std::string strKind = Scene_fnStreamKindName(*_poObject);
    if (s_fn_poFindKind(strKind) == nullptr)
    {
        if (strKind.empty())
            strKind = dynamic_cast<const Scene_CTexture*>(_poObject) != nullptr ? "a texture made in memory" : "unnamed";
        m_mapSkipped.emplace(_poObject, std::move(strKind));
        _roWriter.WriteU32(s_uiNoLink);
        return;
    }
    // The index is given before the object's own fields are written, which is what ends cycles. If
    // A links to B and B back to A, A gets 0 and B gets 1; B's link then finds 0 and the list
    // stays at two.
    const auto uiIndex = static_cast<std::uint32_t>(m_vecSaved.size());
    m_mapSavedIndex.emplace(_poObject, uiIndex);
    m_vecSaved.push_back(_poObject);
    _roWriter.WriteU32(uiIndex);
}

bool Scene_CStream::m_fn_bPrepare(SPrepared& _roPrepared)
{
    m_vecSaved.clear();
    m_mapSavedIndex.clear();
    m_mapSkipped.clear();
    // A top object is what the file is for: one without writer leaves nothing worth saving.
    for (const Scene_TPointer<Scene_CRefObject>& rspObject : m_vecTop)
        if (const std::string strKind = Scene_fnStreamKindName(*rspObject); s_fn_poFindKind(strKind) == nullptr)
        {
            m_strLastError = Basic_fnFormat("a top object of a kind without writer (%s)", strKind.c_str());
            return false;
        }
    // The top list is written last in the file but prepared first, so the top objects take the
    // lowest indices: two different ones get 0 and 1.
    _roPrepared.m_oTop.WriteU32(static_cast<std::uint32_t>(m_vecTop.size()));
    for (const Scene_TPointer<Scene_CRefObject>& rspObject : m_vecTop)
        WriteLink(_roPrepared.m_oTop, rspObject.get());
    // Writing an object may add the objects it links to: the list grows while it is walked.
    for (std::size_t i = 0; i < m_vecSaved.size(); ++i)
    {
        // The list is walked by index because WriteLink may add to it during the write below,
        // which would make an iterator invalid.
        const std::string strKind = Scene_fnStreamKindName(*m_vecSaved[i]);
        // Never null here: WriteLink lists only objects whose kind was found.
        const SKindIO* poIO = s_fn_poFindKind(strKind);
        _roPrepared.m_vecKinds.push_back(strKind);
        // The kinds and bytes run side by side with m_vecSaved. Entry i must be object i, since
        // the chunks are written in this order and links count on it.
        _roPrepared.m_vecObjects.emplace_back();
        poIO->m_pfnWrite(*this, _roPrepared.m_vecObjects.back(), *m_vecSaved[i]);
        fnEndSlice(i + 1, "scene stream: writing");
    }
    if (!m_mapSkipped.empty())
    {
        // The set names each kind once, however many objects of it were left out. Leaving them out
        // is a warning only, and the save goes on.
        std::set<std::string> setKinds;
        for (const auto& [poObject, strKind] : m_mapSkipped)
            setKinds.insert(strKind);
        std::string strKinds;
        for (const std::string& rstrKind : setKinds)
            strKinds += (strKinds.empty() ? "" : ", ") + rstrKind;
        VZ_WARNING(false, Basic_fnFormat("Scene saved without %u object(s) of a kind without writer (%s): linked as nothing",
                                         static_cast<unsigned>(m_mapSkipped.size()), strKinds.c_str()));
    }
    m_vecSaved.clear();
    m_mapSavedIndex.clear();
    m_mapSkipped.clear();
    return true;
}

void Scene_CStream::m_fn_vWrite(Chk_CSave& _roSave, const SPrepared& _roPrepared)
{
    // The true byte count goes in front of the bytes, so that the reader can tell them from the
    // chunk's padding. An object without fields is a chunk with the count 0 and nothing after it.
    const auto fnWriteChunk = [&](unsigned int _uiId, const char* _szDescription, const std::vector<std::uint8_t>& _rvecBytes) {
        _roSave.vOpenChunk(_uiId, _szDescription);
        Scene_CStreamBytesWriter oSize;
        oSize.WriteU32(static_cast<std::uint32_t>(_rvecBytes.size()));
        _roSave.vWrite(oSize.GetBytes().data(), 4);
        if (!_rvecBytes.empty())
            _roSave.vWrite(_rvecBytes.data(), static_cast<unsigned int>(_rvecBytes.size()));
        _roSave.vCloseChunk(_uiId);
    };
    _roSave.vOpenChunk(g_uiStreamChunk, "Scene");
    Scene_CStreamBytesWriter oHeader;
    oHeader.WriteU32(g_uiStreamVersion);
    // This must equal the number of object chunks that follow, as the reader refuses both more and
    // fewer.
    oHeader.WriteU32(static_cast<std::uint32_t>(_roPrepared.m_vecObjects.size()));
    fnWriteChunk(g_uiHeaderChunk, nullptr, oHeader.GetBytes());
    for (std::size_t i = 0; i < _roPrepared.m_vecObjects.size(); ++i)
    {
        fnWriteChunk(g_uiObjectChunk, _roPrepared.m_vecKinds[i].c_str(), _roPrepared.m_vecObjects[i].GetBytes());
        fnEndSlice(i + 1, "scene stream: chunks");
    }
    fnWriteChunk(g_uiTopChunk, nullptr, _roPrepared.m_oTop.GetBytes());
    _roSave.vCloseChunk(g_uiStreamChunk);
}

bool Scene_CStream::Save(const char* _szFile)
{
    SPrepared oPrepared;
    // Prepared before the file is opened, so a scene that cannot be written leaves a file already
    // at that path untouched.
    if (!m_fn_bPrepare(oPrepared))
    {
        VZ_REPORT("scene stream", Basic_fnFormat("Scene %s not saved: %s", _szFile, m_strLastError.c_str()));
        return false;
    }
    Chk_CSave oSave(nullptr);
    if (oSave.vOpenFile(_szFile) != C_File_eError_OK)
    {
        m_strLastError = "the file cannot be created";
        VZ_REPORT("scene stream", Basic_fnFormat("Scene %s cannot be created", _szFile));
        return false;
    }
    m_fn_vWrite(oSave, oPrepared);
    // m_fn_vWrite gives no result, so closing is where a failed write is noticed; success is not
    // known before this.
    if (oSave.vCloseFile() != C_File_eError_OK)
    {
        m_strLastError = "the file cannot be written";
        VZ_REPORT("scene stream", Basic_fnFormat("Scene %s cannot be written", _szFile));
        return false;
    }
    return true;
}

bool Scene_CStream::SaveToMemory(std::vector<std::uint8_t>& _rvecBytes)
{
    // Emptied first, so that the caller finds no old bytes after a failure.
    _rvecBytes.clear();
    SPrepared oPrepared;
    if (!m_fn_bPrepare(oPrepared))
    {
        VZ_REPORT("scene stream", Basic_fnFormat("Scene not saved: %s", m_strLastError.c_str()));
        return false;
    }
    Chk_CSave oSave(nullptr);
    if (oSave.vOpenFile("scene in memory", false, true) != C_File_eError_OK)
        return false;
    m_fn_vWrite(oSave, oPrepared);
    // The memory belongs to oSave, so it is copied out before the save is closed.
    const auto* pBytes = static_cast<const std::uint8_t*>(oSave.m_fn_pGetMemory());
    if (pBytes != nullptr)
    {
        // Copied in pieces: a stage build may stop for a frame between them.
        const std::size_t uiSize = static_cast<std::size_t>(oSave.m_fn_iGetSize());
        // Pieces of 1 MiB: 2.5 MiB are copied in three steps, the last one cut to half a piece by
        // std::min. The reserve above keeps the steps from moving what was already copied.
        constexpr std::size_t uiPiece = std::size_t(1) << 20;
        _rvecBytes.reserve(uiSize);
        for (std::size_t uiDone = 0; uiDone < uiSize; uiDone += uiPiece)
        {
            _rvecBytes.insert(_rvecBytes.end(), pBytes + uiDone, pBytes + std::min(uiSize, uiDone + uiPiece));
            BuildSlice_fnYield();
        }
    }
    oSave.vCloseFile();
    return pBytes != nullptr;
}
