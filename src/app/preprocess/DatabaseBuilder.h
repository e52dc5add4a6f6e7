// DatabaseBuilder: the database pre-process, which turns the editors' working database into
// the databases the game ships. It completes and checks the data in 27 steps run in a fixed
// order, each timed in the run log, then exports the local database (menus, options, texts and
// ten riders) and the official one (the working database without its text rows).
//
// For as long as it exists it answers the rules' signals GetDatabase (the working database)
// and GetCurrentYear (the year of the game configuration's first row), and owns the common
// services of the rules (GM2_CGameManager_Common, GM2_CGameManager_CommonValues), so that the
// rules the steps call work on the working database.
#pragma once

#include "core/signal/Slot.h"
#include "manager/base/GameManager_Common.h"
#include "manager/base/GameManager_CommonValues.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class DBS_CDatabaseData;

class DatabaseBuilder
{
public:
    static constexpr int s_iNumSteps = 27;
    // The steps' names in their order, as the log's time lines give them.
    static const std::array<const char*, s_iNumSteps>& s_fn_raszGetStepNames();

    // The shipped databases, relative to the working folder.
    static constexpr const char* s_szLocalDatabase = "UserHome/AppData/Local.cdb";
    static constexpr const char* s_szOriginalLocalDatabase = "Database/OriginalLocal.cdb";
    static constexpr const char* s_szOfficialDatabase = "Database/OfficialRelease.cdb";
    // The reports of the steps, relative to the working folder: the teams of every active race,
    // the jersey files the mini-jerseys are made from, and the data errors the checks find.
    static constexpr const char* s_szTeamList = "teamlist.txt";
    static constexpr const char* s_szMiniShirtList = "mini_shirt_input.txt";
    static constexpr const char* s_szErrorReport = "CheckDBErrors.txt";
    // The key of the localized string that holds the character-set test text.
    static constexpr int s_iDebugStringKey = 3500;

    explicit DatabaseBuilder(DBS_CDatabaseData* _poDatabase);
    DatabaseBuilder(const DatabaseBuilder&) = delete;
    DatabaseBuilder& operator=(const DatabaseBuilder&) = delete;

    // Runs the 27 steps in order; after each, the log line "PreProcess::time::"<step>": <s>".
    void m_fn_vRun();
    // What each step of the last run took, in milliseconds.
    const std::array<std::uint32_t, s_iNumSteps>& m_fn_raGetStepTimes() const { return m_auiStepMs; }

    // The local database: the fifty tables of the menus, options and texts whole and ten
    // riders, saved as the shipped local database and its pristine copy. A table or rider the
    // working database lacks is reported and left out. False when a file cannot be written
    // (the file on disk is then the old one).
    bool m_fn_bExportLocalDatabase();
    // The official database: the working database without the rows of the text tables, which
    // travel in the local one. The working database loses those rows.
    bool m_fn_bExportOfficialDatabase();

    // ---- The steps, in their order -------------------------------------------------------
    // The scrambled checksum of every stage's description file (and of its ladder file).
    void m_fn_vSaveMd5();
    // A skin drawn by country for the riders without one, and for some of them a texture extra.
    void m_fn_vRandomizeTextureComposition();
    // Reports the formatted strings whose tags differ between languages.
    void m_fn_vCheckFormatted();
    // The character-set test text in the localized string s_iDebugStringKey.
    void m_fn_vBuildDebugString();
    // Fills the untranslated texts of every active language but English with the English one.
    void m_fn_vFillEmptyStrings();
    // Deletes the inactive races and their stages (a stage whose race does not exist stays, to be reported).
    void m_fn_vCleanUpInactiveRaces();
    // Deletes the inactive teams, then fires UnusedHook0.
    void m_fn_vDeleteInactiveTeams();
    // Team names by their licences; the riders of unlicensed teams' surnames varied; every rider's photo
    // as his team's licence shows it.
    void m_fn_vInitDivision();
    // The UCI ranks of teams and riders, by division.
    void m_fn_vInitTeamCyclistRank();
    // Writes s_szMiniShirtList: the jersey and mini-jersey files of every team with a jersey folder.
    void m_fn_vGenerateMiniShirts();
    // Reports the riders whose country is not their national team's.
    void m_fn_vCheckCountry();
    // Divides every probability list by its sum, reporting the zero elements.
    void m_fn_vNormalizeProbabilityLists();
    // Equipment names by their licences.
    void m_fn_vInitLicence();
    // Every team's six selections of the default equipment and its head.
    void m_fn_vInitEquipmentSelection();
    // Every rider's age from the current year.
    void m_fn_vInitAge();
    // Every rider's short name from his first name and surname.
    void m_fn_vCreateCyclistFirstLastName();
    // Keeps in the invited lists of the active races only the teams that may ride, listed in
    // s_szTeamList.
    void m_fn_vCheckTeamRaceParticipation();
    // Gives the placeholder stages the description of a stage of their kind, drawn.
    void m_fn_vFillDefaultStages();
    // Each race's counts of stages by relief.
    void m_fn_vInitRaces();
    // Draws 12 to 19 teams into the empty invited lists of the races whose class allows it.
    void m_fn_vInitInscriptions();
    // Links every rider to his contract, making one for the riders of real teams without one.
    void m_fn_vInitCyclistsContracts();
    // Copies every team's budget into its two budget copies.
    void m_fn_vInitTeamsBudget();
    // Starts s_szErrorReport: the contracts with another team than the rider's, corrected.
    void m_fn_vCheckCyclistsContract();
    // Adds to s_szErrorReport the stages whose race does not exist or is inactive.
    void m_fn_vCheckStageLinkedToRace();
    // Adds to s_szErrorReport the stages without a name, which get "Stage <number>".
    void m_fn_vCheckStageName();
    // Adds to s_szErrorReport the riders at their potential's cap.
    void m_fn_vCheckCyclistsPotential();
    // Reports the time trials whose gap is not 0 and the team time trials whose gap is not 20.
    void m_fn_vCheckStages();

    // ---- The rules of the rider steps ----------------------------------------------------
    // The skins a rider may get, and the weights of a country's table each divided by their
    // sum (a table summing to 0 gives each the same weight).
    static constexpr int s_iNumSkins = 5;
    static std::array<float, s_iNumSkins> s_fn_afNormalizeSkinWeights(const float* _pfWeights);
    // The skin a draw in [0, 1) picks: walking the weights in order, the first not below what
    // remains of the draw; -1 when none is (only through rounding).
    static int s_fn_iPickSkin(const std::array<float, s_iNumSkins>& _afWeights, float _fDraw);
    // Varies a surname in one character: its first "aeiou" vowel moved 1 to 4 places on,
    // else its first "AEIOU" vowel 1 to 4 places on, else (a name that reads as UTF-8) its first
    // full-size katakana not followed by a small one turned into the next. _fnDraw (min, max)
    // gives the shift's draw. False, the name unchanged, when none applies.
    static bool s_fn_bVarySurname(std::string& _rstrName, const std::function<int(int, int)>& _fnDraw);
    // "F.Surname", or "Firstname Surname" for a first name that begins in kana. False for an
    // empty first name or surname.
    static bool s_fn_bMakeShortName(const std::string& _strFirstName, const std::string& _strLastName, std::string* _pstrShort);

private:
    DBS_CDatabaseData* m_fn_poGetDatabase() const { return m_poDatabase; }
    int m_fn_iGetCurrentYear() const;
    // Fills the empty texts of one language column of one text table from its English column;
    // _szWarning names the table in the warnings ("localized string %i NULL in %s").
    void m_fn_vFillEmptyStringsOf(const char* _szTable, const char* _szColumn, const char* _szWarning);
    // The rider's photo as his team's licence shows it, or the default photo when it has none
    // (when the default photo is a picture).
    void m_fn_vInitPhoto(int _iRider, bool _bLicensed, bool _bDefaultPhoto);
    // Writes the text to the error report, emptied first when _bCreate; false when the report
    // cannot be written.
    static bool s_fn_bAppendError(const std::string& _strLine, bool _bCreate);

    DBS_CDatabaseData* m_poDatabase;
    Reg_CSlot<DBS_CDatabaseData*()> m_oDatabaseSlot;
    Reg_CSlot<int()> m_oCurrentYearSlot;
    // The rules' common services, answering through the slots above.
    GM2_CGameManager_Common m_oCommon;
    GM2_CGameManager_CommonValues m_oCommonValues;
    std::array<std::uint32_t, s_iNumSteps> m_auiStepMs{};
};
