// The calibration bench of the quick simulation's formula libraries: seeded one-day road
// stages of each relief simulated by the full simulation on the profiles world, and what a
// designer looks at to tune the formulas (winners by rider type, speeds, breakaways,
// gaps, incidents and withdrawals), with the checks every stage must pass.
#pragma once

#include "core/signal/Slot.h"
#include "database/DatabaseData.h"
#include "manager/base/GameManager_Common.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The five reliefs, in the order of the stage rule types.
enum Vzsc_ERelief
{
    Vzsc_eRelief_Flat,
    Vzsc_eRelief_Hill,
    Vzsc_eRelief_Mountain,
    Vzsc_eRelief_CobbleFlat,
    Vzsc_eRelief_CobbleHill,
    Vzsc_eRelief_Count
};
extern const char* const g_aszCalibrationReliefs[Vzsc_eRelief_Count];

// The rider types of the rider-type table.
enum Vzsc_ERiderType
{
    Vzsc_eType_StageRace = 1,
    Vzsc_eType_Climber = 2,
    Vzsc_eType_TimeTrial = 3,
    Vzsc_eType_Sprinter = 4,
    Vzsc_eType_Puncheur = 5,
    Vzsc_eType_Cobble = 6,
    Vzsc_eType_Baroudeur = 7,
    Vzsc_eType_Count = 8
};

struct Vzsc_SSettings
{
    std::string m_strWorld;     // the profiles world (vzworld generate --profiles), a vzdb text folder
    std::string m_strContent;   // the reference tables the world leaves out (tour types, equipment)
    std::string m_strLibraries; // the folder of the 25 formula libraries
    std::string m_strWork;      // where the libraries and their trace files go; becomes the working folder
    // A season's stages (vzroute generate): its STA_stage and the stage files of TQ_Stages, which
    // give each relief's stages their real total climb. Empty: stages without a file.
    std::string m_strStages;
};

// One simulated stage, as the checks and the statistics read it.
struct Vzsc_SStage
{
    int m_iRelief = 0;
    bool m_bSimulated = false; // the simulation ran and recorded the finish
    int m_iNumStarters = 0;
    float m_fSpeed = 0.0f; // km/h
    float m_fMadeUneven = 0.0f; // the stage file's total climb (m)
    int m_iWinner = 0;     // cyclist id
    int m_iWinnerType = 0;
    // Whether the winner is among the N best of the starters by one raw characteristic.
    bool m_bWinnerTopClimber = false;   // 10 best by mountain
    bool m_bWinnerTopSprinter = false;  // 10 best by sprint
    bool m_bWinnerTopPuncheur = false;  // 15 best by hill
    bool m_bWinnerTopCobble = false;    // 10 best by cobble
    int m_iWinnerGroupSize = 0;         // riders at the winner's time
    int m_iNumFinishers = 0;
    float m_fTenthGap = -1.0f; // seconds behind the winner; -1 with fewer than ten finishers
    float m_fLastGap = 0.0f;
    bool m_bBreakAwaySuccess = false;
    int m_iBreakAwaySize = 0;
    float m_fBreakAwayLead = 0.0f; // seconds ahead of the peloton, when it succeeded
    bool m_bPunchersSuccess = false;
    float m_fGrupettoGap = -1.0f; // seconds behind the winner; -1 without a grupetto
    int m_iPunctures = 0;
    int m_iFalls = 0;
    int m_iInjured = 0;
    std::vector<int> m_vecWithdrawn; // fatigue withdrawals and injuries signalled, by cyclist id
    // The checks: a fault found, in words; empty when the stage is sound.
    std::vector<std::string> m_vecFaults;
    // Finishers in order with their times in seconds.
    std::vector<std::pair<int, float>> m_vecFinish;
};

// The statistics of a series of stages of one relief.
struct Vzsc_SSummary
{
    int m_iNumStages = 0;
    int m_iNumSimulated = 0;
    std::array<int, Vzsc_eType_Count> m_aiWinsByType = {};
    int m_iTopClimberWins = 0, m_iTopSprinterWins = 0, m_iTopPuncheurWins = 0, m_iTopCobbleWins = 0;
    int m_iWinnerGroupHalf = 0; // stages whose winner's group holds at least half the finishers
    double m_dSpeedSum = 0.0, m_dMadeUnevenSum = 0.0;
    float m_fSpeedMin = 1e9f, m_fSpeedMax = 0.0f;
    int m_iBreakAwaySuccesses = 0, m_iPunchersSuccesses = 0;
    double m_dBreakAwaySizeSum = 0.0, m_dBreakAwayLeadSum = 0.0;
    float m_fBreakAwayLeadMax = 0.0f;
    int m_iTenthGapIn20sTo8min = 0, m_iTenthGapCounted = 0;
    double m_dTenthGapSum = 0.0;
    float m_fLastGapMax = 0.0f;
    double m_dLastGapSum = 0.0;
    int m_iGrupettos = 0, m_iGrupettoIn15To40min = 0;
    double m_dGrupettoGapSum = 0.0;
    double m_dIncidentsSum = 0.0, m_dInjuredSum = 0.0, m_dWithdrawnSum = 0.0;
    int m_iFaults = 0;
    std::vector<std::string> m_vecFaults; // the first few, for the report

    void m_fn_vAdd(const Vzsc_SStage& _roStage);
    double m_fn_dShare(int _iCount) const { return m_iNumSimulated > 0 ? 100.0 * _iCount / m_iNumSimulated : 0.0; }
    // The table a designer reads, one figure a line.
    std::string m_fn_strReport(const char* _szTitle) const;
};

class Vzsc_CCalibration
{
public:
    // Reads the world with the reference tables it lacks, copies the libraries into the work
    // folder and enters it, and answers the game's questions the simulation asks. False from
    // m_fn_bIsReady, with the reason, when a folder cannot be read.
    explicit Vzsc_CCalibration(const Vzsc_SSettings& _roSettings);
    ~Vzsc_CCalibration();
    Vzsc_CCalibration(const Vzsc_CCalibration&) = delete;
    Vzsc_CCalibration& operator=(const Vzsc_CCalibration&) = delete;

    bool m_fn_bIsReady() const { return m_strError.empty(); }
    const std::string& m_fn_strGetError() const { return m_strError; }

    // One one-day road race of a relief on the first _iNumTeams teams, from a seed.
    Vzsc_SStage m_fn_oRunStage(int _iRelief, std::uint32_t _uiSeed, int _iNumTeams = 22);
    // The reports raised since the calibration started.
    const std::vector<std::string>& m_fn_roGetReports() const { return m_vecReports; }

private:
    struct SRider
    {
        int m_iID;
        int m_iTeam;
        int m_iType;
        float m_fMountain, m_fSprint, m_fHill, m_fCobble;
    };
    // A one-day race of the riders given; _uiVariant picks the stage file among the relief's.
    Vzsc_SStage m_fn_oSimulate(int _iRelief, float _fLength, std::uint32_t _uiVariant, const std::vector<const SRider*>& _vecRiders);
    bool m_fn_bAssemble(const Vzsc_SSettings& _roSettings);
    bool m_fn_bReadStageFiles(const std::string& _strStages, const std::filesystem::path& _oWork);
    void m_fn_vConnect();
    DBS_CDatabaseData* m_fn_poAnswerDatabase();
    int m_fn_iAnswerGameMode();
    int m_fn_iAnswerDate();
    int m_fn_iSignalled(int _iCyclist, int _iRace, int _iStage);
    int m_fn_iInjured(int _iCyclist, int _iRace, int _iStage);
    float m_fn_fAnswerHomeBonus(DBS_CDatabaseData* _poDatabase, int _iCyclist, int _iStage);
    float m_fn_fAnswerRendement(DBS_CDatabaseData* _poDatabase, int _iCyclist, int _iStage, float _fValue, float _fHomeBonus);
    float m_fn_fAnswerEffective(float _fValue, float _fRendement);
    int m_fn_iAnswerDayFeeling(DBS_CDatabaseData* _poDatabase, int _iCyclist, int _iStage, int _iSpread);

    std::string m_strError;
    std::string m_strHome; // the working folder before
    DBS_CDatabaseData m_oDatabase;
    std::unique_ptr<GM2_CGameManager_Common> m_poCommon;
    std::vector<SRider> m_vecRiders;
    std::vector<std::string> m_avecStageFiles[Vzsc_eRelief_Count];
    int m_iToday = 0;
    std::vector<int> m_vecSignalled; // riders withdrawn or injured during the current stage
    std::vector<std::string> m_vecReports;
    int m_iPreviousAssertMode = 0;

    Reg_CSlot<DBS_CDatabaseData*()> m_oDatabaseSlot;
    Reg_CSlot<int()> m_oGameModeSlot;
    Reg_CSlot<int()> m_oDateSlot;
    Reg_CSlot<int(int, int, int)> m_oWithdrawSlot;
    Reg_CSlot<int(int, int, int)> m_oInjurySlot;
    Reg_CSlot<float(DBS_CDatabaseData*, int, int)> m_oHomeSlot;
    Reg_CSlot<float(DBS_CDatabaseData*, int, int, float, float)> m_oRendementSlot;
    Reg_CSlot<float(float, float)> m_oEffectiveSlot;
    Reg_CSlot<int(DBS_CDatabaseData*, int, int, int)> m_oDayFeelingSlot;
    Reg_CSlot<DBS_CDatabaseData*()> m_oClientSlot;
};
