// The custom start lists of the races: the file of a race in one of the player's folders,
// read whole (within a size no start list reaches) and parsed.
#include "manager/base/StartListFile.h"

#include "services/ResourceManager.h"
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/file/File.h"
#include "core/xml/XmlDocument.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"

#include <string>

namespace {

// A start list names some twenty teams of nine riders: a file far larger is no start list,
// and is not read into memory.
constexpr int g_iMaxStartListBytes = 1 << 20;

// The race's custom start-list file in the player's folder of that kind; empty, reported,
// when the race's base name would reach out of that folder or there is no folder to look in.
std::string fnGetStartListPath(DBS_CDatabaseData* _poDatabase, int _iRace, int _iFolderKind)
{
    const std::string strName = DBS_CAccessor(_poDatabase, STA_race_gene_sz_base_name).szGet(EROW_Key, _iRace);
    // The name comes with the database, which players share: it names a file, never a path.
    const bool bPlainName = !strName.empty() && strName.find_first_of("/\\:") == std::string::npos &&
                            strName.find("..") == std::string::npos;
    if (!VZ_CHECK(bPlainName, Basic_fnFormat("race %d: start-list name \"%s\" is not a plain file name", _iRace,
                                             strName.c_str())))
        return "";
    const RessourceManager* poResources = RessourceManager::m_fn_poGetSingleton();
    if (!VZ_CHECK(poResources != nullptr, "no resource manager to find the start lists"))
        return "";
    return poResources->m_fn_strGetFolderPath(_iFolderKind) + strName + ".xml";
}

} // namespace

bool GM2_fnLoadStartListFile(DBS_CDatabaseData* _poDatabase, int _iRace, int _iFolderKind, TiXmlDocument& _roDocument,
                             bool* _pbExists)
{
    *_pbExists = false;
    const std::string strPath = fnGetStartListPath(_poDatabase, _iRace, _iFolderKind);
    if (strPath.empty())
        return false;
    C_File oFile(nullptr);
    if (oFile.m_fn_eOpen(strPath.c_str(), C_File_eMode_READ_BINARY) != C_File_eError_OK)
        return false;
    *_pbExists = true;
    const int iSize = oFile.m_fn_iGetSize();
    if (!VZ_CHECK(iSize > 0 && iSize <= g_iMaxStartListBytes,
                  Basic_fnFormat("start list %s: %d bytes is no start list", strPath.c_str(), iSize)))
    {
        oFile.m_fn_eClose();
        return false;
    }
    std::string strText(static_cast<std::size_t>(iSize), '\0');
    const int iRead = oFile.m_fn_iRead(strText.data(), 1, iSize);
    oFile.m_fn_eClose();
    strText.resize(static_cast<std::size_t>(iRead > 0 ? iRead : 0));
    return _roDocument.Parse(strText.c_str()) && _roDocument.RootElement();
}

int GM2_fnGetStartListId(const TiXmlElement& _roElement)
{
    int iId = 0;
    _roElement.Attribute("id", &iId);
    return iId;
}

