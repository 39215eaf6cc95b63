// The RPC binding seam: a string binding made into a binding handle. The system form is
// RpcBindingFromStringBindingW; with the emulated platform loaded (emulated_forms.h) a binding
// over named pipes to a server a test serves locally (KvPeServeRpcServerLocally) is bound over
// local RPC to the pipe's name as endpoint, so a "remote" server is a server of the test.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <rpc.h>

namespace kv::platform {

RPC_STATUS BindFromStringBinding(RPC_WSTR stringBinding, RPC_BINDING_HANDLE* binding);

}  // namespace kv::platform
#endif
