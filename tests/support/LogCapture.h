// Test support: runs the run log into a file of the test's scratch folder and reads it back.
#pragma once

#include "core/basic/Log.h"
#include "platform/CodePage.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// How many times _strNeedle stands in _strText (overlapping ones included).
inline std::size_t fnCountOccurrences(const std::string& _strText, const std::string& _strNeedle)
{
    std::size_t uiCount = 0;
    for (std::size_t uiAt = _strText.find(_strNeedle); uiAt != std::string::npos;
         uiAt = _strText.find(_strNeedle, uiAt + 1))
        ++uiCount;
    return uiCount;
}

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

    // Everything written since the start, banner included, in the program's own encoding
    // (the file holds it in UTF-8).
    std::string m_fn_strText() const
    {
        Log_fnFlush();
        std::ifstream oFile(m_strFileName, std::ios::binary);
        std::stringstream oText;
        oText << oFile.rdbuf();
        return Plat_fnUtf8ToCp1252(oText.str());
    }

    bool m_fn_bContains(const std::string& _strNeedle) const
    {
        return m_fn_strText().find(_strNeedle) != std::string::npos;
    }

    // How many times the text was written.
    std::size_t m_fn_uiCount(const std::string& _strNeedle) const
    {
        return fnCountOccurrences(m_fn_strText(), _strNeedle);
    }

private:
    std::string m_strFileName;
};
