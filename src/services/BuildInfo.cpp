// The build-information record and the file-existence test.
#include "services/BuildInfo.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/file/File.h"
#include "core/xml/XmlDocument.h"

#include <memory>

namespace {

// Owns the one record, which is created with its defaults and then overwritten attribute by
// attribute from the build file. Callers get a plain pointer to it, which is no longer valid once
// the record is freed. After that, a new create call reads the file again.
std::unique_ptr<CBuildInfo> g_poBuildInfo;

} // namespace

void CBuildInfo::m_fn_vCreateBuildInfo(const char* _szFile)
{
    if (g_poBuildInfo != nullptr)
        return;
    g_poBuildInfo = std::make_unique<CBuildInfo>();
    if (_szFile == nullptr || !fn_bFileExists(_szFile))
        return;
    TiXmlDocument oDocument(_szFile);
    if (!VZ_CHECK(oDocument.LoadFile(), Basic_fnFormat("the build file %s does not load (%s): the build's defaults are kept",
                                                      _szFile, oDocument.ErrorDesc())))
        return;
    const TiXmlElement oInfo = oDocument.RootElement().FirstChildElement();
    int iValue = 0;
    // The record already holds its defaults, so an attribute that is missing or not a number
    // changes nothing. Any number but zero switches the flag on: 2 gives true.
    if (oInfo.QueryIntAttribute("aso", &iValue) == TIXML_SUCCESS)
        g_poBuildInfo->m_bAso = iValue != 0;
    if (oInfo.QueryIntAttribute("RAD_All", &iValue) == TIXML_SUCCESS)
        g_poBuildInfo->m_bRadAll = iValue != 0;
    if (const char* szDistributor = oInfo.Attribute("distributor"))
        g_poBuildInfo->m_strDistributor = szDistributor;
    if (const char* szVersion = oInfo.Attribute("versioninfo"))
        g_poBuildInfo->m_strVersionInfo = szVersion;
}

void CBuildInfo::m_fn_vFreeBuildInfo()
{
    g_poBuildInfo.reset();
}

const CBuildInfo* fn_poGetBuildInfo()
{
    return g_poBuildInfo.get();
}

bool fn_bFileExists(const char* _szPath)
{
    if (_szPath == nullptr || *_szPath == '\0')
        return false;
    // The file layer finds the path without regard to case and opens regular files only.
    C_File oFile;
    // A file that exists but cannot be opened for reading counts as missing.
    if (oFile.m_fn_eOpen(_szPath, C_File_eMode_READ_BINARY) != C_File_eError_OK)
        return false;
    oFile.m_fn_eClose();
    return true;
}
