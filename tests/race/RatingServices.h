// The manager's rating services a race asks while it sets its riders up, answered simply: the
// effective value is the raw one plus the rendement, which is the home bonus; moral shifts a
// value by a fixed amount (or leaves it as it is); the day feeling is one value for all; one
// team is human and its riders' equipment is read from the given client database.
#pragma once

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "database/DatabaseData.h"

#include <array>
#include <vector>

class CRaceRatingServices
{
public:
    // How moral changes a value: value - 10 + moral, or not at all.
    enum class EMoral
    {
        Shifts,
        Plain,
    };

    CRaceRatingServices(DBS_CDatabaseData* _poClientDatabase, int _iHumanTeam, EMoral _eMoral = EMoral::Shifts)
        : m_poClientDatabase(_poClientDatabase), m_iHumanTeam(_iHumanTeam), m_eMoral(_eMoral)
    {
        m_oHomeSlot.m_fn_vSetDelegate(this, &CRaceRatingServices::m_fn_fHomeBonus);
        Reg_fnConnect(fn_poEvent_GetHomeBonus(), &m_oHomeSlot);
        m_oRendementSlot.m_fn_vSetDelegate(this, &CRaceRatingServices::m_fn_fRendement);
        Reg_fnConnect(fn_poEvent_GetCyclistRendement(), &m_oRendementSlot);
        m_oEffectiveSlot.m_fn_vSetDelegate(this, &CRaceRatingServices::m_fn_fEffective);
        Reg_fnConnect(fn_poEvent_GetEffectiveCarac(), &m_oEffectiveSlot);
        m_oMoralSlot.m_fn_vSetDelegate(this, &CRaceRatingServices::m_fn_fMoral);
        Reg_fnConnect(fn_poEvent_GetCaracWithMoral(), &m_oMoralSlot);
        m_oDayFeelingSlot.m_fn_vSetDelegate(this, &CRaceRatingServices::m_fn_iDayFeeling);
        Reg_fnConnect(fn_poEvent_GetCyclistDayFeeling(), &m_oDayFeelingSlot);
        m_oHumanSlot.m_fn_vSetDelegate(this, &CRaceRatingServices::m_fn_iIsHumanTeam);
        Reg_fnConnect(fn_poEvent_IsHumanTeam(), &m_oHumanSlot);
        m_oClientSlot.m_fn_vSetDelegate(this, &CRaceRatingServices::m_fn_poClientDatabase);
        Reg_fnConnect(fn_poEvent_GetClientDatabase(), &m_oClientSlot);
    }
    CRaceRatingServices(const CRaceRatingServices&) = delete;
    CRaceRatingServices& operator=(const CRaceRatingServices&) = delete;

    float m_fHomeBonus = 0.0f;
    int m_iDayFeeling = 0;
    int m_iNumMoralCalls = 0;
    std::vector<std::array<int, 3>> m_vecDayFeelingQueries;

private:
    float m_fn_fHomeBonus(DBS_CDatabaseData*, int, int) { return m_fHomeBonus; }
    float m_fn_fRendement(DBS_CDatabaseData*, int, int, float, float _fHome) { return _fHome; }
    float m_fn_fEffective(float _fValue, float _fRendement) { return _fValue + _fRendement; }
    float m_fn_fMoral(float _fValue, float _fMoral)
    {
        ++m_iNumMoralCalls;
        return m_eMoral == EMoral::Shifts ? _fValue - 10.0f + _fMoral : _fValue;
    }
    int m_fn_iDayFeeling(DBS_CDatabaseData*, int _iCyclist, int _iStage, int _iRange)
    {
        m_vecDayFeelingQueries.push_back({_iCyclist, _iStage, _iRange});
        return m_iDayFeeling;
    }
    int m_fn_iIsHumanTeam(int _iTeam) { return _iTeam == m_iHumanTeam; }
    DBS_CDatabaseData* m_fn_poClientDatabase() { return m_poClientDatabase; }

    DBS_CDatabaseData* m_poClientDatabase;
    int m_iHumanTeam;
    EMoral m_eMoral;
    Reg_CSlot<float(DBS_CDatabaseData*, int, int)> m_oHomeSlot;
    Reg_CSlot<float(DBS_CDatabaseData*, int, int, float, float)> m_oRendementSlot;
    Reg_CSlot<float(float, float)> m_oEffectiveSlot;
    Reg_CSlot<float(float, float)> m_oMoralSlot;
    Reg_CSlot<int(DBS_CDatabaseData*, int, int, int)> m_oDayFeelingSlot;
    Reg_CSlot<int(int)> m_oHumanSlot;
    Reg_CSlot<DBS_CDatabaseData*()> m_oClientSlot;
};
