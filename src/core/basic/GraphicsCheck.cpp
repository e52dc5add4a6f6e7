// The graphics check, answered by the platform's graphics layer.
#include "core/basic/GraphicsCheck.h"

#include "platform/GraphicsAnswers.h"

#include <cstdio>

// Packs a graphics version into one comparable number, prints it as text, and copies the platform
// layer's answers to whichever outputs the caller asked for. The number and the text come from the
// same three parts, so they agree.
int Basic_fnMakeGraphicsVersion(unsigned _uiMajor, unsigned _uiMinor, char _cLetter)
{
    // Only lower-case letters count; anything else gives 0, the same as no letter. Version 8.1b
    // becomes 0x080102.
    const unsigned uiLetter = (_cLetter >= 'a' && _cLetter <= 'z') ? static_cast<unsigned>(_cLetter - 'a' + 1) : 0;
    return static_cast<int>(((_uiMajor & 0xFF) << 16) | ((_uiMinor & 0xFF) << 8) | uiLetter);
}

std::string Basic_fnGraphicsVersionText(unsigned _uiMajor, unsigned _uiMinor, char _cLetter)
{
    char szText[32];
    if (_cLetter >= 'a' && _cLetter <= 'z')
        std::snprintf(szText, sizeof szText, "%u.%u%c", _uiMajor, _uiMinor, _cLetter);
    else
        std::snprintf(szText, sizeof szText, "%u.%u", _uiMajor, _uiMinor);
    return szText;
}

// The result covers the extension library alone; a caller that needs a device must ask through
// _pbDevice.
bool Basic_fnCheckGraphics(int* _piVersion, std::string* _pstrVersion, bool* _pbExtensionLibrary, bool* _pbDevice)
{
    const Plat_SGraphicsAnswers& roAnswers = Plat_fnGetGraphicsAnswers();
    if (_pbExtensionLibrary)
        *_pbExtensionLibrary = roAnswers.m_bExtensionLibraryMatches;
    if (_pbDevice)
        *_pbDevice = roAnswers.m_bDeviceCreatable;
    if (_piVersion || _pstrVersion)
    {
        const bool bKnown = roAnswers.m_bVersionKnown;
        if (_piVersion)
            *_piVersion = bKnown ? Basic_fnMakeGraphicsVersion(roAnswers.m_uiMajor, roAnswers.m_uiMinor, roAnswers.m_cLetter) : 0;
        if (_pstrVersion)
            *_pstrVersion = bKnown ? Basic_fnGraphicsVersionText(roAnswers.m_uiMajor, roAnswers.m_uiMinor, roAnswers.m_cLetter) : "";
    }
    return roAnswers.m_bExtensionLibraryMatches;
}
