// Value formatting and checked attribute reading of the stage description file.
#include "stage/StageXml.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// std::to_chars writes no terminating zero, so the string is cut at the returned pointer. 400
// characters hold even the largest double in fixed notation: 309 digits, a sign, a point and six
// decimals make 317.
std::string fnToChars(double _dValue, std::chars_format _eFormat, int _iPrecision)
{
    char acText[400];
    const std::to_chars_result oResult = std::to_chars(acText, acText + sizeof(acText), _dValue, _eFormat, _iPrecision);
    return std::string(acText, oResult.ptr);
}

void fnReportMissing(const TiXmlElement& _roElement, const char* _szName)
{
    VZ_REPORT("attribute missing", Basic_fnFormat("missing attribute %s in element %s", _szName, _roElement.Value()));
}

void fnReportMalformed(const TiXmlElement& _roElement, const char* _szName)
{
    VZ_REPORT("attribute malformed", Basic_fnFormat("bad value \"%s\" of attribute %s in element %s",
                                                    _roElement.Attribute(_szName), _szName, _roElement.Value()));
}

} // namespace

std::string StageXml_fnFloatToText(float _fValue)
{
    // 0.1f comes out as 0.100000001490116119384765625, its exact value; 0.5f as plain 0.5, since
    // general notation drops trailing zeros.
    return fnToChars(static_cast<double>(_fValue), std::chars_format::general, 32);
}

std::string StageXml_fnFixedToText(float _fValue)
{
    return fnToChars(static_cast<double>(_fValue), std::chars_format::fixed, 6);
}

std::string StageBuilder_IntToString(int _iValue)
{
    // The longest result, -2147483648, takes 11 characters.
    char acText[16];
    const std::to_chars_result oResult = std::to_chars(acText, acText + sizeof(acText), _iValue);
    return std::string(acText, oResult.ptr);
}

int StageXml_fnTruncate(float _fValue)
{
    // NaN would fail both range tests below and reach the cast, which is undefined for it.
    if (std::isnan(_fValue))
        return 0;
    // Compared as doubles: INT_MAX is not a float.
    const double dValue = std::trunc(static_cast<double>(_fValue));
    // Clamped before the cast, which is undefined outside the range of int: 3e9 gives INT_MAX,
    // while 2.9 gives 2 and -2.9 gives -2.
    if (dValue >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (dValue <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(dValue);
}

void StageXml_fnSetFloat(TiXmlElement& _roElement, const char* _szName, float _fValue)
{
    _roElement.SetAttribute(_szName, StageXml_fnFloatToText(_fValue).c_str());
}

void StageXml_fnSetFixed(TiXmlElement& _roElement, const char* _szName, float _fValue)
{
    _roElement.SetAttribute(_szName, StageXml_fnFixedToText(_fValue).c_str());
}

bool StageXml_fnReadFloat(const TiXmlElement& _roElement, const char* _szName, float* _pfValue, bool _bRequired)
{
    // Read into a local first, so that the caller's value changes on success alone.
    double dValue = 0.0;
    switch (_roElement.QueryDoubleAttribute(_szName, &dValue))
    {
    case TIXML_SUCCESS:
        // A double can hold more than a float: 1e39 parses, but exceeds FLT_MAX and is reported as
        // malformed instead of being narrowed.
        if (std::isfinite(dValue) && std::fabs(dValue) <= static_cast<double>(FLT_MAX))
        {
            *_pfValue = static_cast<float>(dValue);
            return true;
        }
        fnReportMalformed(_roElement, _szName);
        return false;
    case TIXML_NO_ATTRIBUTE:
        if (_bRequired)
            fnReportMissing(_roElement, _szName);
        return false;
    default:
        fnReportMalformed(_roElement, _szName);
        return false;
    }
}

bool StageXml_fnReadInt(const TiXmlElement& _roElement, const char* _szName, int* _piValue, bool _bRequired)
{
    // An absent optional attribute passes silently, while a malformed one is reported even when it
    // is optional.
    switch (_roElement.QueryIntAttribute(_szName, _piValue))
    {
    case TIXML_SUCCESS: return true;
    case TIXML_NO_ATTRIBUTE:
        if (_bRequired)
            fnReportMissing(_roElement, _szName);
        return false;
    default: fnReportMalformed(_roElement, _szName); return false;
    }
}

const char* StageXml_fnReadText(const TiXmlElement& _roElement, const char* _szName, bool _bRequired)
{
    // Null goes back to the caller whether or not the attribute was required, so the result has to
    // be tested before use.
    const char* szText = _roElement.Attribute(_szName);
    if (szText == nullptr && _bRequired)
        fnReportMissing(_roElement, _szName);
    return szText;
}
