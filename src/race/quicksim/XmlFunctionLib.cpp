// Loading a formula library from its XML element or file, and looking its parts up.
#include "race/quicksim/XmlFunctionLib.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/file/InstallationFiles.h"

#include <cstring>
#include <utility>

// Turns an XML library element into two maps keyed by name, one of formula trees and one of nested
// libraries, and hands out pointers into them. Loading a file records its path, then loads the
// root element, which opens the trace file before it walks its children and recurses into nested
// libraries. Functions are bound to the library that holds them, so a parent and its child do not
// share variables or the current rider. The pointers handed out stay owned by the library and end
// with it.
XmlFunctionLib::XmlFunctionLib(int _iLogLevel) : XmlFunctionContext(_iLogLevel) {}

XmlFunctionLib::~XmlFunctionLib()
{
    // The functions and children go before the variables and the rider their nodes point to,
    // and children close their own files before this one.
    m_mapFunctions.clear();
    m_mapChildLibs.clear();
}

void XmlFunctionLib::m_fn_vLoad(const TiXmlElement& _roElement, const char* _szPrefix)
{
    const char* szName = _roElement.Attribute("name");
    if (szName != nullptr)
    {
        m_strName = szName;
        auto poFile = std::make_unique<C_File>();
        // The prefix is the direct parent's name alone: library A writes Simu_A.log, its child B
        // Simu_AB.log, and B's child C Simu_BC.log.
        const std::string strPath = Log_fnPrepareGameplayFile(
            Basic_fnFormat("GamePlay\\Simu\\Simu_%s%s.log", _szPrefix != nullptr ? _szPrefix : "", szName));
        if (poFile->m_fn_eOpen(strPath.c_str(), C_File_eMode_WRITE_TRUNC_TEXT) == C_File_eError_OK)
            m_fn_vOwnLogFile(std::move(poFile));
        else
        {
            VZ_REPORT("m_pLogFile", "Can't open log file");
            // This also drops a file borrowed from the parent, so a named library whose own file
            // fails to open writes no trace.
            m_fn_vBorrowLogFile(nullptr);
        }
    }
    for (TiXmlElement oChild = _roElement.FirstChildElement(); oChild; oChild = oChild.NextSiblingElement())
    {
        const char* szChildName = oChild.Attribute("name");
        const std::string strChildName = szChildName != nullptr ? szChildName : "";
        if (std::strcmp(oChild.Value(), "function_lib") == 0)
        {
            // A child writes into this library's file unless it is named and opens its own.
            auto poChild = std::make_unique<XmlFunctionLib>(m_fn_iGetLogLevel());
            // Must come before the child's load, which passes the same file on to its own
            // children.
            poChild->m_fn_vBorrowLogFile(m_fn_poGetLogFile());
            poChild->m_strFile = m_strFile;
            poChild->m_fn_vLoad(oChild, m_strName.c_str());
            m_mapChildLibs.emplace(strChildName, std::move(poChild));
        }
        else if (std::strcmp(oChild.Value(), "function") == 0)
        {
            auto poFunction = std::make_unique<XmlFunctionTree>(this);
            poFunction->m_fn_vLoad(oChild);
            // emplace keeps an entry that already has this name: the first function wins and a
            // later one is destroyed.
            m_mapFunctions.emplace(strChildName, std::move(poFunction));
        }
        else
            VZ_REPORT("falsex", Basic_fnFormat("tag <%s> invalid as a <function_lib> child", oChild.Value()));
    }
}

bool XmlFunctionLib::m_fn_bLoadFile(const char* _szPath)
{
    TiXmlDocument oDocument(_szPath);
    if (!oDocument.LoadFile())
    {
        VZ_REPORT("falsex", Basic_fnFormat("%s can't be loaded", _szPath));
        File_fnNoteUnloadedInstallationFile(_szPath, "simulation formulas");
        return false;
    }
    // Set before loading, because child libraries copy the path while they are read.
    m_strFile = _szPath;
    m_fn_vLoad(oDocument.RootElement(), "");
    return true;
}

XmlFunction* XmlFunctionLib::m_fn_poGetFunction(const char* _szName)
{
    auto itFunction = m_mapFunctions.find(_szName);
    if (!VZ_CHECK(itFunction != m_mapFunctions.end(), Basic_fnFormat("function %s not found in the xml lib", _szName)))
        return nullptr;
    return itFunction->second.get();
}

XmlFunctionLib* XmlFunctionLib::m_fn_poGetChildLib(const char* _szName)
{
    auto itChild = m_mapChildLibs.find(_szName);
    if (!VZ_CHECK(itChild != m_mapChildLibs.end(), Basic_fnFormat("child lib %s not found in the xml lib", _szName)))
        return nullptr;
    return itChild->second.get();
}
