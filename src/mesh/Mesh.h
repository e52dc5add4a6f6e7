// Msh_Mesh: a static mesh of a scene: a named piece of geometry with its position, bounding box,
// up to two scene lights and its elements (one material's triangles each). Exporters write them
// and the height profile builds them; the scene turns them into animations before drawing.
#pragma once

#include "mesh/LightTable.h"
#include "mesh/MeshArray.h"
#include "mesh/MeshText.h"

#include <memory>

class Chk_CLoad;
class Chk_CSave;
class Msh_Element;
class Msh_Scene;

class Msh_Mesh
{
public:
    explicit Msh_Mesh(Msh_Scene* _poScene);
    ~Msh_Mesh();

    // A null text changes nothing.
    void SetName(const char* _szName);
    const char* GetName() const { return m_oName.m_fn_szGet(); }

    int GetNumElements() const { return m_aoElements.m_fn_iGetCount(); }
    int GetElementCapacity() const { return m_aoElements.m_fn_iGetCapacity(); }
    // n new elements in a mesh that has none (a second call is reported and replaces them).
    void SetNumElements(int _iNumElements);
    // Appends a new element; its index.
    int AddElement();
    // The element of an index below the count; null after the report of another.
    Msh_Element* GetElement(int _iElementIndex) const;

    // The scene lights lighting the mesh (LightTable.h).
    int GetNumLights() const { return m_oLights.GetNumLights(); }
    void SetNumLights(int _iNumLights) { m_oLights.SetNumLights(_iNumLights); }
    int GetLightIndex(int _iLocalIndex) const { return m_oLights.GetLightIndex(_iLocalIndex); }
    void SetLightIndex(int _iLocalIndex, int _iLightIndex) { m_oLights.SetLightIndex(_iLocalIndex, _iLightIndex); }

    const float* GetPosition() const { return m_afPosition; }
    void SetPosition(const float* _afPosition);
    const float* GetMin() const { return m_afMin; }
    const float* GetMax() const { return m_afMax; }
    void SetBoundingBox(const float* _afMin, const float* _afMax);

    // The box of every wedge position; elements without wedges are reported ("bizarre"), and a
    // mesh with no wedge at all keeps its box.
    void ComputeBoundingBox();
    // Moves the position to the centre of the box, and the wedges and the box by the opposite.
    void Center();
    // Frees the elements without faces, keeping the order of the others.
    void RemoveEmptyElements();
    int GetTotalWedges() const;
    int GetTotalFaces() const;

    // Payload of item 16 of the mesh section.
    void Read(Chk_CLoad& _roLoad);
    void Write(Chk_CSave& _roSave) const;

    Msh_Scene* GetScene() const { return m_poScene; }
    bool operator==(const Msh_Mesh& _roOther) const;

private:
    void m_fn_vReadElements(Chk_CLoad& _roLoad);

    Msh_Scene* m_poScene;
    Msh_CText m_oName;
    Msh_TItemArray<Msh_Element> m_aoElements;
    Msh_CLightTable m_oLights;
    float m_afPosition[3] = {0.0f, 0.0f, 0.0f};
    float m_afMin[3] = {0.0f, 0.0f, 0.0f};
    float m_afMax[3] = {0.0f, 0.0f, 0.0f};
};
