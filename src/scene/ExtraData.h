// Named data hung on an object; authoring tools hang texts ("instance" = "spectator") on the
// objects of a scene. The plain form carries only its name.
#pragma once

#include "scene/RefObject.h"

#include <string>

class Scene_CExtraData : public Scene_CRefObject
{
public:
    explicit Scene_CExtraData(const std::string& _strName) : m_strName(_strName) {}
    const std::string& GetName() const { return m_strName; }
    void SetName(const std::string& _strName) { m_strName = _strName; }

private:
    std::string m_strName;
};
