// IRC2_CWheelBuffer: the wheels of the riders drawn in one batch per wheel model. Every frame the
// buffer starts empty, each rider's wheel adds a copy of the template shape moved to the wheel's
// place, and the shape draws the copies made.
#pragma once

#include "scene/RefObject.h"
#include "scene/Transform.h"
#include "scene/TriShape.h"

#include <string>

class IRC2_CWheelBuffer
{
public:
    // Up to _iMaxCopies copies of the template (fewer when the indices would not fit 16 bits),
    // textured by the file, or its ".dds" twin when that exists. The shape is named
    // "objectbuffer" and a number counted over the program.
    IRC2_CWheelBuffer(const Scene_CTriShape* _poTemplate, int _iMaxCopies, const std::string& _strTexture);
    IRC2_CWheelBuffer(const IRC2_CWheelBuffer&) = delete;
    IRC2_CWheelBuffer& operator=(const IRC2_CWheelBuffer&) = delete;

    // The texture file a buffer uses for a file.
    static std::string s_fn_strChooseTexture(const std::string& _strFile);

    // Before the riders: no copy.
    void m_fn_vReset();
    // A copy at a wheel's world transform; nothing when the buffer is full or hidden.
    void m_fn_vAdd(const Scene_CTransform& _roWorld);
    // After the riders: the shape draws the copies made, its bound around them.
    void m_fn_vFinish(float _fTime);

    Scene_CTriShape* m_fn_poGetShape() const { return m_spShape.get(); }
    int m_fn_iGetMaxCopies() const { return m_iMaxCopies; }
    int m_fn_iGetNumCopies() const { return m_iNumCopies; }
    int m_fn_iGetNumVertices() const { return m_iNumVertices; }
    int m_fn_iGetNumIndices() const { return m_iNumIndices; }

private:
    std::vector<Scene_CPoint3> m_vecTemplatePositions;
    int m_iTemplateTriangles = 0;
    int m_iMaxCopies = 0;
    int m_iNumVertices = 0;
    int m_iNumIndices = 0;
    int m_iNumCopies = 0;
    Scene_TPointer<Scene_CTriShapeData> m_spData;
    Scene_TPointer<Scene_CTriShape> m_spShape;
};

// A rider's two wheels added to their buffers (either may be null): each at the rider's node
// placement times the wheel's place in the frame shown, turned about x by the wheel angle for
// the nearest riders (crowd class 0), as they are for class 1; class 2 adds none.
void IRC2_fn_vAddRiderWheels(IRC2_CWheelBuffer* _poFront, IRC2_CWheelBuffer* _poRear, const Scene_CTransform& _roRider,
                             const Scene_CTransform& _roFrontPlace, const Scene_CTransform& _roRearPlace, float _fWheelAngle, int _iCrowdClass);
