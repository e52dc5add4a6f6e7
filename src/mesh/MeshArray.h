// Msh_TItemArray: the growable array of owned items every list of a mesh scene is kept in (and
// the lists inside its items): a count, a capacity and slots that are null from the count up to
// the capacity. One item added to a full array raises the capacity to twice itself, at least 32;
// a reserve raises it to exactly the number asked and never shrinks it.
#pragma once

#include <memory>
#include <utility>
#include <vector>

template <class T>
class Msh_TItemArray
{
public:
    Msh_TItemArray() = default;
    Msh_TItemArray(const Msh_TItemArray&) = delete;
    Msh_TItemArray& operator=(const Msh_TItemArray&) = delete;
    Msh_TItemArray(Msh_TItemArray&&) noexcept = default;
    Msh_TItemArray& operator=(Msh_TItemArray&&) noexcept = default;

    int m_fn_iGetCount() const { return m_iCount; }
    int m_fn_iGetCapacity() const { return static_cast<int>(m_vecSlots.size()); }
    bool m_fn_bIsValid(int _iIndex) const { return _iIndex >= 0 && _iIndex < m_iCount; }
    // The item of a slot below the count (null only in a detached slot); null outside the count.
    T* m_fn_poGet(int _iIndex) const { return m_fn_bIsValid(_iIndex) ? m_vecSlots[_iIndex].get() : nullptr; }

    // Stores the item at the count, growing the array when it is full; the item's index.
    int m_fn_iAdd(std::unique_ptr<T> _poItem)
    {
        if (m_iCount == m_fn_iGetCapacity())
            m_vecSlots.resize(static_cast<std::size_t>(s_fn_iGrownCapacity(m_fn_iGetCapacity())));
        m_vecSlots[m_iCount] = std::move(_poItem);
        return m_iCount++;
    }
    // Raises the capacity to exactly _iCapacity when it is smaller.
    void m_fn_vReserve(int _iCapacity)
    {
        if (_iCapacity > m_fn_iGetCapacity())
            m_vecSlots.resize(static_cast<std::size_t>(_iCapacity));
    }
    // Gives up the item of a slot without freeing it; the slot becomes null and the count drops
    // by one (callers detach the last item).
    std::unique_ptr<T> m_fn_poDetach(int _iIndex)
    {
        if (!m_fn_bIsValid(_iIndex))
            return nullptr;
        std::unique_ptr<T> poItem = std::move(m_vecSlots[_iIndex]);
        --m_iCount;
        return poItem;
    }
    // Exchanges the items of two slots below the count.
    void m_fn_vSwap(int _iA, int _iB)
    {
        if (m_fn_bIsValid(_iA) && m_fn_bIsValid(_iB))
            std::swap(m_vecSlots[_iA], m_vecSlots[_iB]);
    }
    // Count and capacity become _iCount, every slot holding a new item made by _fnMake.
    template <class F>
    void m_fn_vResize(int _iCount, F&& _fnMake)
    {
        m_vecSlots.resize(static_cast<std::size_t>(_iCount));
        for (int i = m_iCount; i < _iCount; ++i)
            m_vecSlots[i] = _fnMake();
        m_iCount = _iCount;
    }
    // Frees the items _fnRemove picks and packs the others to the front, in their order.
    template <class F>
    void m_fn_vRemoveIf(F&& _fnRemove)
    {
        int iKept = 0;
        for (int i = 0; i < m_iCount; ++i)
        {
            if (m_vecSlots[i] != nullptr && !_fnRemove(*m_vecSlots[i]))
            {
                if (iKept != i)
                    m_vecSlots[iKept] = std::move(m_vecSlots[i]);
                ++iKept;
            }
            else
                m_vecSlots[i].reset();
        }
        m_iCount = iKept;
    }
    // Frees every item; count and capacity become 0.
    void m_fn_vClear()
    {
        m_vecSlots.clear();
        m_vecSlots.shrink_to_fit();
        m_iCount = 0;
    }

    // Index order over the slots below the count.
    auto begin() const { return m_vecSlots.begin(); }
    auto end() const { return m_vecSlots.begin() + m_iCount; }

    // 0 -> 32 -> 64 -> 128...
    static int s_fn_iGrownCapacity(int _iCapacity) { return 2 * _iCapacity <= 32 ? 32 : 2 * _iCapacity; }

private:
    std::vector<std::unique_ptr<T>> m_vecSlots;
    int m_iCount = 0;
};
