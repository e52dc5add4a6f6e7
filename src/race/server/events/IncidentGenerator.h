// The incident generators of a road race: tick by tick they decide which rider falls or
// punctures. Each keeps one draw renewed every second and one draw per rider made at the start;
// a rider has an incident when his draw lies near the current one, within a rate his situation
// sets (rain, bends, cobbles, the bunch, a finish sprint). No rider has two within 30 s.
#pragma once

class IRS2_CAbstractCyclist;
class IRS2_CAbstractRace;

// What a check answers.
enum IRS2_EIncident
{
    IRS2_eIncident_None = 0,
    // A flat tyre, or a fall the rider gets up from.
    IRS2_eIncident_Light = 1,
    // A fall that injures the rider.
    IRS2_eIncident_Injury = 2,
    // A fall that ends the rider's race.
    IRS2_eIncident_Out = 3,
};

class IRS2_CAbstractIncidentGenerator
{
public:
    static constexpr int s_iMaxCyclists = 200;
    // The least race time between two incidents of one rider.
    static constexpr float s_fMinInterval = 30.0f;

    IRS2_CAbstractIncidentGenerator() = default;
    virtual ~IRS2_CAbstractIncidentGenerator() = default;

    // The incident of a rider this tick (IRS2_EIncident).
    virtual int m_fn_iCheck(IRS2_CAbstractCyclist* _poCyclist) = 0;
    // Draws the generator's draw and the riders' draws.
    virtual void m_fn_vInit(IRS2_CAbstractRace* _poRace) = 0;
    // Advances the clock; the draw is renewed once a second.
    virtual void m_fn_vUpdate(float _fDt);

    float m_fn_fGetClock() const { return m_fClock; }
    float m_fn_fGetDraw() const { return m_fDraw; }
    // The rider draw of a slot (0 outside).
    float m_fn_fGetCyclistDraw(int _iIndex) const;
    // Tests and tools set the draws to a known state.
    void m_fn_vSetDraws(float _fDraw, float _fCyclistDraw);

protected:
    // Draws every value; the race's generator, or the program's without a race.
    void m_fn_vDrawAll(IRS2_CAbstractRace* _poRace);
    float m_fn_fRandom() const;
    // Whether the rider's draw lies within half the rate of the current draw.
    bool m_fn_bTriggers(const IRS2_CAbstractCyclist* _poCyclist, float _fRate) const;
    // Records an incident: the outcome, or none when the rider had one less than 30 s ago.
    int m_fn_iRecord(const IRS2_CAbstractCyclist* _poCyclist, int _iOutcome);

    IRS2_CAbstractRace* m_poRace = nullptr;
    float m_fClock = 0.0f;
    float m_fSecond = 0.0f;
    float m_fDraw = 0.0f;
    float m_afLastIncident[s_iMaxCyclists] = {};
    float m_afCyclistDraws[s_iMaxCyclists] = {};
};

// The time-trial kinds: nobody falls or punctures.
class IRS2_CNullIncidentGenerator : public IRS2_CAbstractIncidentGenerator
{
public:
    int m_fn_iCheck(IRS2_CAbstractCyclist*) override { return IRS2_eIncident_None; }
    void m_fn_vInit(IRS2_CAbstractRace*) override {}
};

class IRS2_CFlatTireGenerator : public IRS2_CAbstractIncidentGenerator
{
public:
    int m_fn_iCheck(IRS2_CAbstractCyclist* _poCyclist) override;
    void m_fn_vInit(IRS2_CAbstractRace* _poRace) override { m_fn_vDrawAll(_poRace); }
    // The rate of a rider: rain, and cobbles much more.
    static float s_fn_fGetRate(float _fRain, bool _bCobbles);
};

class IRS2_CFallGenerator : public IRS2_CAbstractIncidentGenerator
{
public:
    int m_fn_iCheck(IRS2_CAbstractCyclist* _poCyclist) override;
    void m_fn_vInit(IRS2_CAbstractRace* _poRace) override { m_fn_vDrawAll(_poRace); }

private:
    // How bad a fall is: 3 out (5 %), 2 injured (30 %), else 1.
    int m_fn_iDrawOutcome() const;
    // Records a fall; an injuring one is reported to the game.
    int m_fn_iRecordFall(const IRS2_CAbstractCyclist* _poCyclist);
};
