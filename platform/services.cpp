#include "platform/services.h"

#include "platform/emulated_forms.h"

namespace kv::platform {

int ServiceCurrentState(const wchar_t* serviceName, DWORD& state)
{
    state = 0;
    if (serviceName == nullptr || serviceName[0] == 0) return -1;
    return CurrentForms().QueryServiceCurrentState(serviceName, &state);
}

}  // namespace kv::platform
