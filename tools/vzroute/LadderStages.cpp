// The ladder season's stage files.
#include "LadderStages.h"

namespace {

// The match includes the attribute and its quotes, so a bare "sprint_bonif" elsewhere in the text
// stays unchanged.
constexpr const char* g_szBonusSprint = "type=\"sprint_bonif\"";
constexpr const char* g_szLadderSprint = "type=\"ladder_bonus\"";

} // namespace

std::string Vzr_fnLadderFileName(const std::string& _strStageFile)
{
    return "ladder_" + _strStageFile;
}

std::string Vzr_fnLadderDescription(const std::string& _strStageXml)
{
    const std::string strFrom = g_szBonusSprint;
    const std::string strTo = g_szLadderSprint;
    std::string strXml = _strStageXml;
    // Each search resumes behind the inserted text; the loop ends when no match is left.
    for (std::size_t uiAt = strXml.find(strFrom); uiAt != std::string::npos; uiAt = strXml.find(strFrom, uiAt + strTo.size()))
        strXml.replace(uiAt, strFrom.size(), strTo);
    return strXml;
}
