// The services a formula library gives its nodes: variables, draws and the trace.
#include "race/quicksim/XmlFunctionContext.h"

#include "core/tools/Random.h"

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <utility>

namespace {

constexpr int XMLFUNCTION_INDENT_STEP = 4;
// One formatted piece of trace: a name and a few numbers.
constexpr int XMLFUNCTION_TRACE_SIZE = 1024;

} // namespace

bool XmlFunction_fnReadFloat(const TiXmlElement& _roElement, const char* _szName, float* _pfValue)
{
    double dValue = 0.0;
    if (_roElement.Attribute(_szName, &dValue) == nullptr)
        return false;
    // Read as a double, kept in single precision; a value beyond the float range becomes an
    // infinity, as the conversion of the hardware would give it.
    if (std::fabs(dValue) > FLT_MAX && std::isfinite(dValue))
        dValue = std::copysign(HUGE_VAL, dValue);
    *_pfValue = static_cast<float>(dValue);
    return true;
}

bool XmlFunction_fnReadInt(const TiXmlElement& _roElement, const char* _szName, int* _piValue)
{
    int iValue = 0;
    if (_roElement.Attribute(_szName, &iValue) == nullptr)
        return false;
    *_piValue = iValue;
    return true;
}

XmlFunctionContext::XmlFunctionContext(int _iLogLevel) : m_iLogLevel(_iLogLevel) {}

XmlFunctionContext::~XmlFunctionContext()
{
    // A file this library opened is closed here: a file deleted open is reported.
    if (m_poOwnedLogFile != nullptr)
        m_poOwnedLogFile->m_fn_eClose();
}

std::string XmlFunctionContext::m_fn_strGetPlace(const TiXmlElement& _roElement) const
{
    return (m_strFile.empty() ? std::string("formula library") : m_strFile) + ":" + std::to_string(_roElement.LineNum());
}

float* XmlFunctionContext::m_fn_pfGetVariable(const char* _szName)
{
    std::unique_ptr<float>& rpfSlot = m_mapVariables[_szName != nullptr ? _szName : ""];
    if (!rpfSlot)
        rpfSlot = std::make_unique<float>(0.0f);
    return rpfSlot.get();
}

int XmlFunctionContext::m_fn_iGetRandomInt(int _iMin, int _iMax)
{
    // The generator refuses an inverted range (giving its minimum); the float draw swaps, and
    // so does this one.
    if (_iMax < _iMin)
        std::swap(_iMin, _iMax);
    return fn_poGetRandom()->m_fn_iGetIntRange(_iMin, _iMax);
}

float XmlFunctionContext::m_fn_fGetRandom(float _fMin, float _fMax)
{
    return fn_poGetRandom()->m_fn_fGetFloatRange(_fMin, _fMax);
}

void XmlFunctionContext::m_fn_vLog(int _iLevel, const char* _szText)
{
    if (m_iLogLevel >= _iLevel && m_poLogFile != nullptr)
        m_poLogFile->m_fn_vWriteString(_szText);
}

void XmlFunctionContext::m_fn_vLogf(int _iLevel, const char* _szFormat, ...)
{
    if (m_iLogLevel < _iLevel || m_poLogFile == nullptr)
        return;
    char szText[XMLFUNCTION_TRACE_SIZE];
    va_list args;
    va_start(args, _szFormat);
    std::vsnprintf(szText, sizeof(szText), _szFormat, args);
    va_end(args);
    m_poLogFile->m_fn_vWriteString(szText);
}

void XmlFunctionContext::m_fn_vNewLine(int _iLevel)
{
    if (m_iLogLevel < _iLevel || m_poLogFile == nullptr)
        return;
    m_poLogFile->m_fn_vWriteString("\n");
    m_poLogFile->m_fn_vWriteString(m_szIndent);
}

void XmlFunctionContext::m_fn_vIndent(int _iLevel)
{
    if (m_iLogLevel < _iLevel)
        return;
    if (m_iIndent + XMLFUNCTION_INDENT_STEP > s_iMaxIndent)
    {
        ++m_iIndentOverflow;
        return;
    }
    for (int i = 0; i < XMLFUNCTION_INDENT_STEP; ++i)
        m_szIndent[m_iIndent++] = ' ';
    m_szIndent[m_iIndent] = '\0';
}

void XmlFunctionContext::m_fn_vUnindent(int _iLevel)
{
    if (m_iLogLevel < _iLevel)
        return;
    if (m_iIndentOverflow > 0)
    {
        --m_iIndentOverflow;
        return;
    }
    if (m_iIndent > XMLFUNCTION_INDENT_STEP)
    {
        m_iIndent -= XMLFUNCTION_INDENT_STEP;
        m_szIndent[m_iIndent] = '\0';
    }
}

void XmlFunctionContext::m_fn_vOwnLogFile(std::unique_ptr<C_File> _poFile)
{
    m_poOwnedLogFile = std::move(_poFile);
    m_poLogFile = m_poOwnedLogFile.get();
}
