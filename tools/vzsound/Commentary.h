// The race commentary's placeholders: the reader of their readable description (README.md), the
// table of sound events the game loads ("Sound/Comment/SoundEvents.xml") and the plan of the
// sentence files the speech step speaks, under the names the game's sound events look for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The limits of the files' and table's forms: a two-digit sentence number, one digit for a part,
// nine descriptions an event, eleven name files a rider and remark.
constexpr int VZSOUND_EVENT_ID_MAX = 99;
constexpr int VZSOUND_SENTENCES_MAX = 9;
constexpr int VZSOUND_PARTS_MAX = 9;
constexpr int VZSOUND_NAMED_MAX = 11;
// Three sentences a commentary trigger.
constexpr int VZSOUND_TRIGGER_SENTENCES_MAX = 3;

// One part of a sentence: spoken text under a key (its file's text), or a variable ("$Rider")
// whose file the game finds at run time.
struct Vzsound_SPart
{
    std::string m_strKey;  // "Attaque", or "$Rider" for a variable
    std::string m_strText; // what is said; empty for a variable
    bool m_fn_bIsVariable() const { return !m_strKey.empty() && m_strKey[0] == '$'; }
};

struct Vzsound_SSentence
{
    int m_iLine = 0;
    std::vector<Vzsound_SPart> m_vecParts;
};

// A remark that names a rider: "*" stands for the rider's name.
struct Vzsound_SNamed
{
    int m_iLine = 0;
    std::string m_strText;
};

// A sentence of a stage's commentary trigger: the trigger's name (the file a stage's "sound" mark
// names) and what is said.
struct Vzsound_STrigger
{
    int m_iLine = 0;
    std::string m_strName;
    std::string m_strText;
};

struct Vzsound_SEvent
{
    int m_iLine = 0;
    int m_iId = 0;
    std::string m_strName;
    int m_iIntervalMin = 0; // milliseconds
    int m_iWaitMax = 0;     // milliseconds
    int m_iProba = 0;       // percent
    std::vector<Vzsound_SSentence> m_vecSentences;
    std::vector<Vzsound_SNamed> m_vecNamed;
};

struct Vzsound_SCommentary
{
    std::string m_strLanguage = "fra";
    // The speech: an espeak-ng voice, words a minute and pitch (0 to 99), fixed so that the same
    // text gives the same sound.
    std::string m_strVoice = "fr";
    int m_iSpeed = 150;
    int m_iPitch = 50;
    // What a variable part says in place of the name it stands for.
    std::string m_strHole;
    int m_iHoleLine = 0;
    // The riders whose remarks are spoken with their names (their sound names).
    std::vector<std::string> m_vecRiders;
    std::vector<Vzsound_SEvent> m_vecEvents; // in the order of their ids
    std::vector<Vzsound_STrigger> m_vecTriggers; // in the description's order
};

// One file the speech step makes: its path under the run folder, the text it says and the line
// of the description that asks for it.
struct Vzsound_SSpokenFile
{
    std::string m_strPath;
    std::string m_strText;
    int m_iLine = 0;
};

// Reads a commentary description; _strFile names it in errors. False, with "<file>:<line>:
// <what>", at the first line that cannot be read.
bool Vzsound_fnParseCommentary(std::string_view _oText, const std::string& _strFile, Vzsound_SCommentary* _poCommentary,
                               std::string* _pstrError);

// The sound events table: three nested elements, then one element per event and a comment in
// the place of each id no event takes, so that the table has a row for every id up to the last.
std::string Vzsound_fnCommentaryXml(const Vzsound_SCommentary& _roCommentary);

// The folder of the commentary's files under the run folder, "Sound/Comment/<language>".
std::string Vzsound_fnCommentaryFolder(const Vzsound_SCommentary& _roCommentary);

// Every file to speak, with paths under the run folder: each spoken part of each sentence in its
// event's folder ("NN-D-Key.ogg": the sentence, then 1 for the first part and the part's rank
// for the others); the hole of each event with variable parts where the game looks for it
// (the "Trous" folder, then the event's folder, "default.ogg"); each named remark of each rider
// in "NAMES" ("<rider>_<event>-NN.ogg"); each trigger sentence in "XMLSOUND" ("<name>-NN.ogg",
// numbered from 01 among the sentences of its name).
std::vector<Vzsound_SSpokenFile> Vzsound_fnCommentaryFiles(const Vzsound_SCommentary& _roCommentary);
