// vzart: paints the placeholder pictures of the game from readable descriptions (README.md).
//
//   vzart <description> <output folder> [--faces <folder>]
//       every picture of the description, as "<output folder>/<name>.tga"
//   vzart flags <flag table> <countries table> <output folder> [--faces <folder>]
//       "flags.tga", one cell per country, and "flags.kit", the kit description of its areas
//   vzart jerseys <teams table> <run folder> <colour table> [<outfit description>]
//       "TQ_Textures/cycliste/team/<code>/<code>_maillot.tga" per team with a texture code, and
//       the table of their colours; with an outfit description, the other parts of each outfit
//   vzart racejerseys <races table> <description> <output folder> [--faces <folder>]
//       "<prefix>_<jersey>.tga" per race with a texture prefix and picture of the description
//   vzart pipings <flag table> <countries table> <output folder> [--faces <folder>]
//       "<code>_lisere_a.tga" and "<code>_lisere_b.tga" per country with a piping code
//   vzart minijerseys <pairs file> <run folder>
//       the mini-jersey of every "<jersey>:<mini-jersey>" pair, made from the jersey
//
// Everything is painted before anything is written: a fault is named as "vzart: <file>:<line>:
// <what>" and leaves the output as it was. Status 0 when written, 1 on a fault, 2 for a command
// line that cannot be run.
#include "ArtFlags.h"
#include "ArtJerseys.h"
#include "ArtOutfits.h"
#include "ArtPainter.h"

#include "core/basic/Assert.h"
#include "platform/MessageBox.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

int fnUsage()
{
    std::fprintf(stderr, "usage: vzart <description> <output folder> [--faces <folder>]\n"
                         "       vzart flags <flag table> <countries table> <output folder> [--faces <folder>]\n"
                         "       vzart jerseys <teams table> <run folder> <colour table> [<outfit description>]\n"
                         "       vzart racejerseys <races table> <description> <output folder> [--faces <folder>]\n"
                         "       vzart pipings <flag table> <countries table> <output folder> [--faces <folder>]\n"
                         "       vzart minijerseys <pairs file> <run folder>\n");
    return 2;
}

int fnFail(const std::string& _strError)
{
    std::fprintf(stderr, "vzart: %s\n", _strError.c_str());
    return 1;
}

int fnPictures(const std::string& _strDescription, const std::string& _strOutput, Vzart_CFaces& _roFaces)
{
    Vzart_SDescription oDescription;
    std::string strError;
    if (!Vzart_fnReadDescription(_strDescription, &oDescription, &strError))
        return fnFail(strError);
    std::vector<Vzart_SCanvas> vecCanvases(oDescription.m_vecPictures.size());
    for (std::size_t i = 0; i < vecCanvases.size(); ++i)
        if (!Vzart_fnPaint(oDescription, oDescription.m_vecPictures[i], _roFaces, &vecCanvases[i], &strError))
            return fnFail(strError);
    for (std::size_t i = 0; i < vecCanvases.size(); ++i)
        if (!Vzart_fnSavePicture(_strOutput + "/" + oDescription.m_vecPictures[i].m_strName, vecCanvases[i], &strError))
            return fnFail(strError);
    return 0;
}

int fnFlags(const std::string& _strTable, const std::string& _strCountries, const std::string& _strOutput,
            Vzart_CFaces& _roFaces)
{
    Vzart_SCanvas oCanvas;
    std::string strKit;
    std::string strError;
    if (!Vzart_fnPaintFlags(_strTable, _strCountries, _roFaces, &oCanvas, &strKit, &strError))
        return fnFail(strError);
    if (!Vzart_fnSavePicture(_strOutput + "/flags.tga", oCanvas, &strError) ||
        !Vzart_fnWriteText(_strOutput + "/flags.kit", strKit, &strError))
        return fnFail(strError);
    return 0;
}

// The sponsors' names of the teams, by team key ("gene_sz_name_2", the short name).
bool fnReadSponsors(const std::string& _strTeams, std::map<int, std::string>* _pmapSponsors, std::string* _pstrError)
{
    std::vector<Vzart_SCell> vecKeys, vecNames;
    if (!Vzart_fnReadTableColumn(_strTeams, "IDteam", &vecKeys, _pstrError) ||
        !Vzart_fnReadTableColumn(_strTeams, "gene_sz_name_2", &vecNames, _pstrError))
        return false;
    for (std::size_t i = 0; i < vecKeys.size(); ++i)
    {
        int iKey = 0;
        if (Vzart_fnParseInt(vecKeys[i].m_strValue, &iKey))
            (*_pmapSponsors)[iKey] = vecNames[i].m_strValue;
    }
    return true;
}

int fnJerseys(const std::string& _strTeams, const std::string& _strRoot, const std::string& _strTable, const std::string& _strOutfit,
              Vzart_CFaces& _roFaces)
{
    std::vector<Vzart_SJersey> vecJerseys;
    std::string strError;
    if (!Vzart_fnDrawJerseys(_strTeams, &vecJerseys, &strError))
        return fnFail(strError);
    std::string strOutfit;
    std::map<int, std::string> mapSponsors;
    if (!_strOutfit.empty() && !Vzart_fnReadText(_strOutfit, &strOutfit))
        return fnFail(_strOutfit + ": cannot be read");
    if (!_strOutfit.empty() && !fnReadSponsors(_strTeams, &mapSponsors, &strError))
        return fnFail(strError);
    // Per team, its jersey first, then the parts of the outfit description.
    std::vector<std::vector<Vzart_SNamedCanvas>> vecOutfits(vecJerseys.size());
    for (std::size_t i = 0; i < vecJerseys.size(); ++i)
    {
        const std::string& strCode = vecJerseys[i].m_strCode;
        std::vector<Vzart_SNamedCanvas>& rvecParts = vecOutfits[i];
        if (!_strOutfit.empty())
        {
            const std::string& strName = mapSponsors[vecJerseys[i].m_iTeam];
            if (!Vzart_fnPaintOutfit(strOutfit, _strOutfit, vecJerseys[i], strName.empty() ? strCode : strName, _roFaces, &rvecParts,
                                     &strError))
                return fnFail(strError);
        }
        Vzart_SNamedCanvas oJersey;
        oJersey.m_strName = "_maillot.tga";
        Vzart_fnPaintJersey(vecJerseys[i], _roFaces, &oJersey.m_oCanvas);
        rvecParts.insert(rvecParts.begin(), std::move(oJersey));
    }
    for (std::size_t i = 0; i < vecJerseys.size(); ++i)
    {
        const std::string& strCode = vecJerseys[i].m_strCode;
        for (const Vzart_SNamedCanvas& roPart : vecOutfits[i])
            if (!Vzart_fnSavePicture(_strRoot + "/TQ_Textures/cycliste/team/" + strCode + "/" + strCode + roPart.m_strName,
                                     roPart.m_oCanvas, &strError))
                return fnFail(strError);
    }
    if (!Vzart_fnWriteText(_strTable, Vzart_fnJerseyTable(vecJerseys), &strError))
        return fnFail(strError);
    return 0;
}

int fnRaceJerseys(const std::string& _strRaces, const std::string& _strDescription, const std::string& _strOutput,
                  Vzart_CFaces& _roFaces)
{
    std::string strText, strError;
    if (!Vzart_fnReadText(_strDescription, &strText))
        return fnFail(_strDescription + ": cannot be read");
    std::vector<Vzart_SNamedCanvas> vecJerseys;
    if (!Vzart_fnPaintRaceJerseys(_strRaces, strText, _strDescription, _roFaces, &vecJerseys, &strError))
        return fnFail(strError);
    for (const Vzart_SNamedCanvas& roJersey : vecJerseys)
        if (!Vzart_fnSavePicture(_strOutput + "/" + roJersey.m_strName, roJersey.m_oCanvas, &strError))
            return fnFail(strError);
    return 0;
}

int fnPipings(const std::string& _strTable, const std::string& _strCountries, const std::string& _strOutput, Vzart_CFaces& _roFaces)
{
    std::vector<Vzart_SNamedCanvas> vecPipings;
    std::string strError;
    if (!Vzart_fnPaintPipings(_strTable, _strCountries, _roFaces, &vecPipings, &strError))
        return fnFail(strError);
    for (const Vzart_SNamedCanvas& roPiping : vecPipings)
        if (!Vzart_fnSavePicture(_strOutput + "/" + roPiping.m_strName, roPiping.m_oCanvas, &strError))
            return fnFail(strError);
    return 0;
}

int fnMiniJerseys(const std::string& _strPairs, const std::string& _strRoot, Vzart_CFaces& _roFaces)
{
    std::vector<Vzart_SShirtPair> vecPairs;
    std::string strError;
    if (!Vzart_fnReadShirtPairs(_strPairs, &vecPairs, &strError))
        return fnFail(strError);
    std::vector<Vzart_SCanvas> vecMinis(vecPairs.size());
    for (std::size_t i = 0; i < vecPairs.size(); ++i)
    {
        Vzart_SCanvas oJersey;
        if (!Vzart_fnLoadPicture(_strRoot + "/" + vecPairs[i].m_strJersey, &oJersey, &strError))
            return fnFail(_strPairs + ":" + std::to_string(vecPairs[i].m_iLine) + ": no jersey " + vecPairs[i].m_strJersey);
        Vzart_fnPaintMiniJersey(oJersey, _roFaces, &vecMinis[i]);
    }
    for (std::size_t i = 0; i < vecPairs.size(); ++i)
        if (!Vzart_fnSavePicture(_strRoot + "/" + vecPairs[i].m_strMini, vecMinis[i], &strError))
            return fnFail(strError);
    return 0;
}

} // namespace

int main(int _iArgc, char** _aszArgv)
{
    Basic_fnSetAssertMode(Assert_eMode_MessageBox);
    Basic_fnSetWarningMode(Assert_eMode_MessageBox);
    Plat_fnReportBoxesAsLines("vzart");
    std::vector<std::string> vecArguments(_aszArgv + 1, _aszArgv + _iArgc);
    std::string strFaces = VZART_DEJAVU_FOLDER;
    if (vecArguments.size() >= 2 && vecArguments[vecArguments.size() - 2] == "--faces")
    {
        strFaces = vecArguments.back();
        vecArguments.resize(vecArguments.size() - 2);
    }
    Vzart_CFaces oFaces(strFaces);
    int iStatus;
    if (vecArguments.size() == 4 && vecArguments[0] == "flags")
        iStatus = fnFlags(vecArguments[1], vecArguments[2], vecArguments[3], oFaces);
    else if (vecArguments.size() == 4 && vecArguments[0] == "racejerseys")
        iStatus = fnRaceJerseys(vecArguments[1], vecArguments[2], vecArguments[3], oFaces);
    else if (vecArguments.size() == 4 && vecArguments[0] == "pipings")
        iStatus = fnPipings(vecArguments[1], vecArguments[2], vecArguments[3], oFaces);
    else if ((vecArguments.size() == 4 || vecArguments.size() == 5) && vecArguments[0] == "jerseys")
        iStatus = fnJerseys(vecArguments[1], vecArguments[2], vecArguments[3], vecArguments.size() == 5 ? vecArguments[4] : "", oFaces);
    else if (vecArguments.size() == 3 && vecArguments[0] == "minijerseys")
        iStatus = fnMiniJerseys(vecArguments[1], vecArguments[2], oFaces);
    else if (vecArguments.size() == 2)
        iStatus = fnPictures(vecArguments[0], vecArguments[1], oFaces);
    else
        return fnUsage();
    return iStatus == 0 && Plat_fnGetReportedLineCount() != 0 ? 1 : iStatus;
}
