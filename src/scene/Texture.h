// The base of textures the geometry samples: read from a file, drawn into, or made in memory.
#pragma once

#include "scene/RefObject.h"

class Scene_CTexture : public Scene_CRefObject
{
public:
    int GetWidth() const { return m_iWidth; }
    int GetHeight() const { return m_iHeight; }
    void SetSize(int _iWidth, int _iHeight)
    {
        m_iWidth = _iWidth;
        m_iHeight = _iHeight;
    }

private:
    int m_iWidth = 0;
    int m_iHeight = 0;
};
