#include "framework/GFDictionaries.h"

#include "render/Font.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "scene/Object.h"
#include "scene/Stream.h"

#include <cstdlib>

namespace {

constexpr std::size_t s_uiMaxFaceName = 31; // the characters a face name holds

void fnReportNotLoaded(const std::string& _strName)
{
    VZ_REPORT("0", Basic_fnFormat("impossible de charger cet objet %s", _strName.c_str()));
}

} // namespace

// ---- Scene objects ----------------------------------------------------------------------------

GFObjectRef GFSceneObjectKind::m_fn_spMakeBase(const char* /*_szFile*/, const std::string& _strName)
{
    Scene_CStream oStream;
    if (!oStream.Load(_strName.c_str()) || oStream.GetObjectCount() == 0 || oStream.GetObjectAt(0) == nullptr)
    {
        fnReportNotLoaded(_strName);
        return nullptr;
    }
    return GFObjectRef(oStream.GetObjectAt(0));
}

GFObjectRef GFSceneObjectKind::m_fn_spMakeProduct(const GFObjectRef& _rspBase)
{
    const auto* poObject = dynamic_cast<const Scene_CObject*>(_rspBase.get());
    return poObject != nullptr ? GFObjectRef(poObject->Clone(Scene_CObject::eCloneExact)) : nullptr;
}

// ---- Fonts ------------------------------------------------------------------------------------

std::string GFFontKind::m_fn_strName(const GFFontDescription* _poFont)
{
    if (!VZ_CHECK(_poFont != nullptr, "Font : no font description"))
        return "";
    const std::string& rstrFace = _poFont->m_strFaceName;
    const bool bPlain = !rstrFace.empty() && rstrFace.size() <= s_uiMaxFaceName &&
                        rstrFace.find_first_of("/\\:") == std::string::npos && rstrFace.find("..") == std::string::npos;
    if (!VZ_CHECK(bPlain, Basic_fnFormat("Font : the face name '%.64s' names no font file", rstrFace.c_str())))
        return "";
    return GFFontKeyName(*_poFont);
}

GFObjectRef GFFontKind::m_fn_spMakeBase(const GFFontDescription* _poFont, const std::string& _strName)
{
    const std::string strFile = s_szGFFontFolder + _strName;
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
    m_oScenes.m_fn_vConnect(GFGetObject(), GFGetObjectEx());
    m_oFonts.m_fn_vConnect(GFGetObject3(), GFGetObject3Ex());
    GF_fnObjectQueriesStopAtFirstAnswer();
}

GFDictionaries::~GFDictionaries() = default;
