// The scene stream: scenes saved to and loaded from our own format on the core's chunk files
// (described in STREAM.md). One chunk per object, named by the object's kind; objects link to
// one another by index. Loading checks every count against the bytes of its chunk, every link
// against the kind it must have, and the tree against cycles: a bad file is reported and loads
// nothing. Readers and writers are found by kind name, so other subsystems add their own kinds.
#pragma once

#include "scene/ControllerSequence.h"
#include "scene/Object.h"
#include "scene/StreamBytes.h"
#include "scene/TexturePalette.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class Chk_CLoad;
class Chk_CSave;

class Scene_CStream
{
public:
    // How one kind is made, read and written; a kind that derives from another reads and writes
    // its parent's fields first. The maker is given a reader over the object's bytes (most
    // ignore it; a texture takes its name there to share the palette's).
    struct SKindIO
    {
        Scene_CRefObject* (*m_pfnCreate)(Scene_CStream&, Scene_CStreamBytesReader&);
        void (*m_pfnRead)(Scene_CStream&, Scene_CStreamBytesReader&, Scene_CRefObject&);
        void (*m_pfnWrite)(Scene_CStream&, Scene_CStreamBytesWriter&, const Scene_CRefObject&);
    };
    // Registers (or replaces) the reader and writer of a kind name.
    static void s_fn_vRegisterKind(const std::string& _strKind, const SKindIO& _roIO);
    static const SKindIO* s_fn_poFindKind(const std::string& _strKind);

    // Textures of loaded scenes come from the palette (one of the stream's own without one) and
    // are looked for under the search path.
    void SetTexturePalette(Scene_CTexturePalette* _poPalette) { m_spPalette = _poPalette; }
    Scene_CTexturePalette* GetTexturePalette() const { return m_spPalette.get(); }
    void SetSearchPath(const std::string& _strSearchPath) { m_strSearchPath = _strSearchPath; }

    // Loads a file, or a buffer (the name then only labels it in reports), in place of the top
    // objects held. False, reported, with no object, when the file is missing or bad. Loading
    // and saving a big scene signal the end of each slice of a few thousand objects
    // (core/signal/BuildSlice.h), where a stage build may draw its loading screen.
    bool Load(const char* _szFile);
    bool Load(const void* _pBuffer, unsigned int _uiSize, const char* _szLabel = "scene in memory");
    // The top objects: loaded, or inserted to be saved. GetObjectAt is null for a sequence.
    int GetObjectCount() const { return static_cast<int>(m_vecTop.size()); }
    Scene_CObject* GetObjectAt(int _iIndex) const;
    void InsertObject(Scene_CObject* _poObject);
    // Animation files (".kf") hold a sequence as their top object: null for a scene object.
    Scene_CControllerSequence* GetSequenceAt(int _iIndex) const;
    void InsertSequence(Scene_CControllerSequence* _poSequence);
    void RemoveAllObjects() { m_vecTop.clear(); }
    // Saves the top objects and everything they reach; false, reported, when the file cannot
    // be written (the old file then stays). An object of a kind without writer (a texture made
    // in memory) is left out, its links written as nothing, with one warning for the save.
    bool Save(const char* _szFile);
    bool SaveToMemory(std::vector<std::uint8_t>& _rvecBytes);
    // Why the last load or save failed.
    const std::string& GetLastError() const { return m_strLastError; }

    // For kind readers: the object a link names, when it is of kind T; a link to nothing gives
    // null, a bad index or another kind fails the reader.
    template <class T>
    T* ReadLink(Scene_CStreamBytesReader& _roReader) const
    {
        Scene_CRefObject* poObject = m_fn_poReadLink(_roReader);
        if (poObject == nullptr)
            return nullptr;
        T* poTyped = dynamic_cast<T*>(poObject);
        if (poTyped == nullptr)
            _roReader.Fail();
        return poTyped;
    }
    // For kind writers: writes the link to an object (saved with the scene) or to nothing.
    void WriteLink(Scene_CStreamBytesWriter& _roWriter, const Scene_CRefObject* _poObject);
    // For the texture reader: the texture of a name, from the palette.
    Scene_CSourceTexture* FindTexture(const std::string& _strName);

    // The link to nothing.
    static constexpr std::uint32_t s_uiNoLink = 0xFFFFFFFFu;

private:
    struct SLoaded
    {
        Scene_TPointer<Scene_CRefObject> m_spObject;
        // The kind of its chunk, which reads its fields (a skinned shape is made a plain one).
        const SKindIO* m_poIO;
        std::vector<std::uint8_t> m_vecBytes;
    };

    // A scene ready to be written: every object's kind and bytes, in index order.
    struct SPrepared
    {
        std::vector<std::string> m_vecKinds;
        std::vector<Scene_CStreamBytesWriter> m_vecObjects;
        Scene_CStreamBytesWriter m_oTop;
    };

    bool m_fn_bRead(Chk_CLoad& _roLoad);
    bool m_fn_bFail(const std::string& _strError);
    bool m_fn_bPrepare(SPrepared& _roPrepared);
    void m_fn_vWrite(Chk_CSave& _roSave, const SPrepared& _roPrepared);
    Scene_CRefObject* m_fn_poReadLink(Scene_CStreamBytesReader& _roReader) const;

    // Scene objects and sequences.
    std::vector<Scene_TPointer<Scene_CRefObject>> m_vecTop;
    Scene_TPointer<Scene_CTexturePalette> m_spPalette;
    std::string m_strSearchPath;
    std::string m_strLastError;
    // While loading: the objects in file order.
    std::vector<SLoaded> m_vecLoaded;
    // While saving: the objects in index order, and the index of each.
    std::vector<const Scene_CRefObject*> m_vecSaved;
    std::unordered_map<const Scene_CRefObject*, std::uint32_t> m_mapSavedIndex;
    // While saving: the objects left out (a kind without writer, linked as nothing), and the
    // name of each one's kind.
    std::unordered_map<const Scene_CRefObject*, std::string> m_mapSkipped;
};

// The name a saved object is written under; empty for an object no kind covers.
std::string Scene_fnStreamKindName(const Scene_CRefObject& _roObject);
// Registers the kinds of this library (done once, by the stream itself).
void Scene_fnRegisterStreamKinds();
