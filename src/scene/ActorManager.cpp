// Actors: reading actor files, target animations and copies.
#include "scene/ActorManager.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/file/InstallationFiles.h"
#include "core/xml/XmlDocument.h"
#include "scene/Stream.h"

#include <cmath>
#include <filesystem>
#include <set>

namespace
{
// Reports the reason and answers null, so that each failing step of the file's Create is a single
// return.
Scene_CActorManager* fnRefuse(const char* _szFile, const std::string& _strWhy)
{
    VZ_REPORT("actor file", Basic_fnFormat("Actor %s cannot be loaded: %s", _szFile, _strWhy.c_str()));
    return nullptr;
}
} // namespace

// Builds an actor in three stages: the root's attributes, the model, then each Sequence element.
// Nothing is attached to the model until all files have been read; the other Create then assembles
// the actor.
Scene_CActorManager* Scene_CActorManager::Create(const char* _szFile)
{
    if (_szFile == nullptr)
        return fnRefuse("(null)", "no file name");
    TiXmlDocument oDocument;
    if (!oDocument.LoadFile(_szFile))
    {
        File_fnNoteIfInstallationFile(_szFile, "actor");
        return fnRefuse(_szFile, oDocument.ErrorDesc());
    }
    const TiXmlElement oRoot = oDocument.RootElement();
    if (std::string(oRoot.Value()) != "Actor")
        return fnRefuse(_szFile, "the root element is not Actor");
    const char* szModel = oRoot.Attribute("model");
    if (szModel == nullptr || *szModel == '\0')
        return fnRefuse(_szFile, "no model");
    float fCrossFade = s_fDefaultCrossFade;
    // A missing crossfade keeps the default, but one that is present and malformed, infinite, not
    // a number or negative refuses the whole actor.
    if (oRoot.Attribute("crossfade") != nullptr &&
        (oRoot.QueryFloatAttribute("crossfade", &fCrossFade) != TIXML_SUCCESS || !std::isfinite(fCrossFade) || fCrossFade < 0.0f))
        return fnRefuse(_szFile, "a crossfade that is not a number of seconds");

    // The model and sequence files are named relative to the actor file's folder, not to the
    // working directory.
    const std::filesystem::path oFolder = std::filesystem::path(_szFile).parent_path();
    Scene_CStream oModel;
    if (!oModel.Load((oFolder / szModel).string().c_str()) || oModel.GetObjectAt(0) == nullptr)
        return fnRefuse(_szFile, Basic_fnFormat("the model %s is not a scene", szModel));

    std::vector<Scene_TPointer<Scene_CControllerSequence>> vecSequences;
    for (TiXmlElement oSequence = oRoot.FirstChildElement("Sequence"); oSequence; oSequence = oSequence.NextSiblingElement("Sequence"))
    {
        // Tested before the element is read, so exactly s_iMaxSequences are accepted and the next
        // one refuses the file.
        if (static_cast<int>(vecSequences.size()) >= s_iMaxSequences)
            return fnRefuse(_szFile, "too many sequences");
        int iId = -1;
        const char* szName = oSequence.Attribute("name");
        const char* szKf = oSequence.Attribute("file");
        if (oSequence.QueryIntAttribute("id", &iId) != TIXML_SUCCESS || iId < 0)
            return fnRefuse(_szFile, Basic_fnFormat("a sequence without an id at line %d", oSequence.LineNum()));
        if (szName == nullptr || szKf == nullptr || *szKf == '\0')
            return fnRefuse(_szFile, Basic_fnFormat("a sequence without a name or a file at line %d", oSequence.LineNum()));
        Scene_CStream oKf;
        Scene_CControllerSequence* poSequence = oKf.Load((oFolder / szKf).string().c_str()) ? oKf.GetSequenceAt(0) : nullptr;
        if (poSequence == nullptr)
            return fnRefuse(_szFile, Basic_fnFormat("the sequence file %s holds no sequence", szKf));
        // The actor file names the sequence: its id and name are the ones the game asks for.
        poSequence->SetId(static_cast<std::uint32_t>(iId));
        poSequence->SetName(szName);
        // The pointer is stored while oKf still exists; the stream is destroyed at the end of each
        // pass, and the list is what carries the sequence on to the actor.
        vecSequences.emplace_back(poSequence);
    }
    Scene_CActorManager* poActor = Create(oModel.GetObjectAt(0), std::move(vecSequences), fCrossFade);
    // The model and each sequence were checked above, so a repeated id is the one cause left for a
    // null here. The inner Create reports it without a file name; this adds the name.
    return poActor != nullptr ? poActor : fnRefuse(_szFile, "two sequences of one id");
}

Scene_CActorManager* Scene_CActorManager::Create(Scene_CObject* _poModel, std::vector<Scene_TPointer<Scene_CControllerSequence>> _vecSequences,
                                                 float _fCrossFade)
{
    // Checks ids and model before allocating anything, so a refusal leaves the model untouched. An
    // insert into the set fails for an id already there: ids 1, 2, 1 stop at the third.
    std::set<std::uint32_t> setIds;
    for (const Scene_TPointer<Scene_CControllerSequence>& rspSequence : _vecSequences)
        if (!rspSequence || !setIds.insert(rspSequence->GetId()).second)
        {
            VZ_REPORT("unique sequence ids", "Actor : two sequences of one id, or none");
            return nullptr;
        }
    if (!VZ_CHECK(_poModel != nullptr, "Actor : no model"))
        return nullptr;
    auto* poActor = new Scene_CActorManager();
    poActor->m_spModel = _poModel;
    poActor->m_vecSequences = std::move(_vecSequences);
    // An unusable crossfade falls back to the default here, whereas the file's Create refuses it.
    poActor->m_fCrossFade = std::isfinite(_fCrossFade) && _fCrossFade >= 0.0f ? _fCrossFade : s_fDefaultCrossFade;
    poActor->m_spControllers = new Scene_CControllerManager();
    // Attaching the manager to the model changes the caller's object, and it is what lets Clone
    // find a manager among the controllers of the copied model.
    _poModel->AddController(poActor->m_spControllers.get());
    return poActor;
}

// The copy gets its own model but takes over the list of sequence pointers. The current target is
// not copied, so the copy's first SetTargetAnimation does not fade from what the original was
// playing.
Scene_CActorManager* Scene_CActorManager::Clone() const
{
    auto* poCopy = new Scene_CActorManager();
    poCopy->m_vecSequences = m_vecSequences;
    poCopy->m_fCrossFade = m_fCrossFade;
    poCopy->m_spModel = m_spModel->Clone(Scene_CObject::eCloneExact);
    // The clone's root carries a copy of this actor's controller manager: it is the copy's.
    for (const Scene_TPointer<Scene_CTimeController>& rspController : poCopy->m_spModel->GetControllers())
        if (auto* poManager = dynamic_cast<Scene_CControllerManager*>(rspController.get()))
            poCopy->m_spControllers = poManager;
    // Covers a cloned model that carries no controller manager; the methods that play sequences
    // use m_spControllers without testing it.
    if (!poCopy->m_spControllers)
    {
        poCopy->m_spControllers = new Scene_CControllerManager();
        poCopy->m_spModel->AddController(poCopy->m_spControllers.get());
    }
    poCopy->m_spControllers->Reset();
    return poCopy;
}

Scene_CControllerSequence* Scene_CActorManager::GetSequenceAt(int _iIndex) const
{
    return _iIndex >= 0 && _iIndex < GetSequenceCount() ? m_vecSequences[static_cast<std::size_t>(_iIndex)].get() : nullptr;
}

Scene_CControllerSequence* Scene_CActorManager::GetSequence(std::uint32_t _uiId) const
{
    // Create refuses repeated ids, so the first match is the only one.
    for (const Scene_TPointer<Scene_CControllerSequence>& rspSequence : m_vecSequences)
        if (rspSequence->GetId() == _uiId)
            return rspSequence.get();
    return nullptr;
}

bool Scene_CActorManager::ActivateSequence(std::uint32_t _uiId, int _iPriority, bool _bStartOver, float _fWeight, float _fEaseIn)
{
    // An id the actor lacks is handed on as a null sequence, so the result for it is decided by
    // the controller manager.
    return m_spControllers->ActivateSequence(GetSequence(_uiId), _iPriority, _bStartOver, _fWeight, _fEaseIn);
}

bool Scene_CActorManager::DeactivateSequence(std::uint32_t _uiId, float _fEaseOut)
{
    return m_spControllers->DeactivateSequence(GetSequence(_uiId), _fEaseOut);
}

// Switches from the last target to a new one by a cross-fade or a direct cut. An unknown id
// answers false before anything changes, so the current animation goes on.
bool Scene_CActorManager::SetTargetAnimation(std::uint32_t _uiId, float _fCrossFade)
{
    Scene_CControllerSequence* poTarget = GetSequence(_uiId);
    if (poTarget == nullptr)
        return false;
    // Asking again for the target that is already playing neither restarts it nor begins another
    // fade, so the call can be repeated freely.
    if (_uiId == m_uiTarget && m_spControllers->IsActive(poTarget))
        return true;
    Scene_CControllerSequence* poPlaying = m_uiTarget != s_uiNoSequence ? GetSequence(m_uiTarget) : nullptr;
    // A negative time means the actor's own crossfade, while 0 asks for a direct cut.
    const float fCrossFade = _fCrossFade >= 0.0f ? _fCrossFade : m_fCrossFade;
    // Stored after poPlaying is looked up, which needs the old target. It stays set even if the
    // controller manager then answers false.
    m_uiTarget = _uiId;
    if (poPlaying != nullptr && m_spControllers->IsActive(poPlaying) && fCrossFade > 0.0f)
        return m_spControllers->CrossFade(poPlaying, poTarget, fCrossFade);
    // The old sequence is stopped before the new one starts. When the target is asked for again
    // after it went inactive, both are the same sequence, and the reverse order would stop what
    // was just started.
    if (poPlaying != nullptr)
        m_spControllers->DeactivateSequence(poPlaying);
    return m_spControllers->ActivateSequence(poTarget, 0, true);
}

void Scene_CActorManager::Update(float _fTime) { m_spControllers->Update(_fTime, m_spModel.get()); }

void Scene_CActorManager::Reset()
{
    m_spControllers->Reset();
    // Forgets the target too, so that the next SetTargetAnimation finds no earlier sequence to
    // fade from or stop.
    m_uiTarget = s_uiNoSequence;
}
