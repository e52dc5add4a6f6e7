// Test support: dome-light scenes and light presets written below the stage builder's data
// folder, as the game's content holds them.
#pragma once

#include "scene/Light.h"
#include "scene/Node.h"
#include "scene/Stream.h"
#include "stage/StageBuilder.h"

#include <filesystem>
#include <string>
#include <vector>

struct SDomeLightEntry
{
    std::string m_strName;
    Scene_CPoint3 m_oColor;
    Scene_CPoint3 m_oDirection;
    float m_fDimmer = 1.0f;
};

// A root node holding one directional light per entry, saved as "DomeLights/" + file.
inline bool fnWriteDomeLight(const std::string& _strFile, const std::vector<SDomeLightEntry>& _vecLights)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    spRoot->SetName("Dome");
    for (const SDomeLightEntry& roEntry : _vecLights)
    {
        Scene_CLight* poLight = new Scene_CLight(Scene_CLight::eDirectional);
        poLight->SetName(roEntry.m_strName);
        poLight->SetColor(roEntry.m_oColor);
        poLight->SetDirection(roEntry.m_oDirection);
        poLight->SetDimmer(roEntry.m_fDimmer);
        spRoot->AttachChild(poLight);
    }
    const std::filesystem::path oPath = StageBuilder_GetDataPath() + "DomeLights/" + _strFile;
    std::filesystem::create_directories(oPath.parent_path());
    Scene_CStream oStream;
    oStream.InsertObject(spRoot.get());
    return oStream.Save(oPath.string().c_str());
}
