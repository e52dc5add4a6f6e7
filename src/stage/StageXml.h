// How the stage description file writes and reads its values: reals as the 32-bit value
// widened to double with 32 significant digits (which reads back to the same float), integers
// in decimal, and readers that report a missing or malformed attribute instead of reading it
// uninitialised. No locale is involved anywhere.
#pragma once

#include "core/xml/XmlDocument.h"

#include <string>

// "%.32g" of the float widened to double.
std::string StageXml_fnFloatToText(float _fValue);
// "%f": fixed notation with six decimals (the summits of mountain ridges).
std::string StageXml_fnFixedToText(float _fValue);
// Decimal.
std::string StageBuilder_IntToString(int _iValue);
// The value truncated toward zero, brought into the range of an int (0 for NaN).
int StageXml_fnTruncate(float _fValue);

// Writers.
void StageXml_fnSetFloat(TiXmlElement& _roElement, const char* _szName, float _fValue);
void StageXml_fnSetFixed(TiXmlElement& _roElement, const char* _szName, float _fValue);

// Readers: true when the attribute is there and holds a number (for reals: a finite one within
// the range of a float), which is then stored. A malformed value is reported and leaves the
// target as it was; an absent one is reported only when it is required.
bool StageXml_fnReadFloat(const TiXmlElement& _roElement, const char* _szName, float* _pfValue, bool _bRequired);
bool StageXml_fnReadInt(const TiXmlElement& _roElement, const char* _szName, int* _piValue, bool _bRequired);
// The text of an attribute, reported when it is required and absent.
const char* StageXml_fnReadText(const TiXmlElement& _roElement, const char* _szName, bool _bRequired);
