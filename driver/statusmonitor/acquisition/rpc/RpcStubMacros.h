/* Included ahead of the widl-generated stubs: GCC has no __try, so the stubs' try blocks are
   plain blocks (their finally parts run after the call as ordinary code). A fault the RPC run
   time raises is caught around the client's call instead (FaultGuard.h, RunRpcGuarded). */
#ifndef KV_RPC_STUB_MACROS_H
#define KV_RPC_STUB_MACROS_H
#include <rpc.h>
#undef RpcTryExcept
#undef RpcExcept
#undef RpcEndExcept
#undef RpcTryFinally
#undef RpcFinally
#undef RpcEndFinally
#undef RpcExceptionCode
#undef RpcAbnormalTermination
#define RpcTryExcept {
#define RpcExcept(expr) } if (0) {
#define RpcEndExcept }
#define RpcTryFinally {
#define RpcFinally } {
#define RpcEndFinally }
#define RpcExceptionCode() 0
#define RpcAbnormalTermination() 0
#endif
