// A sound event's loading from its folder and descriptions, and its release.
#include "framework/sound/SoundManager.h"

#include "core/fs/DirIterator.h"
#include "core/fs/FileTools.h"
#include "core/tools/StringFunctions.h"

#include <algorithm>

namespace {

// One sentence file of an event's folder.
struct SSentenceFile
{
    std::string m_strLeaf;
    int m_iNumber = 0;
    int m_iVariant = 0;
    std::string m_strText;
};

// Names in the order a case-insensitive file system lists them, so that the parts of a
// sentence come in the same order on every machine.
bool fnLeafBefore(const SSentenceFile& _roA, const SSentenceFile& _roB)
{
    if (Basic_fnLessNoCase(_roA.m_strLeaf, _roB.m_strLeaf))
        return true;
    return !Basic_fnLessNoCase(_roB.m_strLeaf, _roA.m_strLeaf) && _roA.m_strLeaf < _roB.m_strLeaf;
}

} // namespace

std::vector<std::string> SoundEvent::s_fn_astrSplitDescription(const std::string& _strDescription)
{
    std::string strText;
    for (const char c : _strDescription)
        if (c != ' ' && c != '\t')
            strText += c;
    if (!strText.empty() && strText.front() == '(')
        strText.erase(0, 1);
    if (!strText.empty() && strText.back() == ')')
        strText.pop_back();
    std::vector<std::string> astrParts;
    if (strText.empty())
        return astrParts;
    std::size_t uiStart = 0;
    for (;;)
    {
        const std::size_t uiComma = strText.find(',', uiStart);
        astrParts.push_back(strText.substr(uiStart, uiComma - uiStart));
        if (uiComma == std::string::npos)
            return astrParts;
        uiStart = uiComma + 1;
    }
}

int SoundEvent::m_fn_iLoad(SoundManager* _poManager, const std::string& _strName, float _fIntervalMin, float _fWaitMax,
                           float _fProbability, const std::vector<std::string>& _astrDescriptions)
{
    if (_poManager == nullptr)
        return 0;
    // A reloaded event lets go of what its former sentences held.
    m_fn_vRelease();
    m_poManager = _poManager;
    m_fIntervalMin = _fIntervalMin;
    m_fWaitMax = _fWaitMax;
    m_fProbability = _fProbability;
    m_strName = _strName;
    m_fLastEnd = s_fNeverPlayed;
    m_strFolder = m_poManager->GetEventFolder(_strName);

    // The sentence files: "NN-V-text.ext" with NN and V above 0; other names are skipped.
    std::vector<SSentenceFile> aoFiles;
    FS_CDirIterator oWalk;
    if (oWalk.m_fn_bFirst(FS_CPath(m_strFolder)))
        for (; !oWalk.m_fn_bIsEnd(); oWalk.m_fn_vNext())
        {
            const FS_CPath oPath = oWalk.m_fn_oGetPath();
            SSentenceFile oFile;
            oFile.m_strLeaf = oPath.m_fn_strGetLeaf();
            if (oFile.m_strLeaf.empty() || FS_CFileTools::m_fn_bIsDirectory(oPath) ||
                !m_poManager->ParseSentenceFileName(oPath.m_fn_strGetString(), &oFile.m_iNumber, &oFile.m_iVariant,
                                                    &oFile.m_strText))
                continue;
            if (oFile.m_iNumber > 0 && (!m_poManager->m_bVariantInNames || oFile.m_iVariant > 0))
                aoFiles.push_back(std::move(oFile));
        }
    std::sort(aoFiles.begin(), aoFiles.end(), fnLeafBefore);

    int iNumFromFiles = 0;
    for (const SSentenceFile& roFile : aoFiles)
        iNumFromFiles = std::max(iNumFromFiles, roFile.m_iNumber);
    m_aoSentences.clear();
    m_aoSentences.resize(static_cast<std::size_t>(iNumFromFiles));

    CRandom* poRandom = m_poManager->GetRandomGenerator();
    for (int iSentence = 1; iSentence <= iNumFromFiles; ++iSentence)
    {
        int iNumVariants = 0;
        for (const SSentenceFile& roFile : aoFiles)
            if (roFile.m_iNumber == iSentence)
                iNumVariants = std::max(iNumVariants, roFile.m_iVariant);
        if (iNumVariants > 0 && poRandom != nullptr)
            m_aoSentences[static_cast<std::size_t>(iSentence - 1)].m_poVariantChooser =
                std::make_unique<CRandomPool>(poRandom, 1, iNumVariants);
    }
    for (const SSentenceFile& roFile : aoFiles)
        m_aoSentences[static_cast<std::size_t>(roFile.m_iNumber - 1)].m_astrParts.push_back(roFile.m_strText);

    // Description i replaces the parts of sentence i + 1, adding sentences as needed.
    for (std::size_t i = 0; i < _astrDescriptions.size(); ++i)
    {
        if (m_aoSentences.size() <= i)
            m_aoSentences.resize(i + 1);
        m_aoSentences[i].m_astrParts = s_fn_astrSplitDescription(_astrDescriptions[i]);
    }

    // Sentences that only descriptions added are not drawn at random.
    if (iNumFromFiles > 0 && poRandom != nullptr)
        m_poSentenceChooser = std::make_unique<CRandomPool>(poRandom, 1, iNumFromFiles);
    return m_fn_iGetNumSentences();
}

void SoundEvent::m_fn_vRelease()
{
    if (m_poManager != nullptr)
    {
        if (!m_strCurrentFile.empty())
            m_poManager->CloseTalkStream(m_strCurrentFile);
        m_fn_vCloseUnspokenParts();
    }
    m_strCurrentFile.clear();
    m_astrOpenParts.clear();
    m_poSentenceChooser.reset();
    m_strFolder.clear();
    m_aoSentences.clear();
}
