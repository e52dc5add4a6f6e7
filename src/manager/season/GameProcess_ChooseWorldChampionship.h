// GM2_CGameProcess_ChooseWorldChampionship ("Choose WorldChampionship"): where next year's world
// championships are held. In June three courses in three countries drawn by weight are
// shortlisted; in November one of them is chosen, its description copied into the first
// stages of the two world-championship races and the player told by news. A country that has
// hosted waits its years before it may host again. In the calendar's first year the course
// is fixed.
#pragma once

#include "core/signal/Slot.h"
#include "manager/base/GameProcess.h"

class GM2_CGameProcess_ChooseWorldChampionship : public GM2_CGameProcess
{
public:
    static constexpr int s_iNumCandidates = 3;
    // The calendar's first year and the course its championships are held on.
    static constexpr int s_iFirstYear = 2007;
    static constexpr const char* s_szFirstYearCourse = "Varese";
    // The host-country draw gives up after this many refused countries.
    static constexpr int s_iMaxRefusedCountries = 1000;

    GM2_CGameProcess_ChooseWorldChampionship();

    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);
    void m_fn_vOnMonthTurn(const SystemTime& _roNewDate);
    void m_fn_vOnInit();

    // Copies the course's description into the first stages of both championships and moves
    // their races to its country.
    void m_fn_vApplyCourse(int _iCourse);
    // On the November decision day, the fixed course of the first year.
    void m_fn_vChooseFirstYearCourse(const SystemTime& _roDate);
    // A country drawn by hosting weight among those not yet shortlisted that may host in
    // _iYear; it then waits its years from _iYear on.
    int m_fn_iDrawHostCountry(float _fTotalWeight, int _iYear);
    // One of the country's courses, at random.
    int m_fn_iDrawCourseInCountry(int _iCountry);

    int m_iShortlistMonth = 6;
    int m_iFinalChoiceMonth = 11;
    // -1 while a shortlist is being drawn.
    int m_aiCandidateCountry[s_iNumCandidates] = {-1, -1, -1};
    int m_aiCandidateCourse[s_iNumCandidates] = {};

private:
    void m_fn_vDrawShortlist(int _iYear);
    void m_fn_vMakeFinalChoice(int _iYear);
    // Announces a chosen course and starts its country's wait.
    void m_fn_vAnnounceChoice(int _iCourse, int _iYear);
    // When every draw was refused: the shortlistable country that may host soonest.
    int m_fn_iFallbackHostCountry(int _iYear);
    bool m_fn_bIsCandidate(int _iCountry) const;

    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oMonthTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
};
