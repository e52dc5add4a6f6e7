// The display settings the window and the renderer are made with: the "context" element of the
// graphic configuration file ("GraphicConfig.xml", which the options mirror). A missing file,
// element or attribute keeps the default; a file that does not load is reported.
#pragma once

struct App_SGraphicSettings
{
    bool m_bFullscreen = false;
    int m_iWidth = 1024;
    int m_iHeight = 768;
    int m_iBitDepth = 32;
    int m_iMultisamples = 0;
};

// Reads the settings from the file into _roSettings; false (reported, nothing changed) when the
// file does not load.
bool App_fnReadGraphicSettings(const char* _szPath, App_SGraphicSettings& _roSettings);
