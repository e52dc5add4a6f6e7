// Actor types of mesh scenes.
#include "mesh/ActorType.h"

#include "core/basic/Assert.h"

// Ties a name to a scene; a null name fails the check and is never set.
Msh_CActorType::Msh_CActorType(Msh_Scene* _poScene, const char* _szDesc) : m_poScene(_poScene)
{
    VZ_ASSERT(_poScene != nullptr, "wrong arg");
    if (VZ_CHECK(_szDesc != nullptr, "wrong arg"))
        m_oName.m_fn_vSet(_szDesc);
}
