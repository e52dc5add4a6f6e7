// What the game asks of the graphics libraries before it creates its renderer. Our renderer
// stands on OpenGL and offers what the game expects of the 9.0c device it was written for;
// these answers come from that layer (a fixed set until the renderer exists) and can be
// replaced in tests.
#pragma once

struct Plat_SGraphicsAnswers
{
    bool m_bExtensionLibraryMatches = true; // the drawing helpers are the version built for
    bool m_bDeviceCreatable = true;         // a device object can be created
    bool m_bVersionKnown = true;            // the installed version could be found
    unsigned m_uiMajor = 9;
    unsigned m_uiMinor = 0;
    char m_cLetter = 'c';                   // 0 when the version has no letter
};

const Plat_SGraphicsAnswers& Plat_fnGetGraphicsAnswers();
void Plat_fnSetGraphicsAnswers(const Plat_SGraphicsAnswers& _roAnswers);
