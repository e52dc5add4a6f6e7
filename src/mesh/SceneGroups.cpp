// Msh_Scene's instance groups and packed wedges: the groups' adders and finders, building them
// once the scene has loaded, and the packing operations forwarded to every animation.
#include "mesh/Scene.h"

#include "mesh/Animation.h"
#include "mesh/InstanceGroup.h"

#include "core/basic/Assert.h"

#include <algorithm>
#include <cstring>

namespace {

// Compares only the last strlen(_szTail) bytes, case included: a text of 12 and a tail of 5
// compare from byte 7. A null text has no ending, so a group without a file name can be passed;
// the tail must not be null.
bool fnEndsWith(const char* _szText, const char* _szTail)
{
    if (_szText == nullptr)
        return false;
    const std::size_t uiText = std::strlen(_szText);
    const std::size_t uiTail = std::strlen(_szTail);
    // The lengths are compared first, as a tail longer than the text would put the start before
    // the text.
    return uiText >= uiTail && std::strcmp(_szText + uiText - uiTail, _szTail) == 0;
}

} // namespace

int Msh_Scene::AddInstanceGroup(const char* _szFileName)
{
    auto poGroup = std::make_unique<Msh_CInstanceGroup>(this);
    if (_szFileName != nullptr)
        poGroup->SetFileName(_szFileName);
    // The array takes ownership, and the returned index is the one GetInstanceGroup expects.
    return m_aoInstanceGroups.m_fn_iAdd(std::move(poGroup));
}

Msh_CInstanceGroup* Msh_Scene::GetInstanceGroup(int _iInstanceGroupIndex) const
{
    if (!m_aoInstanceGroups.m_fn_bIsValid(_iInstanceGroupIndex))
    {
        VZ_REPORT("_iInstanceGroupIndex<m_iNumInstanceGroups", "no such InstanceGroup");
        return nullptr;
    }
    return m_aoInstanceGroups.m_fn_poGet(_iInstanceGroupIndex);
}

// Groups without a file name are passed over and a null name finds nothing. The -1 is what makes
// Merge add a new group.
int Msh_Scene::FindInstanceGroup(const char* _szFileName) const
{
    if (_szFileName == nullptr)
        return -1;
    for (int i = 0; i < GetNumInstanceGroups(); ++i)
    {
        const char* szFileName = m_aoInstanceGroups.m_fn_poGet(i)->GetFileName();
        if (szFileName != nullptr && std::strcmp(szFileName, _szFileName) == 0)
            return i;
    }
    return -1;
}

void Msh_Scene::ReserveInstanceGroups(int _iCount)
{
    m_aoInstanceGroups.m_fn_vReserve(_iCount);
}

void Msh_Scene::LoadInstanceGroupFiles(const char* _szBaseFolder, const Msh_CLight* _poLight)
{
    // The crowd goes first.
    for (int i = 0; i < GetNumInstanceGroups(); ++i)
        if (fnEndsWith(m_aoInstanceGroups.m_fn_poGet(i)->GetFileName(), MSH_CROWD_FILE_TAIL))
        {
            // The two groups exchange places, so an index taken before this call may name another
            // group afterwards. Only the first match is moved.
            m_aoInstanceGroups.m_fn_vSwap(0, i);
            break;
        }
    for (int i = 0; i < GetNumInstanceGroups(); ++i)
        m_aoInstanceGroups.m_fn_poGet(i)->Build(_szBaseFolder, _poLight);
}

void Msh_Scene::CompressGeometry(int _iXYZPrecision, int _iUVPrecision, int _iColorBits)
{
    // A slot of the animation array may be null, hence the test here and in the loops below.
    for (const auto& poAnimation : m_aoAnimations)
        if (poAnimation != nullptr)
            poAnimation->Compress(_iXYZPrecision, _iUVPrecision, _iColorBits);
}

void Msh_Scene::DecompressGeometry()
{
    for (const auto& poAnimation : m_aoAnimations)
        if (poAnimation != nullptr)
            poAnimation->DecompressAll();
}

// The largest size of one animation, not the sum: 300, 1200 and 800 give 1200. Without animations
// it is 0.
int Msh_Scene::GetMaxDecompressedSize() const
{
    int iMax = 0;
    for (const auto& poAnimation : m_aoAnimations)
        if (poAnimation != nullptr)
            iMax = std::max(iMax, poAnimation->GetMaxDecompressedSize());
    return iMax;
}
