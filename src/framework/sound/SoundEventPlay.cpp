// A sound event's sentences spoken: the choice of a sentence, its parts opened and started, and
// the step of each frame that goes on from one part to the next.
#include "framework/sound/SoundManager.h"

#include "framework/sound/SoundMultiApi.h"

#include <algorithm>

const SoundSentence* SoundEvent::m_fn_poGetSentence(int _iSentence) const
{
    return _iSentence >= 1 && _iSentence <= m_fn_iGetNumSentences() ? &m_aoSentences[static_cast<std::size_t>(_iSentence - 1)]
                                                                     : nullptr;
}

int SoundEvent::m_fn_iPartDigit(const SoundSentence& _roSentence, int _iPart, int _iVariant) const
{
    if (_iPart > 0)
        return _iPart + 1;
    const int iNumVariants = _roSentence.m_poVariantChooser ? _roSentence.m_poVariantChooser->m_fn_iGetMax() : 1;
    return std::min(_iVariant, iNumVariants);
}

int SoundEvent::PlayAnySentence(int _iSentence, int _iVariant, float* _pfDuration, const std::vector<std::string>& _roData)
{
    if (_pfDuration)
        *_pfDuration = 0.0f;
    const int iCount = m_fn_iGetNumSentences();
    if (iCount == 0)
        return 0;
    if (_iSentence < 0 || _iVariant < 0)
    {
        _iSentence = m_poSentenceChooser ? m_poSentenceChooser->m_fn_iDraw() : 1;
        // The variant drawn is not used: a first part's variant digit could name a later part's
        // file, so random choices always say variant 1.
        const SoundSentence* poSentence = m_fn_poGetSentence(_iSentence);
        if (poSentence != nullptr && poSentence->m_poVariantChooser)
            poSentence->m_poVariantChooser->m_fn_iDraw();
        _iVariant = 1;
    }
    // A sentence outside the table cannot play: the turn starts at the first one.
    if (_iSentence < 1 || _iSentence > iCount)
        _iSentence = 1;
    for (int i = 0; i < iCount; ++i)
    {
        if (Play(_iSentence, _iVariant, _pfDuration, _roData))
            return 1;
        _iSentence = _iSentence >= iCount ? 1 : _iSentence + 1;
    }
    return 0;
}

int SoundEvent::Play(int _iSentence, int _iVariant, float* _pfDuration, const std::vector<std::string>& _roData)
{
    if (_pfDuration)
        *_pfDuration = 0.0f;
    const SoundSentence* poSentence = m_fn_poGetSentence(_iSentence);
    if (m_poManager == nullptr || poSentence == nullptr || poSentence->m_astrParts.empty())
        return 0;
    if (!m_strCurrentFile.empty())
    {
        m_poManager->CloseTalkStream(m_strCurrentFile);
        m_strCurrentFile.clear();
    }
    m_fn_vCloseUnspokenParts();

    // Every part is opened before the first one speaks: a sentence with a missing part is not
    // started at all.
    std::vector<std::string> astrOpened;
    for (std::size_t j = 0; j < poSentence->m_astrParts.size(); ++j)
    {
        std::string strName1;
        std::string strFolder1;
        std::string strName2;
        std::string strFolder2;
        const int iDigit = m_fn_iPartDigit(*poSentence, static_cast<int>(j), _iVariant);
        const bool bNames = m_poManager->LoadSentenceFiles(poSentence->m_astrParts[j], m_strFolder, _iSentence, iDigit,
                                                           &strName1, &strFolder1, &strName2, &strFolder2, _roData) != 0;
        if (bNames && m_poManager->LoadStream(strName1, strFolder1))
            astrOpened.push_back(strName1);
        else if (bNames && m_poManager->LoadStream(strName2, strFolder2))
            astrOpened.push_back(strName2);
        else
        {
            for (const std::string& rstrOpened : astrOpened)
                m_poManager->CloseTalkStream(rstrOpened);
            return 0;
        }
    }

    m_poManager->m_fn_vSetCurrentEvent(this);
    m_iCurrentVariant = _iVariant;
    m_iCurrentPart = 0;
    m_iCurrentSentence = _iSentence;
    m_astrData = _roData;
    if (_pfDuration)
        for (const std::string& rstrOpened : astrOpened)
            *_pfDuration += m_poManager->GetTalkStreamLength(rstrOpened);
    // The first part's stream now belongs to m_strCurrentFile, the others wait their turn. The
    // event stays current even when the first part does not start: the next step goes on.
    m_strCurrentFile = astrOpened.front();
    astrOpened.front().clear();
    m_astrOpenParts = std::move(astrOpened);
    return m_poManager->PlayTalkStream(m_strCurrentFile) > 0 ? 1 : 0;
}

int SoundEvent::m_fn_iAdvance()
{
    Sound_Multi_API* poDevice = m_poManager != nullptr ? m_poManager->GetDevice() : nullptr;
    if (poDevice == nullptr)
        return 0;
    if (poDevice->IsKindPlaying(Sound_eKind_Talk))
        return 1;
    if (!m_strCurrentFile.empty())
    {
        m_poManager->CloseTalkStream(m_strCurrentFile);
        m_strCurrentFile.clear();
    }
    ++m_iCurrentPart;
    const SoundSentence* poSentence = m_fn_poGetSentence(m_iCurrentSentence);
    const std::size_t uiPart = static_cast<std::size_t>(m_iCurrentPart);
    std::string strName1;
    std::string strName2;
    if (poSentence != nullptr && uiPart < poSentence->m_astrParts.size() &&
        m_poManager->LoadSentenceFiles(poSentence->m_astrParts[uiPart], m_strFolder, m_iCurrentSentence,
                                       m_fn_iPartDigit(*poSentence, m_iCurrentPart, m_iCurrentVariant), &strName1,
                                       nullptr, &strName2, nullptr, m_astrData))
    {
        bool bPlaying = false;
        for (const std::string* pstrName : {&strName1, &strName2})
        {
            m_strCurrentFile = *pstrName;
            bPlaying = m_poManager->PlayTalkStream(m_strCurrentFile) > 0;
            if (bPlaying)
                break;
        }
        // The part's stream now belongs to m_strCurrentFile, playing or not.
        if (uiPart < m_astrOpenParts.size() && m_astrOpenParts[uiPart] == m_strCurrentFile)
            m_astrOpenParts[uiPart].clear();
        if (bPlaying)
            return 1;
    }
    m_fn_vEndSentence();
    return 0;
}

void SoundEvent::m_fn_vCloseUnspokenParts()
{
    if (m_poManager != nullptr)
        for (const std::string& rstrName : m_astrOpenParts)
            if (!rstrName.empty())
                m_poManager->CloseTalkStream(rstrName);
    m_astrOpenParts.clear();
}

void SoundEvent::m_fn_vEndSentence()
{
    m_fn_vCloseUnspokenParts();
    m_iCurrentPart = 0;
    m_iCurrentSentence = 0;
    m_iCurrentVariant = 0;
    m_astrData.clear();
}
