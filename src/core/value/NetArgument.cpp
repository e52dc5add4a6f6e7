// The tagged value: its conversions, its type checks and its strings' slots in the pool.
#include "core/value/NetArgument.h"

#include "core/basic/Assert.h"
#include "core/value/StringPool.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// How loudly a getter complains about the held type, by type code: 0 silent, 1 "wrong type ?",
// 2 "wrong type ?" and "Very bad type ?". Codes without a name count as the worst.
constexpr int g_iNumTypeCodes = 8;
constexpr std::uint8_t g_aucI32Reports[g_iNumTypeCodes] = {
    0, // eNoType
    1, // szt
    0, // i32t
    1, // f32t
    2, // pointert
    0, // dynamict
    2, // (6)
    2, // debugtype
};
constexpr std::uint8_t g_aucF32Reports[g_iNumTypeCodes] = {
    0, // eNoType
    1, // szt
    1, // i32t
    0, // f32t
    2, // pointert
    2, // dynamict
    2, // (6)
    2, // debugtype
};

int fnReportLevel(const std::uint8_t (&_raucTable)[g_iNumTypeCodes], Net_EArgumentType _eType)
{
    return _eType < g_iNumTypeCodes ? _raucTable[_eType] : 2;
}

const char* fnSkipBlanks(const char* _szText)
{
    // The C library's isspace in the "C" locale.
    while (*_szText != 0 && std::strchr(" \t\n\v\f\r", *_szText) != nullptr)
        ++_szText;
    return _szText;
}

// atoi without locale: blanks, an optional sign, digits; anything after them is ignored.
// Out of range saturates.
std::int32_t fnReadInt(const char* _szText)
{
    const char* szFirst = fnSkipBlanks(_szText);
    if (*szFirst == '+' && szFirst[1] != '-')
        ++szFirst;
    const char* szLast = szFirst + std::strlen(szFirst);
    std::int32_t iValue = 0;
    const auto oResult = std::from_chars(szFirst, szLast, iValue);
    if (oResult.ec == std::errc::result_out_of_range)
        return *szFirst == '-' ? INT32_MIN : INT32_MAX;
    return oResult.ec == std::errc() ? iValue : 0;
}

// atof without locale, as a double: blanks, an optional sign, a decimal number with an
// optional exponent, infinity or NaN; anything after it is ignored.
double fnReadDouble(const char* _szText)
{
    const char* szFirst = fnSkipBlanks(_szText);
    if (*szFirst == '+' && szFirst[1] != '-')
        ++szFirst;
    const char* szLast = szFirst + std::strlen(szFirst);
    double dValue = 0.0;
    const auto oResult = std::from_chars(szFirst, szLast, dValue);
    if (oResult.ec == std::errc::result_out_of_range)
    {
        // Too large overflows to infinity, too small underflows to zero, as strtod does.
        const bool bNegative = *szFirst == '-';
        const std::string_view oNumber(szFirst, static_cast<std::size_t>(oResult.ptr - szFirst));
        const std::size_t uiExponent = oNumber.find_first_of("eE");
        const bool bTiny = uiExponent != std::string_view::npos && uiExponent + 1 < oNumber.size() &&
                           oNumber[uiExponent + 1] == '-';
        if (bTiny)
            return bNegative ? -0.0 : 0.0;
        return bNegative ? -HUGE_VAL : HUGE_VAL;
    }
    return oResult.ec == std::errc() ? dValue : 0.0;
}

void fnReportTypeChange(Net_EArgumentType _eHeld, Net_EArgumentType _eSetter, const char* _szCondition)
{
    if (_eHeld != eNoType && _eHeld != _eSetter)
        VZ_REPORT(_szCondition, "type change ?");
}

// The text up to its first zero byte: what a C text of it would hold. Script texts are short:
// eight bytes are tested at a time, without a call.
std::string_view fnCText(std::string_view _oText)
{
    constexpr std::uint64_t uiOnes = 0x0101010101010101u;
    constexpr std::uint64_t uiHighs = 0x8080808080808080u;
    const char* pcText = _oText.data();
    std::size_t i = 0;
    for (; i + 8 <= _oText.size(); i += 8)
    {
        std::uint64_t uiWord;
        std::memcpy(&uiWord, pcText + i, sizeof uiWord);
        // Non-zero exactly when one of the eight bytes is zero.
        if (((uiWord - uiOnes) & ~uiWord & uiHighs) != 0)
            break;
    }
    for (; i < _oText.size(); ++i)
        if (pcText[i] == '\0')
            return _oText.substr(0, i);
    return _oText;
}

} // namespace

std::int32_t Net_fnTruncateToI32(float _fValue)
{
    if (std::isnan(_fValue))
        return 0;
    if (_fValue >= 2147483648.0f)
        return INT32_MAX;
    if (_fValue < -2147483648.0f)
        return INT32_MIN;
    return static_cast<std::int32_t>(_fValue);
}

Net_CArgument::Net_CArgument(const Net_CArgument& _roSource) : Net_CArgument()
{
    *this = _roSource;
}

void Net_CArgument::m_fn_vGiveSlotBack()
{
    Net_CStringPool::s_fn_roGet().m_fn_vRelease(m_i32Value);
}

Net_CArgument& Net_CArgument::operator=(const Net_CArgument& _roSource)
{
    if (&_roSource == this)
        return *this;
    Reset();
    switch (_roSource.m_eType)
    {
    case eNoType:
    case i32t:
    case f32t:
    case pointert:
    case dynamict:
        m_pValue = _roSource.m_pValue;
        m_eType = _roSource.m_eType;
        m_ucPointerKind = _roSource.m_ucPointerKind;
        m_usPointerInfo = _roSource.m_usPointerInfo;
        break;
    case szt:
        // A pool text holds no zero byte: nothing to cut.
        m_fn_vSetText(_roSource.m_fn_oPeekText());
        break;
    default:
        // A debug value belongs to the object it was made for: the copy stays untyped.
        break;
    }
    return *this;
}

std::int32_t Net_CArgument::Get_i32Value() const
{
    const int iLevel = fnReportLevel(g_aucI32Reports, m_eType);
    if (iLevel >= 1)
        VZ_REPORT("arg.m_eType==i32t || arg.m_eType==eNoType || arg.m_eType==dynamict", "wrong type ?");
    if (iLevel >= 2)
        VZ_REPORT("arg.m_eType==f32t||arg.m_eType==szt", "Very bad type ?");
    switch (m_eType)
    {
    case eNoType:
    case i32t:
        return m_i32Value;
    case f32t:
        return Net_fnTruncateToI32(m_f32Value);
    case szt:
        return fnReadInt(m_fn_oPeekText().data());
    case dynamict:
    {
        // Only 32 bits of the address fit; a non-null object must still read as non-zero,
        // since scripts test objects that way.
        const auto uiBits = reinterpret_cast<std::uintptr_t>(m_pValue);
        const auto iLow = static_cast<std::int32_t>(static_cast<std::uint32_t>(uiBits));
        return (iLow == 0 && uiBits != 0) ? 1 : iLow;
    }
    default:
        return 0;
    }
}

float Net_CArgument::Get_f32Value() const
{
    const int iLevel = fnReportLevel(g_aucF32Reports, m_eType);
    if (iLevel >= 1)
        VZ_REPORT("arg.m_eType==eNoType || arg.m_eType==f32t", "wrong type ?");
    if (iLevel >= 2)
        VZ_REPORT("arg.m_eType==i32t||arg.m_eType==szt", "Very bad type ?");
    switch (m_eType)
    {
    case eNoType:
    case f32t:
        return m_f32Value;
    case i32t:
        return static_cast<float>(m_i32Value);
    case szt:
        return static_cast<float>(fnReadDouble(m_fn_oPeekText().data()));
    default:
        return 0.0f;
    }
}

const char* Net_CArgument::Get_szValue()
{
    return m_fn_oGetText().data();
}

std::string_view Net_CArgument::m_fn_oGetText()
{
    const Net_CStringPool& roPool = Net_CStringPool::s_fn_roGet();
    if (m_eType == szt && roPool.m_fn_bIsSlot(m_i32Value))
        return roPool.m_fn_oGetText(m_i32Value);
    if (m_eType != eNoType && m_eType != szt)
    {
        VZ_REPORT("arg.m_eType==eNoType||arg.m_eType==szt", "wrong type ?");
        // The cell is no slot of ours: reading it as one would hand out another argument's text.
        return "";
    }
    if (m_eType == eNoType)
        Set_szValue("");
    if (!m_fn_bCheckSlot())
    {
        // A damaged slot number: this argument gets a slot of its own rather than sharing one.
        m_i32Value = Net_CStringPool::s_fn_roGet().m_fn_iTake("");
    }
    return Net_CStringPool::s_fn_roGet().m_fn_oGetText(m_i32Value);
}

void Net_CArgument::Set_szValue(const char* _szText)
{
    m_fn_vSetText(std::string_view(_szText != nullptr ? _szText : ""));
}

void Net_CArgument::Set_szValue(std::string_view _oText)
{
    m_fn_vSetText(fnCText(_oText));
}

void Net_CArgument::m_fn_vSetText(std::string_view _oText)
{
    Net_CStringPool& roPool = Net_CStringPool::s_fn_roGet();
    // The two frequent cases first: a new text, and a text replaced in its own slot.
    if (m_eType == eNoType)
    {
        const std::int32_t iSlot = roPool.m_fn_iTake(_oText);
        m_pValue = nullptr;
        m_i32Value = iSlot;
        m_eType = szt;
        return;
    }
    if (m_eType == szt && roPool.m_fn_bIsSlot(m_i32Value))
    {
        roPool.m_fn_vReplace(m_i32Value, _oText);
        return;
    }
    if (m_eType != eNoType && m_eType != szt)
    {
        VZ_REPORT("arg.m_eType==eNoType||arg.m_eType==szt", "wrong type ?");
        m_eType = eNoType;
    }
    if (m_eType == szt && m_fn_bCheckSlot())
    {
        roPool.m_fn_vReplace(m_i32Value, _oText);
    }
    else
    {
        const std::int32_t iSlot = roPool.m_fn_iTake(_oText);
        m_pValue = nullptr;
        m_i32Value = iSlot;
    }
    m_eType = szt;
}

void Net_CArgument::m_fn_vAppendText(std::string_view _oText)
{
    if (m_eType != szt || !m_fn_bCheckSlot())
        m_fn_vSetText(std::string_view());
    Net_CStringPool::s_fn_roGet().m_fn_vAppend(m_i32Value, fnCText(_oText));
}

void* Net_CArgument::Get_dynamicValue() const
{
    if (m_eType == dynamict)
        return m_pValue;
    if (m_i32Value != 0)
        VZ_REPORT("((arg.m_eType==dynamict)||(arg.m_i32Value==0))", "not a dynamic value");
    // Whatever else the cell holds is no object of this process.
    return nullptr;
}

void* Net_CArgument::Get_pointerValue() const
{
    if (m_eType == pointert)
        return m_pValue;
    if (m_eType != eNoType)
        VZ_REPORT("arg.m_eType==eNoType||arg.m_eType==pointert", "wrong type ?");
    return nullptr;
}

std::int32_t Net_CArgument::Get_pointerIndex() const
{
    if (m_eType != eNoType && m_eType != pointert)
        VZ_REPORT("arg.m_eType==eNoType||arg.m_eType==pointert", "wrong type ?");
    return m_i32Value;
}

std::int32_t Net_CArgument::Get_debugValue() const
{
    if (m_eType != debugtype)
        VZ_REPORT("arg.m_eType==debugtype", "wrong type ?");
    return m_i32Value;
}

std::int32_t Net_CArgument::Set_i32Value(std::int32_t _iValue)
{
    fnReportTypeChange(m_eType, i32t, "arg.m_eType==eNoType || arg.m_eType==i32t");
    m_fn_vReleaseString();
    m_pValue = nullptr;
    m_i32Value = _iValue;
    m_eType = i32t;
    return _iValue;
}

void Net_CArgument::Set_f32Value(float _fValue)
{
    fnReportTypeChange(m_eType, f32t, "arg.m_eType==eNoType || arg.m_eType==f32t");
    m_fn_vReleaseString();
    m_pValue = nullptr;
    m_f32Value = _fValue;
    m_eType = f32t;
}

void Net_CArgument::m_fn_vSetDynamic(void* _pObject)
{
    fnReportTypeChange(m_eType, dynamict, "arg.m_eType==eNoType || arg.m_eType==dynamict");
    m_fn_vReleaseString();
    m_pValue = _pObject;
    m_eType = dynamict;
}

void Net_CArgument::Set_pointerValue(void* _pValue, std::uint8_t _ucKind, std::uint16_t _usInfo)
{
    fnReportTypeChange(m_eType, pointert, "arg.m_eType==eNoType || arg.m_eType==pointert");
    m_fn_vReleaseString();
    m_pValue = _pValue;
    m_eType = pointert;
    m_ucPointerKind = _ucKind;
    m_usPointerInfo = _usInfo;
}

void Net_CArgument::Set_pointerIndex(std::int32_t _iValue, std::uint8_t _ucKind, std::uint16_t _usInfo)
{
    fnReportTypeChange(m_eType, pointert, "arg.m_eType==eNoType || arg.m_eType==pointert");
    m_fn_vReleaseString();
    m_pValue = nullptr;
    m_i32Value = _iValue;
    m_eType = pointert;
    m_ucPointerKind = _ucKind;
    m_usPointerInfo = _usInfo;
}

void Net_CArgument::Set_debugValue(std::int32_t _iStringIndex)
{
    fnReportTypeChange(m_eType, debugtype, "arg.m_eType==eNoType || arg.m_eType==debugtype");
    m_fn_vReleaseString();
    m_pValue = nullptr;
    m_i32Value = _iStringIndex;
    m_eType = debugtype;
}

void Net_CArgument::m_fn_vSetNumber(int _iType, float _fValue)
{
    if (_iType == i32t)
        Set_i32Value(Net_fnTruncateToI32(_fValue));
    else if (_iType == f32t)
        Set_f32Value(_fValue);
}

bool Net_CArgument::m_fn_bCheckSlot() const
{
    if (Net_CStringPool::s_fn_roGet().m_fn_bIsSlot(m_i32Value))
        return true;
    if (m_i32Value < 0)
    {
        VZ_REPORT("0", "ERROR: OUT OF ARRAY BOUND (i < 0) !");
        return false;
    }
    if (m_i32Value >= Net_CStringPool::s_fn_roGet().m_fn_iGetNumSlots())
    {
        VZ_REPORT("0", "ERROR: OUT OF ARRAY BOUND (i >= SIZE) !");
        return false;
    }
    return true;
}

std::string_view Net_CArgument::m_fn_oPeekText() const
{
    if (const Net_CStringPool& roPool = Net_CStringPool::s_fn_roGet(); roPool.m_fn_bIsSlot(m_i32Value))
        return roPool.m_fn_oGetText(m_i32Value);
    return m_fn_bCheckSlot() ? Net_CStringPool::s_fn_roGet().m_fn_oGetText(m_i32Value) : std::string_view("");
}

void Net_CArgument::m_fn_vReleaseString()
{
    // The setters expect an untyped argument; a string that is overwritten anyway gives its
    // slot back rather than keeping it forever.
    if (m_eType == szt)
    {
        if (m_fn_bCheckSlot())
            Net_CStringPool::s_fn_roGet().m_fn_vRelease(m_i32Value);
        m_eType = eNoType;
    }
}

void fn_vDestroyNetArgumentArray(Net_CArgument*& _rpoArray)
{
    delete[] _rpoArray;
    _rpoArray = nullptr;
}

Net_CArgument Net_fnInt(std::int32_t _iValue)
{
    Net_CArgument oArgument;
    oArgument.Set_i32Value(_iValue);
    return oArgument;
}

Net_CArgument Net_fnFloat(float _fValue)
{
    Net_CArgument oArgument;
    oArgument.Set_f32Value(_fValue);
    return oArgument;
}

Net_CArgument Net_fnText(const char* _szText)
{
    Net_CArgument oArgument;
    oArgument.Set_szValue(_szText);
    return oArgument;
}

Net_CArgument Net_fnText(const std::string& _strText)
{
    return Net_fnText(_strText.c_str());
}

void Net_fnSetHandleValue(Net_CArgument* _poValue, std::int32_t _iHandle)
{
    _poValue->m_fn_vSetDynamic(reinterpret_cast<void*>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(_iHandle))));
}

std::int32_t Net_fnGetHandleValue(const Net_CArgument& _roValue)
{
    return _roValue.Get_i32Value();
}
