// Blending of the active sequences of a model.
#include "scene/ControllerManager.h"

#include "scene/KeyframeController.h"
#include "scene/Object.h"

#include <algorithm>
#include <cmath>

// Active sequences are kept in a list with their priorities, weights and times, and Update turns
// that list into one pose. It first works out each sequence's share and track time, then samples
// the tracks, gathers the samples by object name and applies one result to each object. Activating
// and deactivating only change the list, so the model shows nothing of it until the next Update.
// Objects found by name are remembered, and a clone starts with that memory empty because the
// entries belong to the original's model.
Scene_CTimeController* Scene_CControllerManager::CreateClone() const
{
    auto* poCopy = new Scene_CControllerManager(*this);
    poCopy->m_mapObjects.clear();
    return poCopy;
}

// The pointer leads into m_vecActive, so it holds only until an entry is added or removed.
Scene_CControllerManager::SActive* Scene_CControllerManager::m_fn_poFind(const Scene_CControllerSequence* _poSequence)
{
    for (SActive& roActive : m_vecActive)
        if (roActive.m_spSequence.get() == _poSequence)
            return &roActive;
    return nullptr;
}

const Scene_CControllerManager::SActive* Scene_CControllerManager::m_fn_poFind(const Scene_CControllerSequence* _poSequence) const
{
    return const_cast<Scene_CControllerManager*>(this)->m_fn_poFind(_poSequence);
}

// A sequence already in the list keeps its running time unless told to start over, and takes the
// new priority and weight at once. If it is not easing out, _fEaseIn is ignored and an ease-in
// under way carries on.
bool Scene_CControllerManager::ActivateSequence(Scene_CControllerSequence* _poSequence, int _iPriority, bool _bStartOver,
                                                float _fWeight, float _fEaseIn)
{
    if (_poSequence == nullptr || !std::isfinite(_fWeight) || !std::isfinite(_fEaseIn))
        return false;
    SActive* poActive = m_fn_poFind(_poSequence);
    if (poActive == nullptr)
    {
        m_vecActive.emplace_back();
        poActive = &m_vecActive.back();
        poActive->m_spSequence = _poSequence;
        poActive->m_fStart = m_fn_fNow();
        poActive->m_fEaseIn = std::max(0.0f, _fEaseIn);
        poActive->m_fEaseInStart = m_fn_fNow();
    }
    else
    {
        if (_bStartOver)
            poActive->m_fStart = m_fn_fNow();
        // Coming back while easing out: ease in again from the start.
        if (poActive->m_bEasingOut)
        {
            poActive->m_bEasingOut = false;
            poActive->m_fEaseIn = std::max(0.0f, _fEaseIn);
            poActive->m_fEaseInStart = m_fn_fNow();
        }
    }
    poActive->m_iPriority = _iPriority;
    poActive->m_fWeight = std::max(0.0f, _fWeight);
    return true;
}

// An ease-out that is zero, negative or not finite removes the entry at once. Otherwise the entry
// stays in the list, still sampled, until m_fn_vComputeShares finds its factor down to 0 and drops
// it.
bool Scene_CControllerManager::DeactivateSequence(Scene_CControllerSequence* _poSequence, float _fEaseOut)
{
    SActive* poActive = m_fn_poFind(_poSequence);
    if (poActive == nullptr)
        return false;
    if (!(_fEaseOut > 0.0f) || !std::isfinite(_fEaseOut))
    {
        m_vecActive.erase(m_vecActive.begin() + (poActive - m_vecActive.data()));
        return true;
    }
    poActive->m_bEasingOut = true;
    poActive->m_fEaseOut = _fEaseOut;
    poActive->m_fEaseOutStart = m_fn_fNow();
    return true;
}

// The new sequence takes over the old one's priority, so both share one level, and starts from its
// beginning. With the old one fully in, the two factors always sum to 1 during the fade: a quarter
// of the way through they are 0.75 and 0.25.
bool Scene_CControllerManager::CrossFade(Scene_CControllerSequence* _poFrom, Scene_CControllerSequence* _poTo, float _fDuration)
{
    const SActive* poFrom = m_fn_poFind(_poFrom);
    if (poFrom == nullptr || _poTo == nullptr || _poFrom == _poTo)
        return false;
    // Read before DeactivateSequence, which erases the entry when the duration is 0 and would
    // leave poFrom dangling.
    const int iPriority = poFrom->m_iPriority;
    DeactivateSequence(_poFrom, _fDuration);
    return ActivateSequence(_poTo, iPriority, true, 1.0f, _fDuration);
}

void Scene_CControllerManager::DeactivateAll() { m_vecActive.clear(); }

// The last time is forgotten too, which DeactivateAll leaves in place, so later Updates need not
// continue from it. The remembered objects stay.
void Scene_CControllerManager::Reset()
{
    m_vecActive.clear();
    m_fLastTime = s_fNoTime;
}

// The share is the one worked out by the last Update, so a change of weight or priority since then
// does not show yet. An inactive sequence gives 0, as does an active one left without a share.
float Scene_CControllerManager::GetBlendShare(const Scene_CControllerSequence* _poSequence) const
{
    const SActive* poActive = m_fn_poFind(_poSequence);
    return poActive != nullptr ? poActive->m_fShare : 0.0f;
}

float Scene_CControllerManager::GetTrackTime(const Scene_CControllerSequence* _poSequence) const
{
    const SActive* poActive = m_fn_poFind(_poSequence);
    return poActive != nullptr ? poActive->m_fTrackTime : 0.0f;
}

// The first loop fixes the times, drops finished sequences and closes the gaps they leave; the
// second deals out a total of at most 1 by priority.
void Scene_CControllerManager::m_fn_vComputeShares(float _fTime)
{
    // Ease factors, and the sequences done easing out leave.
    std::vector<float> vecEase(m_vecActive.size(), 1.0f);
    std::size_t uiKept = 0;
    for (std::size_t i = 0; i < m_vecActive.size(); ++i)
    {
        SActive& roActive = m_vecActive[i];
        // A start still unset takes the time of this Update, so the sequence begins at its own
        // time 0 whatever the clock reads. The ease times below are treated alike.
        if (roActive.m_fStart == s_fNoTime)
            roActive.m_fStart = _fTime;
        if (roActive.m_fEaseInStart == s_fNoTime)
            roActive.m_fEaseInStart = _fTime;
        if (roActive.m_bEasingOut && roActive.m_fEaseOutStart == s_fNoTime)
            roActive.m_fEaseOutStart = _fTime;
        float fEase = 1.0f;
        if (roActive.m_fEaseIn > 0.0f)
            fEase = std::clamp((_fTime - roActive.m_fEaseInStart) / roActive.m_fEaseIn, 0.0f, 1.0f);
        if (roActive.m_bEasingOut)
        {
            const float fOut = 1.0f - (_fTime - roActive.m_fEaseOutStart) / roActive.m_fEaseOut;
            if (fOut <= 0.0f)
                continue;
            // The smaller factor wins, so a sequence stopped while still easing in does not jump
            // up first: 0.4 on the way in and 0.9 on the way out give 0.4.
            fEase = std::min(fEase, fOut);
        }
        roActive.m_fTrackTime = roActive.m_spSequence->GetTrackTime(_fTime - roActive.m_fStart);
        // uiKept is never above i, so only places already dealt with are overwritten. Eases and
        // entries move down together and stay matched by index.
        vecEase[uiKept] = fEase;
        if (uiKept != i)
            m_vecActive[uiKept] = std::move(roActive);
        ++uiKept;
    }
    m_vecActive.resize(uiKept);
    vecEase.resize(uiKept);

    // Priorities from the highest: a level takes what is left in proportion to its ease (all
    // of it once its sequences are fully in), shared among them by weight × ease.
    std::vector<int> vecPriorities;
    for (const SActive& roActive : m_vecActive)
        vecPriorities.push_back(roActive.m_iPriority);
    std::sort(vecPriorities.begin(), vecPriorities.end(), std::greater<int>());
    vecPriorities.erase(std::unique(vecPriorities.begin(), vecPriorities.end()), vecPriorities.end());
    float fLeft = 1.0f;
    for (const int iPriority : vecPriorities)
    {
        float fEaseSum = 0.0f;
        float fWeightSum = 0.0f;
        for (std::size_t i = 0; i < m_vecActive.size(); ++i)
            if (m_vecActive[i].m_iPriority == iPriority)
            {
                fEaseSum += vecEase[i];
                fWeightSum += m_vecActive[i].m_fWeight * vecEase[i];
            }
        // If the top level has one sequence at ease 0.25, it takes 0.25 and leaves 0.75. Two
        // sequences fully in on the next level, with weights 2 and 1, then get 0.5 and 0.25, and
        // lower levels get nothing.
        const float fLevel = fLeft * std::min(1.0f, fEaseSum);
        for (std::size_t i = 0; i < m_vecActive.size(); ++i)
            if (m_vecActive[i].m_iPriority == iPriority)
                m_vecActive[i].m_fShare = fWeightSum > 0.0f ? fLevel * m_vecActive[i].m_fWeight * vecEase[i] / fWeightSum : 0.0f;
        fLeft -= fLevel;
    }
}

// The memory is keyed by name alone, so a manager has to keep to one root. A name that is not
// found is remembered as null, which spares a search of the whole tree at each Update, but an
// object given that name later is not picked up while the entry stands.
Scene_CObject* Scene_CControllerManager::m_fn_poFindObject(Scene_CObject& _roRoot, const std::string& _strName)
{
    if (_roRoot.GetName() == _strName)
        return &_roRoot;
    const auto it = m_mapObjects.find(_strName);
    if (it != m_mapObjects.end())
        return it->second.get();
    Scene_CObject* poObject = _roRoot.GetObjectByName(_strName);
    m_mapObjects.emplace(_strName, poObject);
    return poObject;
}

void Scene_CControllerManager::Update(float _fTime, Scene_CObject* _poTarget)
{
    Scene_CTimeController::Update(_fTime, _poTarget);
    m_fn_vComputeShares(_fTime);
    m_fLastTime = _fTime;
    // Without a target the shares, track times and last time have still moved on; only the posing
    // is left out.
    if (_poTarget == nullptr)
        return;

    // Per animated object: the samples of the sequences that animate it, weighed by their shares
    // (made to sum to 1 among those sequences).
    struct SPart
    {
        Scene_CKeyframeData::SSample m_oSample;
        float m_fShare;
    };
    // Samples are gathered before anything is applied, so that an object animated by several
    // sequences gets one blend of them all.
    std::map<std::string, std::vector<SPart>> mapParts;
    for (const SActive& roActive : m_vecActive)
    {
        if (!(roActive.m_fShare > 0.0f))
            continue;
        for (const Scene_CControllerSequence::STrack& roTrack : roActive.m_spSequence->GetTracks())
            mapParts[roTrack.m_strObject].push_back({roTrack.m_spData->Sample(roActive.m_fTrackTime), roActive.m_fShare});
    }
    for (const auto& [strName, rvecParts] : mapParts)
    {
        Scene_CObject* poObject = m_fn_poFindObject(*_poTarget, strName);
        if (poObject == nullptr)
            continue;
        // A lone sample is applied in full whatever its share, since a share divided by itself is
        // 1. A sequence easing in with nothing beside it therefore shows its whole pose from the
        // first share above 0.
        if (rvecParts.size() == 1)
        {
            Scene_CKeyframeController::s_fn_vApply(rvecParts.front().m_oSample, *poObject);
            continue;
        }
        Scene_CKeyframeData::SSample oBlend;
        // Translation, rotation and scale each have their own sum of shares, because a sample may
        // lack some of them. With shares 0.6 and 0.3 where only the second has a scale, that scale
        // is divided by 0.3 and comes through whole.
        float afSum[3] = {0.0f, 0.0f, 0.0f};
        Scene_CQuaternion oFirst;
        // The blend is a running sum, so rotation and scale have to start from zero, not from an
        // identity.
        oBlend.m_oRotate = Scene_CQuaternion(0.0f, 0.0f, 0.0f, 0.0f);
        oBlend.m_fScale = 0.0f;
        for (const SPart& roPart : rvecParts)
        {
            const Scene_CKeyframeData::SSample& roSample = roPart.m_oSample;
            if (roSample.m_bHasTranslate)
            {
                oBlend.m_oTranslate += roSample.m_oTranslate * roPart.m_fShare;
                afSum[0] += roPart.m_fShare;
            }
            if (roSample.m_bHasRotate)
            {
                // q and -q are one rotation: add each on the side of the first.
                if (afSum[1] == 0.0f)
                    oFirst = roSample.m_oRotate;
                // Without the flip, q and -q at equal shares would cancel to a zero quaternion,
                // which is no rotation.
                const float fSign = oFirst.Dot(roSample.m_oRotate) < 0.0f ? -roPart.m_fShare : roPart.m_fShare;
                oBlend.m_oRotate.w += roSample.m_oRotate.w * fSign;
                oBlend.m_oRotate.x += roSample.m_oRotate.x * fSign;
                oBlend.m_oRotate.y += roSample.m_oRotate.y * fSign;
                oBlend.m_oRotate.z += roSample.m_oRotate.z * fSign;
                afSum[1] += roPart.m_fShare;
            }
            if (roSample.m_bHasScale)
            {
                oBlend.m_fScale += roSample.m_fScale * roPart.m_fShare;
                afSum[2] += roPart.m_fShare;
            }
        }
        oBlend.m_bHasTranslate = afSum[0] > 0.0f;
        oBlend.m_bHasRotate = afSum[1] > 0.0f;
        oBlend.m_bHasScale = afSum[2] > 0.0f;
        if (oBlend.m_bHasTranslate)
            oBlend.m_oTranslate = oBlend.m_oTranslate / afSum[0];
        // Bringing the sum back to unit length also takes out the total share, so no division by
        // afSum[1] is needed.
        if (oBlend.m_bHasRotate)
            oBlend.m_oRotate.Normalize();
        if (oBlend.m_bHasScale)
            oBlend.m_fScale /= afSum[2];
        Scene_CKeyframeController::s_fn_vApply(oBlend, *poObject);
    }
}
