// The scene graph: objects with a name, a local placement and named extra data; nodes that
// hold children; lights with the nodes they light. A placement is a rotation and a
// translation; Update turns the local placements of a subtree into world placements.
#pragma once

#include "scene/Point3.h"
#include "scene/RefObject.h"

#include <string>
#include <vector>

class Scene_CNode;
class Scene_CLight;
class Scene_CGeometry;
class Scene_CObject;

// Something that animates an object over time (a key-frame track, a flickering light...): run
// by the object's update when controllers are updated.
class Scene_CTimeController : public Scene_CRefObject
{
public:
    // Brings the target to _fTime.
    virtual void Update(float _fTime, Scene_CObject* _poTarget);
    int GetNumUpdates() const { return m_iNumUpdates; }
    float GetLastTime() const { return m_fLastTime; }

private:
    int m_iNumUpdates = 0;
    float m_fLastTime = 0.0f;
};

// Named data hung on an object; authoring tools hang texts ("instance" =
// "spectator") on the objects of a scene.
class Scene_CExtraData : public Scene_CRefObject
{
public:
    explicit Scene_CExtraData(const std::string& _strName) : m_strName(_strName) {}
    const std::string& GetName() const { return m_strName; }

private:
    std::string m_strName;
};

class Scene_CStringExtraData : public Scene_CExtraData
{
public:
    Scene_CStringExtraData(const std::string& _strName, const std::string& _strValue)
        : Scene_CExtraData(_strName), m_strValue(_strValue)
    {
    }
    const std::string& GetValue() const { return m_strValue; }

private:
    std::string m_strValue;
};

class Scene_CObject : public Scene_CRefObject
{
public:
    Scene_CObject() = default;
    // A copy has the placement, name and extra data of its source, and no parent.
    Scene_CObject(const Scene_CObject& _roOther);
    Scene_CObject& operator=(const Scene_CObject&) = delete;

    const std::string& GetName() const { return m_strName; }
    void SetName(const std::string& _strName) { m_strName = _strName; }
    Scene_CNode* GetParent() const { return m_poParent; }

    const Scene_CPoint3& GetTranslate() const { return m_oTranslate; }
    void SetTranslate(const Scene_CPoint3& _roTranslate) { m_oTranslate = _roTranslate; }
    const Scene_CMatrix3& GetRotate() const { return m_oRotate; }
    void SetRotate(const Scene_CMatrix3& _roRotate) { m_oRotate = _roRotate; }
    // The world placement as the last Update left it.
    const Scene_CPoint3& GetWorldTranslate() const { return m_oWorldTranslate; }
    const Scene_CMatrix3& GetWorldRotate() const { return m_oWorldRotate; }

    // Recomputes the world placement of the object and of its subtree from the parent's, and
    // runs the controllers of the subtree at _fTime when asked to.
    void Update(float _fTime = 0.0f, bool _bUpdateControllers = true);
    // How many times the object was updated, and the time of the last update.
    int GetNumUpdates() const { return m_iNumUpdates; }
    float GetLastUpdateTime() const { return m_fLastUpdateTime; }

    // Controllers, run in order by Update when asked.
    void AddController(Scene_CTimeController* _poController);
    bool HasControllers() const { return !m_vecControllers.empty(); }

    // Extra data, looked up by name (the first of that name).
    void AddExtraData(Scene_CExtraData* _poExtraData);
    Scene_CExtraData* GetExtraData(const std::string& _strName) const;
    // The value of a string extra data of that name; null when there is none.
    const std::string* GetStringExtraData(const std::string& _strName) const;
    // Removes the first extra data of that name; false when there was none.
    bool RemoveExtraData(const std::string& _strName);
    int GetExtraDataSize() const { return static_cast<int>(m_vecExtraData.size()); }

    virtual Scene_CNode* AsNode() { return nullptr; }
    virtual Scene_CLight* AsLight() { return nullptr; }
    virtual Scene_CGeometry* AsGeometry() { return nullptr; }

protected:
    virtual void m_fn_vUpdateDownward(float _fTime, bool _bUpdateControllers);

private:
    friend class Scene_CNode;

    std::string m_strName;
    Scene_CNode* m_poParent = nullptr; // not held: the parent holds its children
    Scene_CPoint3 m_oTranslate;
    Scene_CMatrix3 m_oRotate;
    Scene_CPoint3 m_oWorldTranslate;
    Scene_CMatrix3 m_oWorldRotate;
    std::vector<Scene_TPointer<Scene_CExtraData>> m_vecExtraData;
    std::vector<Scene_TPointer<Scene_CTimeController>> m_vecControllers;
    int m_iNumUpdates = 0;
    float m_fLastUpdateTime = 0.0f;
};

class Scene_CNode : public Scene_CObject
{
public:
    Scene_CNode() = default;
    ~Scene_CNode() override;

    // Appends a child (taken from its former parent first).
    void AttachChild(Scene_CObject* _poChild);
    // Takes a child out; false when it is not a child of this node.
    bool DetachChild(Scene_CObject* _poChild);
    int GetChildCount() const { return static_cast<int>(m_vecChildren.size()); }
    // Child _iIndex; null outside the children.
    Scene_CObject* GetAt(int _iIndex) const;
    // The first direct child of that name, or null.
    Scene_CObject* GetChildByName(const std::string& _strName) const;

    // Recomputes which lights reach the subtree (counted, for the stage's dome light).
    void UpdateEffects() { ++m_iNumEffectUpdates; }
    int GetNumEffectUpdates() const { return m_iNumEffectUpdates; }

    Scene_CNode* AsNode() override { return this; }

protected:
    void m_fn_vUpdateDownward(float _fTime, bool _bUpdateControllers) override;

private:
    std::vector<Scene_TPointer<Scene_CObject>> m_vecChildren;
    int m_iNumEffectUpdates = 0;
};

// A light, and the nodes whose subtrees it lights. The nodes are not held: a node that goes
// away is detached from its lights first.
class Scene_CLight : public Scene_CObject
{
public:
    enum EType
    {
        eAmbient,
        eDirectional,
        ePoint,
    };
    explicit Scene_CLight(EType _eType = eDirectional) : m_eType(_eType) {}

    EType GetType() const { return m_eType; }
    // Colour (red, green, blue) and, for a directional light, the direction it shines along.
    const Scene_CPoint3& GetColor() const { return m_oColor; }
    void SetColor(const Scene_CPoint3& _roColor) { m_oColor = _roColor; }
    const Scene_CPoint3& GetDirection() const { return m_oDirection; }
    void SetDirection(const Scene_CPoint3& _roDirection) { m_oDirection = _roDirection; }

    // Adds a node once; removes it. False when nothing changed.
    bool AttachAffectedNode(Scene_CNode* _poNode);
    bool DetachAffectedNode(Scene_CNode* _poNode);
    const std::vector<Scene_CNode*>& GetAffectedNodes() const { return m_vecAffectedNodes; }

    Scene_CLight* AsLight() override { return this; }

private:
    EType m_eType;
    Scene_CPoint3 m_oColor{1.0f, 1.0f, 1.0f};
    Scene_CPoint3 m_oDirection{0.0f, 0.0f, -1.0f};
    std::vector<Scene_CNode*> m_vecAffectedNodes;
};

// Drawn geometry: its vertices, and whether it is a particle system (which animates itself).
class Scene_CGeometry : public Scene_CObject
{
public:
    explicit Scene_CGeometry(int _iNumVertices = 0, bool _bParticleSystem = false)
        : m_iNumVertices(_iNumVertices), m_bParticleSystem(_bParticleSystem)
    {
    }
    int GetVertexCount() const { return m_iNumVertices; }
    bool IsParticleSystem() const { return m_bParticleSystem; }
    Scene_CGeometry* AsGeometry() override { return this; }

private:
    int m_iNumVertices;
    bool m_bParticleSystem;
};

// A texture read from a file.
class Scene_CSourceTexture : public Scene_CRefObject
{
public:
    explicit Scene_CSourceTexture(const std::string& _strFile) : m_strFile(_strFile) {}
    const std::string& GetFile() const { return m_strFile; }

private:
    std::string m_strFile;
};
