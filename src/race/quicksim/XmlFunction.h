// XmlFunction: one node of a formula tree, and its kinds: a function (an operator over its
// operands), a characteristic of the rider under evaluation, a named variable, random draws,
// the rider's simulation orders and his tactic. Every node carries a coefficient, a name and
// a trace level; callers evaluate a node through m_fn_fEvaluate, which traces it.
#pragma once

#include "core/xml/XmlDocument.h"
#include "race/quicksim/XmlFunctionOperator.h"

#include <memory>
#include <string>
#include <vector>

class IRS2_CSimulationSettings;
class XmlFunctionContext;

class XmlFunction
{
public:
    explicit XmlFunction(XmlFunctionContext* _poLib) : m_poLib(_poLib) {}
    virtual ~XmlFunction() = default;
    XmlFunction(const XmlFunction&) = delete;
    XmlFunction& operator=(const XmlFunction&) = delete;

    // Reads the node's element; every kind reads "coeff", "name" and "log" first.
    virtual void m_fn_vLoad(const TiXmlElement& _roElement);
    // The node's value, traced when its log level is above 0.
    float m_fn_fEvaluate();
    int m_fn_iGetLogLevel() const { return m_iLog; }
    const std::string& m_fn_strGetName() const { return m_strName; }
    // The library the node belongs to: its variables and current rider.
    XmlFunctionContext* m_fn_poGetLib() const { return m_poLib; }

protected:
    virtual float m_fn_fCompute() = 0;
    // True when the node traces its own computation.
    bool m_fn_bTraces() const { return m_iLog == 2; }
    // The trace of a leaf's value: "(v)=", or "(c*v)=" with a coefficient.
    void m_fn_vTraceValue(float _fValue) const;

    std::string m_strName;
    float m_fCoeff = 1.0f;
    int m_iLog = 0;
    XmlFunctionContext* m_poLib;
};

// The node of a tag that may stand as an operand ("function", "inrace_charac", "variable",
// "random", "random_int", "random_proba", "inrace_order", "inrace_tactic"), not yet loaded;
// null for any other tag.
std::unique_ptr<XmlFunction> XmlFunction_fnCreate(const char* _szTag, XmlFunctionContext* _poLib);

// "function": its operator over its operands' values.
class XmlFunctionTree : public XmlFunction
{
public:
    using XmlFunction::XmlFunction;
    void m_fn_vLoad(const TiXmlElement& _roElement) override;

protected:
    float m_fn_fCompute() override;

private:
    std::unique_ptr<XmlFunctionOperator> m_poOperator;
    std::vector<std::unique_ptr<XmlFunction>> m_vecOperands;
    // One value per operand, sized at load so that evaluating never allocates.
    std::vector<float> m_vecValues;
};

// "inrace_charac": one effective characteristic of the rider under evaluation, or with a name
// ending in "_CLASS" (such as "MO_CLASS") the rider's own characteristic, his class, before the
// day's form and bonuses.
class XmlFunctionCharac : public XmlFunction
{
public:
    using XmlFunction::XmlFunction;
    void m_fn_vLoad(const TiXmlElement& _roElement) override;

protected:
    float m_fn_fCompute() override;

private:
    const float* m_pfCharac = nullptr;
};

// "variable": a float the program writes before evaluating.
class XmlFunctionVariable : public XmlFunction
{
public:
    using XmlFunction::XmlFunction;
    void m_fn_vLoad(const TiXmlElement& _roElement) override;

protected:
    float m_fn_fCompute() override;

private:
    const float* m_pfVariable = nullptr;
    std::string m_szVariableName;
};

// "random": a uniform float between min and max.
class XmlFunctionRandom : public XmlFunction
{
public:
    using XmlFunction::XmlFunction;
    void m_fn_vLoad(const TiXmlElement& _roElement) override;

protected:
    float m_fn_fCompute() override;

private:
    float m_fMin = 0.0f;
    float m_fMax = 0.0f;
};

// "random_int": a uniform integer between min and max, both included.
class XmlFunctionRandomInt : public XmlFunction
{
public:
    using XmlFunction::XmlFunction;
    void m_fn_vLoad(const TiXmlElement& _roElement) override;

protected:
    float m_fn_fCompute() override;

private:
    int m_iMin = 0;
    int m_iMax = 0;
};

// "random_proba": one of its outputs, each with its probability.
class XmlFunctionRandomProba : public XmlFunction
{
public:
    using XmlFunction::XmlFunction;
    void m_fn_vLoad(const TiXmlElement& _roElement) override;

protected:
    float m_fn_fCompute() override;

private:
    std::vector<float> m_vecProbabilities;
    std::vector<float> m_vecOutputs;
};

// "inrace_order": 1 when the rider under evaluation has the named simulation order.
class XmlFunctionOrder : public XmlFunction
{
public:
    using XmlFunction::XmlFunction;
    void m_fn_vLoad(const TiXmlElement& _roElement) override;

protected:
    float m_fn_fCompute() override;

private:
    const IRS2_CSimulationSettings* m_poSettings = nullptr;
    int m_iOrderId = 0;
};

// "inrace_tactic": the tactic number of the rider under evaluation.
class XmlFunctionTactic : public XmlFunction
{
public:
    using XmlFunction::XmlFunction;
    void m_fn_vLoad(const TiXmlElement& _roElement) override;

protected:
    float m_fn_fCompute() override;

private:
    const IRS2_CSimulationSettings* m_poSettings = nullptr;
};
