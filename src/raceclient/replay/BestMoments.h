// The best moments of a watched road stage: attacks early in the stage, attacks of the riders
// of interest, passages at the roadside cameras and the finish. After the stage the show jumps
// through the replay from moment to moment, each with its camera and replay speed.
#pragma once

#include <memory>
#include <vector>

class IRC2_CCyclist;

// The kind of a moment chooses its camera.
enum IRC2_eBestMoment
{
    IRC2_eBestMoment_Near = 1,      // near camera zoomed in (the finish, the winner's attack)
    IRC2_eBestMoment_Telephoto = 2, // the finish telephoto
    IRC2_eBestMoment_Across = 3,    // across the road
    IRC2_eBestMoment_Follow = 4,
    IRC2_eBestMoment_Attack = 5,
    IRC2_eBestMoment_Roadside = 6,
};

struct IRC2_SBestMoment
{
    float m_fStart = 0.0f;
    float m_fEnd = 0.0f;
    IRC2_CCyclist* m_poCyclist = nullptr;
    float m_fSpeed = 1.0f;
    int m_iKind = 0;
};

class IRC2_CBestMomentsList
{
public:
    // Moments of one rider closer than this to each other are one.
    static constexpr float s_fDuplicateWindow = 100.0f;

    void m_fn_vAdd(const IRC2_SBestMoment& _roMoment) { m_vecMoments.push_back(std::make_unique<IRC2_SBestMoment>(_roMoment)); }
    // Whether a moment of the rider (of the kind, unless any kind: -1) starts after t - 100.
    bool m_fn_bHasDuplicate(float _fTime, const IRC2_CCyclist* _poCyclist, int _iKind) const;
    int m_fn_iGetNumMoments() const { return static_cast<int>(m_vecMoments.size()); }
    const IRC2_SBestMoment* m_fn_poGetMoment(int _iIndex) const
    {
        return _iIndex >= 0 && _iIndex < m_fn_iGetNumMoments() ? m_vecMoments[static_cast<std::size_t>(_iIndex)].get() : nullptr;
    }
    // Keeps the attack moments of the winner only: the latest, then each that starts more than
    // 500 s before the last kept; every other moment stays, in its order.
    void m_fn_vPruneAttacks(const IRC2_CCyclist* _poWinner);
    int m_bFinishAdded = 0;
    int m_bWinnerAdded = 0;

private:
    std::vector<std::unique_ptr<IRC2_SBestMoment>> m_vecMoments;
};
