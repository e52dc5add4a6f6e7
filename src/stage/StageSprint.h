// CStageSprint and CStageSound: the marks of a stage's profile that the race acts on at a
// distance: sprints, climbs and finishes, and the commentary triggers. Each knows its profile
// distance and, once the stage is built, its distance along the race path (-1 until then).
#pragma once

#include "scene/RefObject.h"

#include <string>

// The sprint types a stage may name (21): "null", "mountain_hc" ... "finish_ttt".
constexpr int STAGE_NUM_SPRINT_TYPES = 21;
const char* StageSprint_fnGetTypeName(int _iType);
bool StageSprint_fnIsKnownType(const std::string& _strType);
// Whether a type name begins with the prefix, compared over the shorter of the two: a name that
// is itself a beginning of the prefix passes too.
bool StageSprint_fnBeginsWith(const std::string& _strName, const std::string& _strPrefix);

class CStageSprint : public Scene_CRefObject
{
public:
    CStageSprint(const std::string& _strType, const std::string& _strName, float _fProfileDistance)
        : m_fProfileDistance(_fProfileDistance), m_strType(_strType), m_strName(_strName)
    {
    }

    const std::string& fnGetType() const { return m_strType; }
    const std::string& fnGetName() const { return m_strName; }
    float fnGetProfileDistance() const { return m_fProfileDistance; }
    void fnSetProfileDistance(float _fDistance) { m_fProfileDistance = _fDistance; }
    float fnGetSplineDistance() const { return m_fSplineDistance; }
    void fnSetSplineDistance(float _fDistance) { m_fSplineDistance = _fDistance; }

private:
    float m_fProfileDistance = -1.0f;
    float m_fSplineDistance = -1.0f;
    std::string m_strType;
    std::string m_strName;
};

class CStageSound : public Scene_CRefObject
{
public:
    CStageSound(const std::string& _strFile, const std::string& _strType, float _fProfileDistance)
        : m_strFile(_strFile), m_strType(_strType), m_fProfileDistance(_fProfileDistance)
    {
    }

    const std::string& fnGetFile() const { return m_strFile; }
    const std::string& fnGetType() const { return m_strType; }
    float fnGetProfileDistance() const { return m_fProfileDistance; }
    float fnGetSplineDistance() const { return m_fSplineDistance; }
    void fnSetSplineDistance(float _fDistance) { m_fSplineDistance = _fDistance; }
    bool fnIsPlayed() const { return m_bPlayed; }
    void fnSetPlayed(bool _bPlayed) { m_bPlayed = _bPlayed; }

private:
    std::string m_strFile;
    std::string m_strType;
    float m_fProfileDistance;
    float m_fSplineDistance = -1.0f;
    bool m_bPlayed = false;
};
