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

// An event of the description: what its sentences say. Its id and timing are its row's in the
// sound events table (Vzsound_SEventRow), found by its name.
struct Vzsound_SEvent
{
    int m_iLine = 0;
    int m_iId = 0; // its row's, once joined to the table
    std::string m_strName;
    std::vector<Vzsound_SSentence> m_vecSentences;
    std::vector<Vzsound_SNamed> m_vecNamed;
};

// A rider whose remarks are spoken with his name: the sound name his files are filed under
// (letters and digits) and the name that is said.
struct Vzsound_SRider
{
    std::string m_strSoundName;
    std::string m_strSpoken;
};

// A row of the sound events table (the reference data's "SoundEvents"): the game loads row i as
// event i, so the rows run from 1 without a gap; a row without a name is an id no event takes.
struct Vzsound_SEventRow
{
    int m_iLine = 0;
    int m_iId = 0;
    std::string m_strName;
    int m_iIntervalMin = 0; // milliseconds
    int m_iWaitMax = 0;     // milliseconds
    int m_iProba = 0;       // percent
    std::vector<std::string> m_vecDescriptions;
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
    // The riders whose remarks are spoken with their names: those of 'rider' lines (said as
    // their sound names), then those of the riders' table (Vzsound_fnReadRiders).
    std::vector<Vzsound_SRider> m_vecRiders;
    std::vector<Vzsound_SEvent> m_vecEvents; // in the order of their ids once joined to the table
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

// The description of a sentence as the sound events table gives it: its keys and variables in
// order, "(Attaque, $Rider, Seul)".
std::string Vzsound_fnSentenceDescription(const Vzsound_SSentence& _roSentence);

// Reads the sound events table in vzdb's text form (tools/vzdb/README.md): the columns "ID",
// "Name", "IntervalMin", "WaitMax", "Proba" and "Desc1" ... "Desc20" in any order, the
// descriptions beyond the ninth empty (the file the game loads first carries nine). False, with
// "<file>:<line>: <what>", for a row the game would not read as the event of its key: keys that
// do not run 1, 2, 3..., a named row without a description or with a gap among them, a name
// given twice or not of letters, digits and underscores, a value out of range.
bool Vzsound_fnReadEventRows(std::string_view _oText, const std::string& _strFile, std::vector<Vzsound_SEventRow>* _pvecRows,
                             std::string* _pstrError);

// Joins the description's events to the table's rows by name: each event takes its row's id
// and the events are put in the order of their ids. False, with "<file>:<line>: <what>" of the
// description, for an event the table lacks or whose sentences the row describes otherwise
// (in number or keys), and, with the table's file and line, for a named row the description
// does not speak.
bool Vzsound_fnJoinEventRows(Vzsound_SCommentary* _poCommentary, const std::vector<Vzsound_SEventRow>& _vecRows,
                             const std::string& _strFile, const std::string& _strTableFile, std::string* _pstrError);

// Reads the riders whose names the commentary says from the riders' table in vzdb's text form:
// every row with a sound name ("gene_sz_sound_name"), said as its first and last names, in the
// table's order. False, with "<file>:<line>: <what>", for a sound name of other characters than
// letters and digits or given twice, or a table without those columns.
bool Vzsound_fnReadRiders(std::string_view _oText, const std::string& _strFile, std::vector<Vzsound_SRider>* _pvecRiders,
                          std::string* _pstrError);

// The sound events table the game loads first ("SoundEvents.xml"), made from the rows: three
// nested elements, then one element per row, a comment in the place of a row without a name,
// so that the file holds an entry for every id up to the last.
std::string Vzsound_fnEventsXml(const std::vector<Vzsound_SEventRow>& _vecRows);

// The folder of the commentary's files under the run folder, "Sound/Comment/<language>".
std::string Vzsound_fnCommentaryFolder(const Vzsound_SCommentary& _roCommentary);

// Every file to speak, with paths under the run folder: each spoken part of each sentence in its
// event's folder ("NN-D-Key.ogg": the sentence, then 1 for the first part and the part's rank
// for the others); the hole of each event with variable parts where the game looks for it
// (the "Trous" folder, then the event's folder, "default.ogg"); each named remark of each rider
// in "NAMES" ("<rider>_<event>-NN.ogg"); each trigger sentence in "XMLSOUND" ("<name>-NN.ogg",
// numbered from 01 among the sentences of its name).
std::vector<Vzsound_SSpokenFile> Vzsound_fnCommentaryFiles(const Vzsound_SCommentary& _roCommentary);
