// The game's three object dictionaries and what each holds:
// - scene objects (GFGetObject, GFGetObjectEx): a scene file's first object, handed out as a
//   clone with the same names;
// - fonts (GFGetObject3, GFGetObject3Ex): the NFF file "Data/<key name>" of a font description,
//   the same font handed to everyone;
// - actor managers (GFGetObject2, GFGetObject2Ex): an actor file (".kfm") read with its model
//   and sequences, the model precached for the current renderer; handed out as copies that
//   share the sequences and clone the model.
// GFDictionaries makes them, connects them and makes the six queries stop at the first
// dictionary that answers.
#pragma once

#include "framework/GFDictionary.h"

#include <memory>
#include <string>

struct GFSceneObjectKind
{
    using TArgument = const char*;
    static std::string m_fn_strName(const char* _szFile) { return _szFile != nullptr ? _szFile : ""; }
    // The file's first object; null after "impossible de charger cet objet %s".
    GFObjectRef m_fn_spMakeBase(const char* _szFile, const std::string& _strName);
    GFObjectRef m_fn_spMakeProduct(const GFObjectRef& _rspBase);
};

struct GFFontKind
{
    using TArgument = const GFFontDescription*;
    // The key name of the description; "" (with a report) for none, or for a face that would
    // name a file outside "Data/" (a path separator, a drive or "..").
    static std::string m_fn_strName(const GFFontDescription* _poFont);
    GFObjectRef m_fn_spMakeBase(const GFFontDescription* _poFont, const std::string& _strName);
    GFObjectRef m_fn_spMakeProduct(const GFObjectRef& _rspBase) { return _rspBase; }
};

struct GFActorManagerKind
{
    // What precaching lets the renderer drop or pack of the actors' models.
    static constexpr std::uint32_t s_uiKeepFlags = 59;

    using TArgument = const char*;
    static std::string m_fn_strName(const char* _szFile) { return _szFile != nullptr ? _szFile : ""; }
    // The actor of the file, its model precached; null after "impossible de charger cet objet %s".
    GFObjectRef m_fn_spMakeBase(const char* _szFile, const std::string& _strName);
    GFObjectRef m_fn_spMakeProduct(const GFObjectRef& _rspBase);
};

// The folder the fonts' files are read from.
inline constexpr const char* s_szGFFontFolder = "Data/";

class GFDictionaries
{
public:
    GFDictionaries();
    ~GFDictionaries();
    GFDictionaries(const GFDictionaries&) = delete;
    GFDictionaries& operator=(const GFDictionaries&) = delete;

    GFDictionary<GFSceneObjectKind>& m_fn_roGetScenes() { return m_oScenes; }
    GFDictionary<GFActorManagerKind>& m_fn_roGetActors() { return m_oActors; }
    GFDictionary<GFFontKind>& m_fn_roGetFonts() { return m_oFonts; }

private:
    GFDictionary<GFSceneObjectKind> m_oScenes;
    GFDictionary<GFActorManagerKind> m_oActors;
    GFDictionary<GFFontKind> m_oFonts;
};
