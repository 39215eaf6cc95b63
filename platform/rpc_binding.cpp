#include "platform/rpc_binding.h"

#include "platform/emulated_forms.h"

namespace kv::platform {

RPC_STATUS BindFromStringBinding(RPC_WSTR stringBinding, RPC_BINDING_HANDLE* binding)
{
    return CurrentForms().RpcBindingFromStringBindingW(stringBinding, binding);
}

}  // namespace kv::platform
