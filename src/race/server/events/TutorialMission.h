// IRS2_CTutorialMission: the scripted mission a tutorial race plays. It knows which of the five
// missions it is, puts the riders its scenario file lists at their place on the road with their
// energies (when the race is created and whenever the script restarts the mission), runs the
// mission's scripted step once a second, and holds the tactics the computer's riders may not
// choose in it. Scenario files live in "./Tutorial/"; the race writes its own state in the same
// format (IRS2_CAbstractRace::m_fn_vSaveScenarioInfos).
#pragma once

#include <set>
#include <string>

class IRS2_CAbstractRace;

class IRS2_CTutorialMission
{
public:
    enum
    {
        eMission_Number = 5,
    };
    // Where the scenarios are, and the template the race writes its state into.
    static constexpr const char* s_szFolder = "./Tutorial/";
    static constexpr const char* s_szTemplate = "Tutorial_default.xml";

    // An unknown name is reported and plays as the first mission.
    IRS2_CTutorialMission(const char* _szMissionName, IRS2_CAbstractRace* _poRace);

    // Reads "./Tutorial/<mission name>.xml" and applies it to the race's riders.
    void m_fn_vLoadScenario();
    // The step timer runs with the race's unscaled frame time.
    void m_fn_vUpdate(float _fDt);
    bool m_fn_bForbidsTactic(int _eTactic) const;

    const std::string& m_fn_roGetName() const { return m_strName; }
    int m_fn_iGetMissionIndex() const { return m_iMissionIndex; }
    float m_fn_fGetStepTimer() const { return m_fStepTimer; }
    // How many times the mission's step ran.
    int m_fn_iGetNumSteps() const { return m_iNumSteps; }

    // Whether a scenario name may name a file of the tutorial folder: not empty, and without a
    // path separator, "..", ':' or a control character (reported when it does).
    static bool s_fn_bIsSafeScenarioName(const char* _szName);
    // The scenario file of a name.
    static std::string s_fn_strGetScenarioPath(const std::string& _strName);

private:
    // The scripted step of the second mission: rider 13 takes rider 1455's climbing and rolling
    // characteristics, and 1455 attacks once he is past the mark.
    static void s_fn_vStepMission2(IRS2_CAbstractRace& _roRace);

    IRS2_CAbstractRace* m_poRace;
    std::string m_strName;
    int m_iMissionIndex = 0;
    float m_fStepTimer = 1.0f;
    int m_iNumSteps = 0;
    std::set<int> m_asetForbiddenTactics[eMission_Number];
};
