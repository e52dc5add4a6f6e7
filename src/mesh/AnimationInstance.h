// Msh_CAnimationInstance: one placement of a scene's animation: its index and a matrix. Scenes do
// not store them in their files; the drawing layer places what Load makes, one per animation.
#pragma once

class Chk_CLoad;
class Chk_CSave;
class Msh_Scene;

class Msh_CAnimationInstance
{
public:
    // Index -1 and the identity.
    explicit Msh_CAnimationInstance(Msh_Scene* _poScene) : m_poScene(_poScene) {}

    int GetAnimationIndex() const { return m_iAnimationIndex; }
    void SetAnimationIndex(int _iAnimationIndex) { m_iAnimationIndex = _iAnimationIndex; }
    // 16 floats, rows of four; translation in elements 12 to 14.
    const float* GetMatrix() const { return m_afMatrix; }
    void SetMatrix(const float* _afMatrix);

    // Chunk 81 the animation index, chunk 82 the matrix.
    void Read(Chk_CLoad& _roLoad);
    void Write(Chk_CSave& _roSave) const;

    Msh_Scene* GetScene() const { return m_poScene; }

private:
    Msh_Scene* m_poScene;
    int m_iAnimationIndex = -1;
    float m_afMatrix[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
};
