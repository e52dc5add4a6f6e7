// What the leaf controller knows of a tree wrapper: the kit's tree whose leaf table it copies.
#pragma once

#include "world/treekit/TreeKit.h"

#include <memory>

class TreeKitHolder
{
public:
    // The kit's tree; null for a wrapper without one (not loaded, refused or released).
    TreeKit_CTree* GetKit() const { return m_poKit.get(); }

protected:
    TreeKitHolder() = default;
    ~TreeKitHolder() = default;

    std::unique_ptr<TreeKit_CTree> m_poKit;
};
