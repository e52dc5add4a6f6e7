// A texture read from a file (the path as the scene names it, and the file that was found).
#pragma once

#include "scene/Texture.h"

#include <string>

class Scene_CSourceTexture : public Scene_CTexture
{
public:
    explicit Scene_CSourceTexture(const std::string& _strFile) : m_strFile(_strFile) {}
    const std::string& GetFile() const { return m_strFile; }
    // The file on disk that the name stands for; empty when none was found.
    const std::string& GetFoundFile() const { return m_strFoundFile; }
    void SetFoundFile(const std::string& _strFile) { m_strFoundFile = _strFile; }

private:
    std::string m_strFile;
    std::string m_strFoundFile;
};
