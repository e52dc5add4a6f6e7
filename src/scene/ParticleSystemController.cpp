// Particle systems: ageing, births, modifiers and motion.
#include "scene/ParticleSystemController.h"

#include <algorithm>
#include <cmath>

// Runs a particle system from a controller on its geometry. Positions, colours and sizes lie in
// the geometry's data, while velocities, ages, lives and radii lie here; one index names the same
// particle in all seven lists, so births and deaths must change them together. An update first
// refreshes the system's placement, then ages, gives births, applies the modifiers and moves, in
// that order. Emit adds particles outside an update by the same path, using the placement the last
// update stored. The data is looked up through the target at each call and is null when the target
// has none of the right type.
Scene_CParticleSystemController::Scene_CParticleSystemController(int _iMaxParticles, bool _bWorldSpace)
    : m_iMaxParticles(std::clamp(_iMaxParticles, 0, 65536 / 4)), m_bWorldSpace(_bWorldSpace)
{
}

Scene_CParticles* Scene_CParticleSystemController::s_fn_poCreateSystem(int _iMaxParticles, bool _bWorldSpace)
{
    auto* poData = new Scene_CParticlesData();
    poData->m_eConsistency = Scene_CGeometryData::eVolatile;
    auto* poSystem = new Scene_CParticles(poData);
    poSystem->AddController(new Scene_CParticleSystemController(_iMaxParticles, _bWorldSpace));
    return poSystem;
}

Scene_CParticleSystemController* Scene_CParticleSystemController::s_fn_poFind(const Scene_CObject& _roSystem)
{
    for (const Scene_TPointer<Scene_CTimeController>& rspController : _roSystem.GetControllers())
        if (auto* poController = dynamic_cast<Scene_CParticleSystemController*>(rspController.get()))
            return poController;
    return nullptr;
}

bool Scene_CParticleSystemController::TargetIsRequiredType(const Scene_CObject* _poTarget) const
{
    const auto* poParticles = Scene_fn_poDynamicCast<const Scene_CParticles>(_poTarget);
    // A particle geometry without particle data is refused too, as there would be nothing to write
    // positions to.
    return poParticles != nullptr && poParticles->GetParticlesData() != nullptr;
}

Scene_CParticlesData* Scene_CParticleSystemController::GetData() const
{
    auto* poParticles = Scene_fn_poDynamicCast<Scene_CParticles>(GetTarget());
    return poParticles != nullptr ? poParticles->GetParticlesData() : nullptr;
}

Scene_CParticleEmitter* Scene_CParticleSystemController::GetEmitter(const std::string& _strName) const
{
    // With several emitters of one name, the first one added is found.
    for (const Scene_TPointer<Scene_CParticleEmitter>& rspEmitter : m_vecEmitters)
        if (rspEmitter->GetName() == _strName)
            return rspEmitter.get();
    return nullptr;
}

Scene_CParticleModifier* Scene_CParticleSystemController::GetModifier(const std::string& _strName) const
{
    for (const Scene_TPointer<Scene_CParticleModifier>& rspModifier : m_vecModifiers)
        if (rspModifier->GetName() == _strName)
            return rspModifier.get();
    return nullptr;
}

bool Scene_CParticleSystemController::RemoveModifier(const std::string& _strName)
{
    const auto it = std::find_if(m_vecModifiers.begin(), m_vecModifiers.end(),
                                 [&](const Scene_TPointer<Scene_CParticleModifier>& rspModifier) { return rspModifier->GetName() == _strName; });
    if (it == m_vecModifiers.end())
        return false;
    // Only the first match goes. The others keep their order, which counts because modifiers are
    // applied in list order.
    m_vecModifiers.erase(it);
    return true;
}

// Needs data whose lists are as long as those here, and at least one particle. Indices are not
// stable: with five particles, the death of number 1 moves number 4 into its place, so an index
// from Emit may name another particle after later ageing. Killing the last one copies it onto
// itself before it is removed.
void Scene_CParticleSystemController::m_fn_vKill(std::size_t _uiIndex)
{
    // The last particle takes the place of the dead one: order does not matter to the drawing.
    Scene_CParticlesData& roData = *GetData();
    const std::size_t uiLast = m_vecAges.size() - 1;
    m_vecVelocities[_uiIndex] = m_vecVelocities[uiLast];
    m_vecAges[_uiIndex] = m_vecAges[uiLast];
    m_vecLives[_uiIndex] = m_vecLives[uiLast];
    m_vecRadii[_uiIndex] = m_vecRadii[uiLast];
    roData.m_vecPositions[_uiIndex] = roData.m_vecPositions[uiLast];
    roData.m_vecColors[_uiIndex] = roData.m_vecColors[uiLast];
    roData.m_vecSizes[_uiIndex] = roData.m_vecSizes[uiLast];
    for (auto* pvec : {&m_vecAges, &m_vecLives, &m_vecRadii, &roData.m_vecSizes})
        pvec->pop_back();
    m_vecVelocities.pop_back();
    roData.m_vecPositions.pop_back();
    roData.m_vecColors.pop_back();
}

void Scene_CParticleSystemController::m_fn_vAge(float _fDelta)
{
    // The index moves on only past a survivor; stepping after a kill as well would leave the
    // particle moved into the gap unaged for this step.
    for (std::size_t i = 0; i < m_vecAges.size();)
    {
        m_vecAges[i] += _fDelta;
        // A particle whose age just equals its life still stands, and goes at the next step longer
        // than zero.
        if (m_vecAges[i] > m_vecLives[i])
            m_fn_vKill(i); // the particle now at i is aged on the next turn
        else
            ++i;
    }
}

void Scene_CParticleSystemController::m_fn_vAdd(const Scene_CParticleEmitter::SBirth& _roBirth, const Scene_CTransform& _roToSystem)
{
    Scene_CParticlesData& roData = *GetData();
    roData.m_vecPositions.push_back(_roToSystem * _roBirth.m_oPosition);
    roData.m_vecColors.push_back(_roBirth.m_oColor);
    roData.m_vecSizes.push_back(2.0f * _roBirth.m_fRadius);
    // A velocity takes the rotation and scale but not the translation: under a scale of 2 a speed
    // of 3 becomes 6, wherever the emitter's object stands.
    m_vecVelocities.push_back((_roToSystem.m_oRotate * _roBirth.m_oVelocity) * _roToSystem.m_fScale);
    m_vecAges.push_back(0.0f);
    m_vecLives.push_back(_roBirth.m_fLife);
    m_vecRadii.push_back(_roBirth.m_fRadius);
}

Scene_CTransform Scene_CParticleSystemController::m_fn_oEmitterToSystem(const Scene_CParticleEmitter& _roEmitter) const
{
    const Scene_CObject* poObject = _roEmitter.GetEmitterObject();
    // An emitter without object already works in the system's space. Otherwise the way leads from
    // the object to the world and from there into the system.
    return poObject != nullptr ? m_oWorldToSystem * poObject->GetWorldTransform() : Scene_CTransform();
}

int Scene_CParticleSystemController::Emit(Scene_CParticleEmitter& _roEmitter, int _iCount)
{
    Scene_CParticlesData* poData = GetData();
    // All or nothing: with 10 places left, a request for 12 gives no particle and -1, whereas
    // Update takes as many as fit. Missing data or a count of zero or less gives -1 too.
    if (poData == nullptr || _iCount <= 0 || GetParticleCount() + _iCount > m_iMaxParticles)
        return -1;
    // New particles go to the end of the lists, so the births have the indices from this one up to
    // this one plus _iCount - 1.
    const int iFirst = GetParticleCount();
    const Scene_CTransform oToSystem = m_fn_oEmitterToSystem(_roEmitter);
    for (int i = 0; i < _iCount; ++i)
        m_fn_vAdd(_roEmitter.Emit(), oToSystem);
    // A system frozen right after this call gets no later refresh from Update, so the bound and
    // the change mark are brought up to date here.
    poData->UpdateBound();
    poData->MarkAsChanged(Scene_CGeometryData::ePositions | Scene_CGeometryData::eColors);
    return iFirst;
}

void Scene_CParticleSystemController::Update(float _fTime, Scene_CObject* _poTarget)
{
    Scene_CTimeController::Update(_fTime, _poTarget);
    Scene_CParticlesData* poData = GetData();
    // The placement below comes from _poTarget but the data from GetTarget, so the two must be the
    // same object.
    if (m_bFrozen || poData == nullptr || _poTarget != GetTarget() || !std::isfinite(_fTime))
        return;
    // Data made elsewhere, or shared with a clone, may not match the particles kept here.
    if (poData->m_vecPositions.size() != m_vecAges.size() || poData->m_vecColors.size() != m_vecAges.size() ||
        poData->m_vecSizes.size() != m_vecAges.size())
    {
        // The lists kept here set the length: surplus entries in the data are cut and missing ones
        // are filled in, since the loops below index both by the same number.
        poData->m_vecPositions.resize(m_vecAges.size());
        poData->m_vecColors.resize(m_vecAges.size());
        poData->m_vecSizes.resize(m_vecAges.size());
    }
    // The first update has no earlier time to measure from, so its step is 0. Time running
    // backwards also gives 0, so that ages never fall.
    const float fDelta = m_bStarted ? std::max(0.0f, _fTime - m_fLastTime) : 0.0f;
    // The old placement is saved before it is overwritten, as the world-space correction below
    // needs both.
    const Scene_CTransform oPreviousWorld = m_oSystemWorld;
    // Controllers run before their target's world placement is brought up to date: it is
    // computed here from the parent's, which is.
    m_oSystemWorld = _poTarget->GetParentWorldTransform() * _poTarget->GetLocalTransform();
    m_oWorldToSystem = m_oSystemWorld.Inverse();
    // World-space particles stay where they are in the world when the system moves.
    if (m_bWorldSpace && m_bStarted && !(oPreviousWorld == m_oSystemWorld))
    {
        // Leads from the old system space through the world into the new one. If the system moves
        // 5 along x without rotation or scale, a particle at x = 0 goes to x = -5 and so keeps its
        // place in the world.
        const Scene_CTransform oMove = m_oWorldToSystem * oPreviousWorld;
        for (std::size_t i = 0; i < m_vecAges.size(); ++i)
        {
            poData->m_vecPositions[i] = oMove * poData->m_vecPositions[i];
            m_vecVelocities[i] = (oMove.m_oRotate * m_vecVelocities[i]) * oMove.m_fScale;
        }
    }

    // Ageing comes before the births, so that the dead free their places and the newborn leave
    // this step with age 0.
    m_fn_vAge(fDelta);
    for (const Scene_TPointer<Scene_CParticleEmitter>& rspEmitter : m_vecEmitters)
    {
        // Emitters earlier in the list fill the free places first. Births that find no room are
        // lost, since TakeBirths has already taken them off its account.
        const int iBirths = std::min(rspEmitter->TakeBirths(m_fLastTime, _fTime), m_iMaxParticles - GetParticleCount());
        const Scene_CTransform oToSystem = m_fn_oEmitterToSystem(*rspEmitter);
        for (int i = 0; i < iBirths; ++i)
            m_fn_vAdd(rspEmitter->Emit(), oToSystem);
    }
    Scene_SParticleState oState{*poData, m_vecVelocities, m_vecAges, m_vecLives, m_vecRadii, m_oWorldToSystem};
    for (const Scene_TPointer<Scene_CParticleModifier>& rspModifier : m_vecModifiers)
        rspModifier->Apply(oState, fDelta);
    // Motion uses the velocities the modifiers have just changed, and carries the newborn along
    // for the whole step too.
    for (std::size_t i = 0; i < m_vecAges.size(); ++i)
        poData->m_vecPositions[i] += m_vecVelocities[i] * fDelta;

    poData->SetActiveVertexCount(-1);
    poData->UpdateBound();
    poData->MarkAsChanged(Scene_CGeometryData::ePositions | Scene_CGeometryData::eColors);
    // Stored only now, because the births above are counted from the previous time.
    m_fLastTime = _fTime;
    m_bStarted = true;
}
