// The version texts, made from what the build says of the program.
#include "services/FileVersion.h"

// Turns a comma-separated version into one with points by trimming each part and joining them.
// GetFileVersion runs it once, on its first call, and keeps the text in a function static, as
// GetProductName does with its own, so the references they return stay valid while the program
// runs.
std::string CFileVersion::s_fn_strJoinParts(std::string_view _oRaw)
{
    if (_oRaw.find(',') == std::string_view::npos)
        return "";
    const auto fnTrim = [](std::string_view _oPart) {
        const std::size_t uiFirst = _oPart.find_first_not_of(" \t");
        // A part of blanks only becomes empty but keeps its point: "1, ,2" gives "1..2".
        if (uiFirst == std::string_view::npos)
            return std::string_view();
        return _oPart.substr(uiFirst, _oPart.find_last_not_of(" \t") - uiFirst + 1);
    };
    std::string strJoined;
    std::size_t uiStart = 0;
    for (std::size_t uiComma; (uiComma = _oRaw.find(',', uiStart)) != std::string_view::npos; uiStart = uiComma + 1)
    {
        strJoined += fnTrim(_oRaw.substr(uiStart, uiComma - uiStart));
        strJoined += '.';
    }
    // The last part has no comma after it, so it is added here without a point.
    strJoined += fnTrim(_oRaw.substr(uiStart));
    return strJoined;
}

const std::string& CFileVersion::GetFileVersion()
{
    static const std::string s_strVersion = s_fn_strJoinParts(VZV_FILE_VERSION);
    return s_strVersion;
}

const std::string& CFileVersion::GetProductName()
{
    static const std::string s_strName = VZV_PRODUCT_NAME;
    return s_strName;
}
