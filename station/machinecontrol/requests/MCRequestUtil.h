// Small helpers shared by the request handlers: the failed-check return, param texts of parsed
// replies and the filling of output values.
#pragma once

#include "common/ZULLog.h"
#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/MCVariant.h"
#include "station/machinecontrol/printercommand/PrtCtrlCmd.h"

#include <cstdint>
#include <cstring>
#include <string>

// Logs the failed condition with "bail" and the value, and returns the code.
#define MC_BAIL_IF_NOT(cond, code)                                      \
    do {                                                                \
        if (!(cond)) {                                                  \
            ZULLogCheckBailValue(__FILE__, __LINE__, #cond, (code));    \
            return static_cast<int>(code);                              \
        }                                                               \
    } while (0)
#define MC_BAIL_IF_NOT_VALUE(cond, code, value)                         \
    do {                                                                \
        if (!(cond)) {                                                  \
            ZULLogCheckBailValue(__FILE__, __LINE__, #cond, (value));   \
            return static_cast<int>(code);                              \
        }                                                               \
    } while (0)

// The bytes of a param as text up to the first zero byte; false when the param or its value is
// missing.
inline bool MCParamText(CPrtCtrlCmdData* param, std::string& out)
{
    out.clear();
    if (param == nullptr || param->GetCommand() == nullptr) return false;
    out = param->GetCommand()->ToString();
    return true;
}
inline std::string MCParamText(CPrtCtrlCmd* reply, CCmdNode* node, const wchar_t* key)
{
    std::string text;
    if (reply != nullptr) MCParamText(reply->GetParam(node, key), text);
    return text;
}
inline bool MCFieldParamText(CPrtCtrlCmd* reply, const wchar_t* field, const wchar_t* key, std::string& out)
{
    out.clear();
    return reply != nullptr && MCParamText(reply->GetFieldParam(nullptr, field, key, 0), out);
}

// The output value := one record (tag set last by SetData).
inline int MCSetOutput(CMCVariant& out, uint32_t tag, int elementSize, int count, const void* data)
{
    return out.SetData(tag, elementSize, count, data, 0);
}

// The first 32-bit element of an input value, or `fallback` without data.
inline int32_t MCFirstInt(const CMCVariant& in, int32_t fallback = 0)
{
    if (in.GetData() == nullptr || in.GetDataSize() < 4) return fallback;
    int32_t v;
    memcpy(&v, in.GetData(), 4);
    return v;
}
inline uint8_t MCFirstByte(const CMCVariant& in, uint8_t fallback = 0)
{
    return (in.GetData() == nullptr || in.GetDataSize() < 1) ? fallback : in.GetData()[0];
}
