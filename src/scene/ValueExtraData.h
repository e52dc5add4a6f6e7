// Extra data that carries one value: an integer, a float, a float array or a string.
#pragma once

#include "scene/ExtraData.h"

#include <cstdint>
#include <string>
#include <vector>

template <class T>
class Scene_TValueExtraData : public Scene_CExtraData
{
public:
    Scene_TValueExtraData(const std::string& _strName, const T& _roValue) : Scene_CExtraData(_strName), m_oValue(_roValue) {}
    const T& GetValue() const { return m_oValue; }
    void SetValue(const T& _roValue) { m_oValue = _roValue; }

private:
    T m_oValue;
};

using Scene_CIntegerExtraData = Scene_TValueExtraData<std::int32_t>;
using Scene_CFloatExtraData = Scene_TValueExtraData<float>;
using Scene_CFloatsExtraData = Scene_TValueExtraData<std::vector<float>>;
using Scene_CStringExtraData = Scene_TValueExtraData<std::string>;
