// The start-up check of the graphics libraries: whether the drawing helpers are the version
// the program was built for, whether a device object can be created, and the installed
// graphics layer's version as a number and a text.
#pragma once

#include <string>

// Version number: major in bits 16..23, minor in bits 8..15, the letter's place in the
// alphabet in the low byte (9.0c is 9 * 65536 + 3).
int Basic_fnMakeGraphicsVersion(unsigned _uiMajor, unsigned _uiMinor, char _cLetter);
// "%d.%d" or "%d.%d%c".
std::string Basic_fnGraphicsVersionText(unsigned _uiMajor, unsigned _uiMinor, char _cLetter);

// Every output may be null. Returns the drawing helpers' answer. An unknown version gives 0
// and an empty text.
bool Basic_fnCheckGraphics(int* _piVersion, std::string* _pstrVersion, bool* _pbExtensionLibrary, bool* _pbDevice);
