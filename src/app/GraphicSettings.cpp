/*
 * Overwrites the caller's display settings with the integer attributes of the "context" element
 * under the XML root, once the document has loaded.
 */
#include "app/GraphicSettings.h"

#include "core/basic/Assert.h"
#include "core/xml/XmlDocument.h"

bool App_fnReadGraphicSettings(const char* _szPath, App_SGraphicSettings& _roSettings)
{
    TiXmlDocument oDocument(_szPath);
    const bool bLoaded = oDocument.LoadFile();
    if (!VZ_CHECK(bLoaded, "Failed to load GraphicConfig XML File"))
        return false;
    const TiXmlElement oContext = oDocument.RootElement().FirstChildElement("context");
    // The query writes an int, so the flag passes through one seeded with its current value; any
    // nonzero number, such as 2, reads as true.
    int iFullscreen = _roSettings.m_bFullscreen ? 1 : 0;
    oContext.QueryIntAttribute("fullscreen", &iFullscreen);
    _roSettings.m_bFullscreen = iFullscreen != 0;
    oContext.QueryIntAttribute("width", &_roSettings.m_iWidth);
    oContext.QueryIntAttribute("height", &_roSettings.m_iHeight);
    oContext.QueryIntAttribute("bitdepth", &_roSettings.m_iBitDepth);
    oContext.QueryIntAttribute("multisamples", &_roSettings.m_iMultisamples);
    return true;
}
