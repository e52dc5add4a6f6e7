// The base of everything placed in a scene: a name, a local placement (rotation, translation,
// uniform scale), the world placement and bound the last update left, render properties, extra
// data, controllers and the application-culled flag.
#pragma once

#include "scene/Bound.h"
#include "scene/ExtraData.h"
#include "scene/Kind.h"
#include "scene/Point3.h"
#include "scene/PropertyState.h"
#include "scene/RefObject.h"
#include "scene/TimeController.h"
#include "scene/Transform.h"

#include <functional>
#include <string>
#include <vector>

class Scene_CNode;
class Scene_CLight;
class Scene_CGeometry;
class Scene_CCuller;

class Scene_CObject : public Scene_CRefObject
{
public:
    static const Scene_CKind s_oKind;
    virtual const Scene_CKind& GetKind() const { return s_oKind; }
    bool IsKindOf(const Scene_CKind& _roKind) const { return GetKind().IsKindOf(_roKind); }
    bool IsExactKind(const Scene_CKind& _roKind) const { return &GetKind() == &_roKind; }

    // How a clone names its objects: as the source, or with a suffix that makes them unique.
    enum ECloneNames
    {
        eCloneExact,
        eCloneUnique,
    };

    Scene_CObject() = default;
    // A copy has the placement, name, properties and extra data of its source, copies of its
    // controllers aimed at the copy, and no parent.
    Scene_CObject(const Scene_CObject& _roOther);
    Scene_CObject& operator=(const Scene_CObject&) = delete;

    const std::string& GetName() const { return m_strName; }
    void SetName(const std::string& _strName) { m_strName = _strName; }
    Scene_CNode* GetParent() const { return m_poParent != nullptr ? m_poParent->AsNode() : nullptr; }
    // The parent's world placement; the identity without a parent.
    Scene_CTransform GetParentWorldTransform() const { return m_poParent != nullptr ? m_poParent->m_oWorld : Scene_CTransform(); }

    const Scene_CPoint3& GetTranslate() const { return m_oLocal.m_oTranslate; }
    void SetTranslate(const Scene_CPoint3& _roTranslate) { m_oLocal.m_oTranslate = _roTranslate; }
    const Scene_CMatrix3& GetRotate() const { return m_oLocal.m_oRotate; }
    void SetRotate(const Scene_CMatrix3& _roRotate) { m_oLocal.m_oRotate = _roRotate; }
    float GetScale() const { return m_oLocal.m_fScale; }
    void SetScale(float _fScale) { m_oLocal.m_fScale = _fScale; }
    const Scene_CTransform& GetLocalTransform() const { return m_oLocal; }
    // The world placement and bound as the last Update left them.
    const Scene_CPoint3& GetWorldTranslate() const { return m_oWorld.m_oTranslate; }
    const Scene_CMatrix3& GetWorldRotate() const { return m_oWorld.m_oRotate; }
    float GetWorldScale() const { return m_oWorld.m_fScale; }
    const Scene_CTransform& GetWorldTransform() const { return m_oWorld; }
    const Scene_CBound& GetWorldBound() const { return m_oWorldBound; }
    // A bound in the object's own space used in place of the computed one, or none.
    void SetFixedBound(const Scene_CBound& _roBound);
    void ClearFixedBound() { m_bFixedBound = false; }
    bool HasFixedBound() const { return m_bFixedBound; }
    const Scene_CBound& GetFixedBound() const { return m_oFixedBound; }

    // An application-culled object and its subtree are neither drawn nor, unless asked, picked.
    bool GetAppCulled() const { return m_bAppCulled; }
    void SetAppCulled(bool _bAppCulled) { m_bAppCulled = _bAppCulled; }
    // Objects whose flag is off are skipped, with their subtrees, by UpdateSelected.
    bool GetSelectiveUpdate() const { return m_bSelectiveUpdate; }
    void SetSelectiveUpdate(bool _bSelectiveUpdate) { m_bSelectiveUpdate = _bSelectiveUpdate; }

    // Recomputes the world placement and bound of the object and of its subtree from the
    // parent's, runs the controllers of the subtree at _fTime when asked to, then widens the
    // bounds of the ancestors.
    void Update(float _fTime = 0.0f, bool _bUpdateControllers = true);
    // Update that skips the subtrees whose selective-update flag is off.
    void UpdateSelected(float _fTime);
    // Merges the properties on the path from the root into the state of every geometry below.
    void UpdateProperties();
    // How many times the object was updated, and the time of the last update.
    int GetNumUpdates() const { return m_iNumUpdates; }
    float GetLastUpdateTime() const { return m_fLastUpdateTime; }

    // Properties: one of each type; attaching a second of a type replaces the first.
    void AttachProperty(Scene_CProperty* _poProperty);
    bool DetachProperty(Scene_CProperty* _poProperty);
    Scene_CProperty* GetProperty(Scene_CProperty::EType _eType) const;
    const std::vector<Scene_TPointer<Scene_CProperty>>& GetProperties() const { return m_vecProperties; }

    // Controllers, run in order by Update when asked; each is aimed at this object.
    void AddController(Scene_CTimeController* _poController);
    bool HasControllers() const { return !m_vecControllers.empty(); }
    const std::vector<Scene_TPointer<Scene_CTimeController>>& GetControllers() const { return m_vecControllers; }

    // Extra data, looked up by name (the first of that name).
    void AddExtraData(Scene_CExtraData* _poExtraData);
    Scene_CExtraData* GetExtraData(const std::string& _strName) const;
    // The value of a string extra data of that name; null when there is none.
    const std::string* GetStringExtraData(const std::string& _strName) const;
    // Removes the first extra data of that name; false when there was none.
    bool RemoveExtraData(const std::string& _strName);
    int GetExtraDataSize() const { return static_cast<int>(m_vecExtraData.size()); }
    Scene_CExtraData* GetExtraDataAt(int _iIndex) const;

    // The first object of that name in pre-order (this object first), or null.
    virtual Scene_CObject* GetObjectByName(const std::string& _strName);
    // Visits the subtree in pre-order until the visitor answers false; false when stopped.
    virtual bool Walk(const std::function<bool(Scene_CObject&)>& _roVisitor);

    // A copy of the subtree; properties and geometry data are shared with the source.
    Scene_CObject* Clone(ECloneNames _eNames = eCloneExact) const;
    // The suffix unique clones add to every name.
    static constexpr char s_cUniqueSuffix = '$';

    virtual Scene_CNode* AsNode() { return nullptr; }
    virtual Scene_CLight* AsLight() { return nullptr; }
    virtual Scene_CGeometry* AsGeometry() { return nullptr; }

protected:
    friend class Scene_CNode;
    friend class Scene_CCuller;

    virtual void m_fn_vUpdateDownward(float _fTime, bool _bUpdateControllers, bool _bSelected);
    // Recomputes the world bound from the object's content (nothing for a plain object).
    virtual void m_fn_vUpdateWorldBound();
    virtual void m_fn_vUpdatePropertiesDownward(const Scene_CPropertyState& _roState);
    // Called by a culler for an object that is not culled (a geometry appends itself).
    virtual void m_fn_vOnVisible(Scene_CCuller& /*_roCuller*/) {}
    // A copy of this object alone (no children).
    virtual Scene_CObject* m_fn_poCreateCopy() const { return new Scene_CObject(*this); }
    virtual void m_fn_vCloneChildren(Scene_CObject& /*_roCopy*/, ECloneNames /*_eNames*/) const {}
    // The copy of the subtree, objects that name others still naming the source's (Clone
    // then aims them at the copies).
    Scene_CObject* m_fn_poCloneTree(ECloneNames _eNames) const;
    // Whether the object names other objects of its tree (a skin its bones), and, in a copy,
    // makes it name their copies (_rfnCopyOf gives the copy of a source object, or the object
    // itself when it lies outside the cloned tree).
    virtual bool m_fn_bNamesOthers() const { return false; }
    virtual void m_fn_vAimClone(const std::function<Scene_CObject*(Scene_CObject*)>& /*_rfnCopyOf*/) {}
    void m_fn_vSetWorldBound(const Scene_CBound& _roBound) { m_oWorldBound = _roBound; }
    void m_fn_vSetWorldRotate(const Scene_CMatrix3& _roRotate) { m_oWorld.m_oRotate = _roRotate; }
    // The fixed bound in world space, when there is one.
    bool m_fn_bApplyFixedBound();

private:
    void m_fn_vUpdateWorldTransform();

    std::string m_strName;
    Scene_CObject* m_poParent = nullptr; // a node, not held: the parent holds its children
    Scene_CTransform m_oLocal;
    Scene_CTransform m_oWorld;
    Scene_CBound m_oWorldBound;
    Scene_CBound m_oFixedBound;
    bool m_bFixedBound = false;
    bool m_bAppCulled = false;
    bool m_bSelectiveUpdate = true;
    std::vector<Scene_TPointer<Scene_CProperty>> m_vecProperties;
    std::vector<Scene_TPointer<Scene_CExtraData>> m_vecExtraData;
    std::vector<Scene_TPointer<Scene_CTimeController>> m_vecControllers;
    int m_iNumUpdates = 0;
    float m_fLastUpdateTime = 0.0f;
};
