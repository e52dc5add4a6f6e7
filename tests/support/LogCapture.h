// Test support: runs the run log into a file of the test's scratch folder and reads it back.
#pragma once

#include "core/basic/Log.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class LogCapture
{
public:
    explicit LogCapture(const std::string& _strBaseName = "CapturedLog")
    {
        Log_fnStart(_strBaseName, Log_eMode_OpenPerWrite, 4);
        m_strFileName = Log_fnGetFileName();
    }
    ~LogCapture()
    {
        if (Log_fnIsStarted())
            Log_fnEnd();
    }

    // Everything written since the start, banner included.
    std::string m_fn_strText() const
    {
        Log_fnFlush();
        std::ifstream oFile(m_strFileName, std::ios::binary);
        std::stringstream oText;
        oText << oFile.rdbuf();
        return oText.str();
    }

    bool m_fn_bContains(const std::string& _strNeedle) const
    {
        return m_fn_strText().find(_strNeedle) != std::string::npos;
    }

private:
    std::string m_strFileName;
};
