/*
 * Supplies the loading and handing-out steps for three kinds of shared game objects, and the owner
 * that connects their dictionaries to the query signals. For each kind, a name is derived from the
 * argument, a base object is loaded under that name, and a product is made from the base. Scene
 * objects and actors are cloned for each product, while a font is shared as it is. A failed load
 * is reported and gives null, and the cloning steps turn a null base into a null product.
 */
#include "framework/GFDictionaries.h"

#include "render/Font.h"
#include "render/Renderer.h"
#include "render/ScenePrecache.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "scene/ActorManager.h"
#include "scene/Object.h"
#include "scene/Stream.h"

#include <cstdlib>

namespace {

// A name of 31 characters passes the check in m_fn_strName; one of 32 is refused.
constexpr std::size_t s_uiMaxFaceName = 31; // the characters a face name holds

void fnReportNotLoaded(const std::string& _strName)
{
    VZ_REPORT("0", Basic_fnFormat("impossible de charger cet objet %s", _strName.c_str()));
}

// Precaching asks the current renderer.
class CRendererPrecache : public Render_CPrecacheRenderer
{
public:
    // Keeps only a reference, so the renderer must outlive the adapter. Here the adapter lives on
    // the stack for a single precache call.
    explicit CRendererPrecache(Render_CRenderer& _roRenderer) : m_roRenderer(_roRenderer) {}
    std::uint32_t GetFlags() const override { return m_roRenderer.GetFlags(); }
    void PrecacheGeometry(Scene_CGeometry& _roGeometry) override { m_roRenderer.PrecacheGeometry(_roGeometry); }

private:
    Render_CRenderer& m_roRenderer;
};

} // namespace

// ---- Scene objects ----------------------------------------------------------------------------

GFObjectRef GFSceneObjectKind::m_fn_spMakeBase(const char* /*_szFile*/, const std::string& _strName)
{
    Scene_CStream oStream;
    // The order of the tests matters: the count is checked before the object at index 0 is asked
    // for.
    if (!oStream.Load(_strName.c_str()) || oStream.GetObjectCount() == 0 || oStream.GetObjectAt(0) == nullptr)
    {
        fnReportNotLoaded(_strName);
        return nullptr;
    }
    // The reference is taken while the stream still exists, so the object outlives this local
    // stream.
    return GFObjectRef(oStream.GetObjectAt(0));
}

GFObjectRef GFSceneObjectKind::m_fn_spMakeProduct(const GFObjectRef& _rspBase)
{
    // The cast gives null both for a null base and for an object of another type, so either case
    // ends in a null product.
    const auto* poObject = dynamic_cast<const Scene_CObject*>(_rspBase.get());
    return poObject != nullptr ? GFObjectRef(poObject->Clone(Scene_CObject::eCloneExact)) : nullptr;
}

// ---- Actor managers ---------------------------------------------------------------------------

GFObjectRef GFActorManagerKind::m_fn_spMakeBase(const char* /*_szFile*/, const std::string& _strName)
{
    Scene_TPointer<Scene_CActorManager> spActor = Scene_CActorManager::Create(_strName.c_str());
    if (!spActor)
    {
        fnReportNotLoaded(_strName);
        return nullptr;
    }
    // Without a renderer yet, the model is uploaded at its first frame.
    if (Render_CRenderer* poRenderer = Render_CRenderer::GetCurrent(); poRenderer != nullptr && spActor->GetModelRoot() != nullptr)
    {
        // The base's model is precached here, once per load, and not again for each clone handed
        // out.
        CRendererPrecache oPrecache(*poRenderer);
        GFScene::PrecacheScene(spActor->GetModelRoot(), s_uiKeepFlags, oPrecache);
    }
    // The new reference is made from the raw pointer before spActor lets go. This works because
    // the count is kept in the object itself.
    return GFObjectRef(spActor.get());
}

GFObjectRef GFActorManagerKind::m_fn_spMakeProduct(const GFObjectRef& _rspBase)
{
    const auto* poActor = dynamic_cast<const Scene_CActorManager*>(_rspBase.get());
    return poActor != nullptr ? GFObjectRef(poActor->Clone()) : nullptr;
}

// ---- Fonts ------------------------------------------------------------------------------------

std::string GFFontKind::m_fn_strName(const GFFontDescription* _poFont)
{
    if (!VZ_CHECK(_poFont != nullptr, "Font : no font description"))
        return "";
    const std::string& rstrFace = _poFont->m_strFaceName;
    // The face name becomes part of a file path, so it must not lead out of the font folder:
    // "Arial" passes, while "../Arial" and "C:Arial" are refused, as is an empty name.
    const bool bPlain = !rstrFace.empty() && rstrFace.size() <= s_uiMaxFaceName &&
                        rstrFace.find_first_of("/\\:") == std::string::npos && rstrFace.find("..") == std::string::npos;
    // The report prints at most 64 characters of the name, however long it is.
    if (!VZ_CHECK(bPlain, Basic_fnFormat("Font : the face name '%.64s' names no font file", rstrFace.c_str())))
        return "";
    return GFFontKeyName(*_poFont);
}

GFObjectRef GFFontKind::m_fn_spMakeBase(const GFFontDescription* _poFont, const std::string& _strName)
{
    const std::string strFile = s_szGFFontFolder + _strName;
    // The height may be negative, and only its size goes to the font. The sign stays in the key
    // name, so -16 and 16 are two names and two files, both created at size 16.
    Scene_TPointer<Render_CFont> spFont =
        Render_CFont::Create(strFile.c_str(), std::abs(_poFont->m_iHeight), _poFont->m_uiQuality == GFFontDescription::s_uiQualityAntialiased);
    if (!spFont)
    {
        fnReportNotLoaded(strFile);
        return nullptr;
    }
    return GFObjectRef(spFont.get());
}

// ---- The owner --------------------------------------------------------------------------------

GFDictionaries::GFDictionaries()
{
    // Each dictionary answers a pair of signals, the plain query and its Ex form. The pairs must
    // match the kinds, since fonts and actors are asked for through different signals.
    m_oScenes.m_fn_vConnect(GFGetObject(), GFGetObjectEx());
    m_oActors.m_fn_vConnect(GFGetObject2(), GFGetObject2Ex());
    m_oFonts.m_fn_vConnect(GFGetObject3(), GFGetObject3Ex());
    GF_fnObjectQueriesStopAtFirstAnswer();
}

GFDictionaries::~GFDictionaries() = default;
