// vzsound: the game's placeholder sounds synthesised from readable descriptions (README.md).
//
//   vzsound <description> <output folder>
//       every sound of the description, as "<output folder>/<name>.ogg" (Ogg Vorbis)
//   vzsound commentary <description> <run folder> [<cache folder>] --events <table> [--riders <table>]
//       the race commentary's placeholders: "Sound/Comment/SoundEvents.xml" made from the sound
//       events table, and the spoken sentences under "Sound/Comment/<language>" of the run
//       folder, the riders' table giving the riders whose names are said
//
// Every sound is made before anything is written: a fault is named as "vzsound: <file>:<line>:
// <what>" and leaves the output as it was. Status 0 when written, 1 on a fault, 2 for a command
// line that cannot be run.
#include "ArtDescription.h"
#include "Commentary.h"
#include "FontGenerator.h"
#include "SoundSynth.h"
#include "Speech.h"

#include "devices/audio/testkit/SoundTestkit.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The speech programs run at once: the build has two cores.
constexpr int g_iSpeechWorkers = 2;

int fnFault(const std::string& _strWhat)
{
    std::fprintf(stderr, "vzsound: %s\n", _strWhat.c_str());
    return 1;
}

// The commentary's folder is made whole beside the old one and put in its place, so that no
// sentence of a former description stays among the new ones and a fault leaves the old one.
bool fnReplaceFolder(const fs::path& _oFolder, const std::vector<Vzsound_SSpokenFile>& _vecFiles,
                     const std::vector<Vzsound_SSpoken>& _vecSpoken, const std::string& _strFolderName, std::string* _pstrError)
{
    const fs::path oNew = _oFolder.string() + ".new";
    const fs::path oOld = _oFolder.string() + ".old";
    std::error_code oError;
    fs::remove_all(oNew, oError);
    fs::remove_all(oOld, oError);
    for (std::size_t i = 0; i < _vecFiles.size(); ++i)
    {
        // Paths under the run folder: the commentary's folder, then the file's own place.
        const std::string strInside = _vecFiles[i].m_strPath.substr(_strFolderName.size() + 1);
        if (!Vznff_fnWriteFile((oNew / strInside).string(), _vecSpoken[i].m_vecOgg, _pstrError))
        {
            fs::remove_all(oNew, oError);
            return false;
        }
    }
    fs::create_directories(oNew, oError);
    if (fs::exists(_oFolder))
        fs::rename(_oFolder, oOld, oError);
    if (!oError)
        fs::rename(oNew, _oFolder, oError);
    if (oError)
    {
        *_pstrError = "cannot put " + _oFolder.string() + " in place: " + oError.message();
        fs::remove_all(oNew, oError);
        return false;
    }
    fs::remove_all(oOld, oError);
    return true;
}

int fnCommentary(const std::string& _strDescription, const std::string& _strRun, const std::string& _strCache,
                 const std::string& _strEvents, const std::string& _strRiders)
{
    std::string strText, strError;
    Vzsound_SCommentary oCommentary;
    if (!Vzart_fnReadText(_strDescription, &strText))
        return fnFault(_strDescription + ": cannot be read");
    if (!Vzsound_fnParseCommentary(strText, _strDescription, &oCommentary, &strError))
        return fnFault(strError);
    std::vector<Vzsound_SEventRow> vecRows;
    if (!Vzart_fnReadText(_strEvents, &strText))
        return fnFault(_strEvents + ": cannot be read");
    if (!Vzsound_fnReadEventRows(strText, _strEvents, &vecRows, &strError) ||
        !Vzsound_fnJoinEventRows(&oCommentary, vecRows, _strDescription, _strEvents, &strError))
        return fnFault(strError);
    if (!_strRiders.empty())
    {
        std::vector<Vzsound_SRider> vecRiders;
        if (!Vzart_fnReadText(_strRiders, &strText))
            return fnFault(_strRiders + ": cannot be read");
        if (!Vzsound_fnReadRiders(strText, _strRiders, &vecRiders, &strError))
            return fnFault(strError);
        for (Vzsound_SRider& roRider : vecRiders)
        {
            if (std::any_of(oCommentary.m_vecRiders.begin(), oCommentary.m_vecRiders.end(),
                            [&roRider](const Vzsound_SRider& _roOther) { return _roOther.m_strSoundName == roRider.m_strSoundName; }))
                return fnFault(_strRiders + ": rider '" + roRider.m_strSoundName + "' is already given in " + _strDescription);
            oCommentary.m_vecRiders.push_back(std::move(roRider));
        }
    }
    const std::vector<Vzsound_SSpokenFile> vecFiles = Vzsound_fnCommentaryFiles(oCommentary);
    std::vector<std::string> vecTexts;
    for (const Vzsound_SSpokenFile& roFile : vecFiles)
        vecTexts.push_back(roFile.m_strText);
    Vzsound_SSpeech oSpeech;
    oSpeech.m_strVoice = oCommentary.m_strVoice;
    oSpeech.m_iSpeed = oCommentary.m_iSpeed;
    oSpeech.m_iPitch = oCommentary.m_iPitch;
    oSpeech.m_fnEncode = [](const Plat_SSoundPcm& _roPcm) { return SoundTestkit_fnOggVorbis({_roPcm}); };
    std::vector<Vzsound_SSpoken> vecSpoken;
    if (!Vzsound_fnSpeakAll(oSpeech, vecTexts, _strCache, g_iSpeechWorkers, &vecSpoken, &strError))
        return fnFault(strError);
    for (std::size_t i = 0; i < vecFiles.size(); ++i)
        if (!vecSpoken[i].m_strError.empty())
            return fnFault(_strDescription + ":" + std::to_string(vecFiles[i].m_iLine) + ": " + vecSpoken[i].m_strError);

    const std::string strFolderName = Vzsound_fnCommentaryFolder(oCommentary);
    const std::string strXml = Vzsound_fnEventsXml(vecRows);
    if (!fnReplaceFolder(fs::path(_strRun) / strFolderName, vecFiles, vecSpoken, strFolderName, &strError) ||
        !Vznff_fnWriteFile((fs::path(_strRun) / "Sound/Comment/SoundEvents.xml").string(),
                           std::vector<std::uint8_t>(strXml.begin(), strXml.end()), &strError))
        return fnFault(strError);
    return 0;
}

} // namespace

int main(int _iArgc, char** _aszArgv)
{
    if (_iArgc >= 2 && std::string(_aszArgv[1]) == "commentary")
    {
        std::vector<std::string> vecPlain;
        std::string strEvents, strRiders;
        bool bUsage = false;
        for (int i = 2; i < _iArgc; ++i)
        {
            const std::string strArg = _aszArgv[i];
            if ((strArg == "--events" || strArg == "--riders") && i + 1 < _iArgc)
                (strArg == "--events" ? strEvents : strRiders) = _aszArgv[++i];
            else if (strArg.rfind("--", 0) == 0)
                bUsage = true;
            else
                vecPlain.push_back(strArg);
        }
        if (bUsage || strEvents.empty() || vecPlain.size() < 2 || vecPlain.size() > 3)
        {
            std::fprintf(stderr, "usage: vzsound commentary <description> <run folder> [<cache folder>] --events <table> "
                                 "[--riders <table>]\n");
            return 2;
        }
        return fnCommentary(vecPlain[0], vecPlain[1], vecPlain.size() == 3 ? vecPlain[2] : "", strEvents, strRiders);
    }
    if (_iArgc != 3)
    {
        std::fprintf(stderr, "usage: vzsound <description> <output folder>\n"
                             "       vzsound commentary <description> <run folder> [<cache folder>] --events <table> "
                             "[--riders <table>]\n");
        return 2;
    }
    const std::string strDescription = _aszArgv[1];
    const std::string strOutput = _aszArgv[2];
    std::string strText, strError;
    Vzsound_SDescription oDescription;
    if (!Vzart_fnReadText(strDescription, &strText))
        strError = strDescription + ": cannot be read";
    else
        Vzsound_fnParseDescription(strText, strDescription, &oDescription, &strError);
    if (!strError.empty())
        return fnFault(strError);
    std::vector<std::vector<std::uint8_t>> vecFiles;
    for (const Vzsound_SSound& roSound : oDescription.m_vecSounds)
        vecFiles.push_back(SoundTestkit_fnOggVorbis({Vzsound_fnSynthesise(roSound, oDescription.m_iRate)}));
    for (std::size_t i = 0; i < vecFiles.size(); ++i)
        if (!Vznff_fnWriteFile(strOutput + "/" + oDescription.m_vecSounds[i].m_strName, vecFiles[i], &strError))
            return fnFault(strError);
    return 0;
}
