// SoundEvent: one kind of commentary remark of the sound manager (an attack, a crash, ...) with
// its numbered sentences. A sentence is a sequence of recorded parts spoken one after the other;
// its first part may exist in several recorded variants. Files of an event's folder are named
// "NN-V-text.ext" (sentence, variant or part digit, part text) or "NN-text.ext" when the manager's
// names carry no digit.
//
// An event belongs to its manager (SoundManager.h) and works through the manager's operations:
// its folder, its streams, its random generator and the names of its files. Its methods live in
// SoundEventLoad.cpp (loading, release) and SoundEventPlay.cpp (choosing, playing, advancing).
#pragma once

#include "core/tools/RandomPool.h"

#include <memory>
#include <string>
#include <vector>

class SoundManager;

// One sentence: the text of each part in speaking order, and the draw over its variants.
struct SoundSentence
{
    // Over 1..number of variants; null without variants or without a random generator.
    std::unique_ptr<CRandomPool> m_poVariantChooser;
    std::vector<std::string> m_astrParts;
};

class SoundEvent
{
public:
    // End time of a play that never held anything back.
    static constexpr float s_fNeverPlayed = -3600.0f;

    SoundEvent() = default;
    // Releasing needs the manager's streams, which a destructor cannot reach (the manager may be
    // half destroyed): managers release their events (Clear) before they go.
    ~SoundEvent() = default;
    SoundEvent(const SoundEvent&) = delete;
    SoundEvent& operator=(const SoundEvent&) = delete;

    // Loads the event from its folder and descriptions (each "(part, part, ...)" replaces the
    // parts of sentence i + 1). Answers the number of sentences; 0 without a manager.
    int m_fn_iLoad(SoundManager* _poManager, const std::string& _strName, float _fIntervalMin, float _fWaitMax,
                   float _fProbability, const std::vector<std::string>& _astrDescriptions);
    // Stops the part being spoken and forgets the sentences.
    void m_fn_vRelease();

    // Plays sentence _iSentence, or the next ones in turn (wrapping to 1) until one starts; a
    // negative sentence or variant asks for a random choice. 1 when a sentence started.
    int PlayAnySentence(int _iSentence, int _iVariant, float* _pfDuration, const std::vector<std::string>& _roData);
    // Opens every part of one sentence, makes the event the manager's current one and starts the
    // first part. *_pfDuration (when given) is the sum of the parts' lengths in seconds.
    int Play(int _iSentence, int _iVariant, float* _pfDuration, const std::vector<std::string>& _roData);
    // The step of each frame while the event is current: 1 while it still speaks, 0 when done.
    int m_fn_iAdvance();

    // ---- State ----
    const std::string& m_fn_strGetName() const { return m_strName; }
    const std::string& m_fn_strGetFolder() const { return m_strFolder; }
    float m_fn_fGetProbability() const { return m_fProbability; }
    float m_fn_fGetWaitMax() const { return m_fWaitMax; }
    float m_fn_fGetIntervalMin() const { return m_fIntervalMin; }
    float m_fn_fGetLastEnd() const { return m_fLastEnd; }
    void m_fn_vSetLastEnd(float _fTime) { m_fLastEnd = _fTime; }
    int m_fn_iGetNumSentences() const { return static_cast<int>(m_aoSentences.size()); }
    // Sentence _iSentence (from 1), or null.
    const SoundSentence* m_fn_poGetSentence(int _iSentence) const;
    // The draw over the sentences found in the folder, or null.
    const CRandomPool* m_fn_poGetSentenceChooser() const { return m_poSentenceChooser.get(); }
    const std::string& m_fn_strGetCurrentFile() const { return m_strCurrentFile; }
    int m_fn_iGetCurrentPart() const { return m_iCurrentPart; }
    int m_fn_iGetCurrentSentence() const { return m_iCurrentSentence; }
    int m_fn_iGetCurrentVariant() const { return m_iCurrentVariant; }
    const std::vector<std::string>& m_fn_roGetData() const { return m_astrData; }

    // The parts of a description: blanks and tabs deleted, one leading '(' and one trailing ')'
    // taken off, then cut at each ','. "( A , B )" gives A and B.
    static std::vector<std::string> s_fn_astrSplitDescription(const std::string& _strDescription);

private:
    // The digit of part _iPart's file name: the variant (held to the sentence's number of
    // variants) for the first part, the part's rank from 1 for the others.
    int m_fn_iPartDigit(const SoundSentence& _roSentence, int _iPart, int _iVariant) const;
    // Closes the parts opened for the sentence that were not spoken yet.
    void m_fn_vCloseUnspokenParts();
    // Back to no sentence: counters 0, no data.
    void m_fn_vEndSentence();

    int m_iCurrentPart = 0;
    int m_iCurrentSentence = 0;
    int m_iCurrentVariant = 0;
    std::vector<std::string> m_astrData;
    float m_fProbability = 0.0f;
    float m_fWaitMax = 0.0f;
    float m_fLastEnd = s_fNeverPlayed;
    float m_fIntervalMin = 0.0f;
    std::string m_strFolder;
    std::string m_strName;
    std::unique_ptr<CRandomPool> m_poSentenceChooser;
    std::vector<SoundSentence> m_aoSentences;
    std::string m_strCurrentFile;
    SoundManager* m_poManager = nullptr;
    // The stream opened for each part of the sentence being spoken; a part's entry is emptied
    // once it is closed. Play opens every part at once: a sentence cut short (released, or a
    // part that will not play) closes the rest from here, so no stream stays open for nothing.
    std::vector<std::string> m_astrOpenParts;
};
