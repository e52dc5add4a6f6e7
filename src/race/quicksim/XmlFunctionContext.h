// XmlFunctionContext: what the nodes of a formula library reach while they load and evaluate:
// the rider under evaluation and his settings, the named variables the program writes, the
// random draws and the indented trace file. XmlFunctionLib builds on it; the nodes only see
// this part, so that the library can own its nodes without the two including each other.
#pragma once

#include "core/file/File.h"
#include "core/xml/XmlDocument.h"
#include "race/quicksim/SimulationSettings.h"
#include "race/server/cyclist/AbstractCyclist.h"

#include <map>
#include <memory>
#include <string>

// The rider a formula is evaluated for: his identity and his effective characteristics. The
// caller copies the rider in before each evaluation.
struct XmlFunctionRider
{
    CIdAndNames m_oIdentity;
    IRS2_SCyclistCharacs m_oCharacs;
};

// Number attributes of the formula files, read as atof / atoi read them: true, with the
// value, when the attribute is present; an absent one leaves the value as it was.
bool XmlFunction_fnReadFloat(const TiXmlElement& _roElement, const char* _szName, float* _pfValue);
bool XmlFunction_fnReadInt(const TiXmlElement& _roElement, const char* _szName, int* _piValue);

class XmlFunctionContext
{
public:
    // Trace text is written only at or below the library's log level.
    explicit XmlFunctionContext(int _iLogLevel);
    virtual ~XmlFunctionContext();
    XmlFunctionContext(const XmlFunctionContext&) = delete;
    XmlFunctionContext& operator=(const XmlFunctionContext&) = delete;

    const std::string& m_fn_strGetName() const { return m_strName; }
    // The file the library was read from ("" for one read from an element in memory), and
    // where an element of it starts, as a report names it: "<file>:<line>".
    const std::string& m_fn_strGetFile() const { return m_strFile; }
    std::string m_fn_strGetPlace(const TiXmlElement& _roElement) const;
    XmlFunctionRider* m_fn_poGetCurrentRider() { return &m_oCurrentRider; }
    IRS2_CSimulationSettings* m_fn_poGetSettings() { return &m_oSettings; }
    // The slot of a named variable, created (holding 0) on first request; it lives as long
    // as the library, so callers and nodes keep the pointer.
    float* m_fn_pfGetVariable(const char* _szName);

    // Uniform draws of the program-wide generator; bounds in the wrong order are swapped.
    virtual int m_fn_iGetRandomInt(int _iMin, int _iMax);
    virtual float m_fn_fGetRandom(float _fMin, float _fMax);

    // The trace. Nothing is written above the library's log level or without a file; the
    // indentation prefixes every new line and never shrinks below four spaces.
    void m_fn_vSetLogLevel(int _iLevel) { m_iLogLevel = _iLevel; }
    int m_fn_iGetLogLevel() const { return m_iLogLevel; }
    void m_fn_vLog(int _iLevel, const char* _szText);
    void m_fn_vLogf(int _iLevel, const char* _szFormat, ...) __attribute__((format(printf, 3, 4)));
    void m_fn_vNewLine(int _iLevel);
    void m_fn_vIndent(int _iLevel);
    void m_fn_vUnindent(int _iLevel);

protected:
    // Takes a file opened for the trace (owned) and writes there from now on.
    void m_fn_vOwnLogFile(std::unique_ptr<C_File> _poFile);
    // Writes into another library's file, which stays that library's.
    void m_fn_vBorrowLogFile(C_File* _poFile) { m_poLogFile = _poFile; }
    C_File* m_fn_poGetLogFile() const { return m_poLogFile; }

    std::string m_strName;
    std::string m_strFile;

private:
    // Deep enough for any formula a designer writes; deeper indentation stays at this depth.
    static constexpr int s_iMaxIndent = 256;

    XmlFunctionRider m_oCurrentRider;
    IRS2_CSimulationSettings m_oSettings;
    std::map<std::string, std::unique_ptr<float>> m_mapVariables;
    int m_iLogLevel;
    // The indentation, kept in place so that tracing never allocates.
    char m_szIndent[s_iMaxIndent + 1] = {};
    int m_iIndent = 0;
    int m_iIndentOverflow = 0;
    std::unique_ptr<C_File> m_poOwnedLogFile;
    C_File* m_poLogFile = nullptr;
};
