// Isolated buildings, their orientation, and the list of buildings that lean with the ground.
#include "stage/IsolatedBuilding.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/StringFunctions.h"
#include "core/xml/XmlDocument.h"
#include "platform/FileSystem.h"
#include "stage/Intersection.h"
#include "stage/StageBuilder.h"

#include <clocale>
#include <filesystem>

#include <memory>
#include <set>

namespace {

std::unique_ptr<std::set<std::string>>& fnNotVerticalFolders()
{
    static std::unique_ptr<std::set<std::string>>* const s_ppoFolders = new std::unique_ptr<std::set<std::string>>();
    return *s_ppoFolders;
}

} // namespace

bool StageBuilder_IsVerticalBuilding(const std::string& _strFolder)
{
    std::unique_ptr<std::set<std::string>>& rpoFolders = fnNotVerticalFolders();
    if (rpoFolders == nullptr)
    {
        // Made once even when the file is missing or unreadable: such a list lists nothing.
        rpoFolders = std::make_unique<std::set<std::string>>();
        const std::string strFile = Plat_fnResolvePath(StageBuilder_GetDataPath() + "Blocs/IsolatedBuildings/IsolatedConfig.xml");
        std::error_code oError;
        if (std::filesystem::exists(strFile, oError))
        {
            // Read with the program's own numbers, whatever the user's locale.
            const char* szLocale = std::setlocale(LC_NUMERIC, nullptr);
            const std::string strLocale = szLocale != nullptr ? szLocale : "C";
            std::setlocale(LC_NUMERIC, "C");
            TiXmlDocument oConfig;
            if (oConfig.LoadFile(strFile.c_str()) && oConfig.RootElement())
            {
                for (TiXmlElement oList = oConfig.RootElement().FirstChildElement("not_vertical"); oList;
                     oList = oList.NextSiblingElement("not_vertical"))
                    for (TiXmlElement oFolder = oList.FirstChildElement(); oFolder; oFolder = oFolder.NextSiblingElement())
                        rpoFolders->insert(oFolder.Value());
            }
            else
                VZ_REPORT("bLoaded", Basic_fnFormat("Unable to read %s", strFile.c_str()));
            std::setlocale(LC_NUMERIC, strLocale.c_str());
        }
    }
    return rpoFolders->count(_strFolder) == 0;
}

void StageBuilder_ReleaseIsolatedConfig() { fnNotVerticalFolders().reset(); }

STAGE_IMPLEMENT_RTTI(CIsolatedBuilding)

void CIsolatedBuilding::fnSetFile(const std::string& _strFile)
{
    m_strFile = _strFile;
    const std::size_t uiSeparator = _strFile.find_last_of("/\\");
    const std::string strFolder = uiSeparator == std::string::npos ? std::string() : _strFile.substr(0, uiSeparator);
    m_bUpright = StageBuilder_IsVerticalBuilding(Basic_fnToLowerCopy(strFolder));
}

void CIsolatedBuilding::fnSetAngle(float _fAngle)
{
    m_fAngle = _fAngle;
    fnComputeOrientation();
}

void CIsolatedBuilding::fnComputeOrientation()
{
    if (!m_spNode)
        return;
    m_spNode->SetTranslate(fnGetPosition());
    Scene_CMatrix3 oRotation = Scene_CMatrix3::s_fn_oRotationZ(m_fAngle);
    const Scene_CPoint3 oUp(0.0f, 0.0f, 1.0f);
    const Scene_CPoint3 oAxis = m_oNormal.Cross(oUp);
    if (!m_bUpright && oAxis.Length() > 0.01f)
        // Turns the building's vertical onto the ground normal.
        oRotation = Scene_CMatrix3::s_fn_oRotation(-Road_fnClampedACos(m_oNormal.Dot(oUp)), oAxis.UnitVector()) * oRotation;
    m_spNode->SetRotate(oRotation);
    m_spNode->Update();
}

CIsolatedBuilding* CIsolatedBuilding::fnClone() const
{
    std::map<int, int> mapUnused;
    return CRoadItem_fnCloneWithNewID(*this, mapUnused);
}
