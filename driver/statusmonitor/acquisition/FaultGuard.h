// The guard around calls into a library of another maker: a processor fault raised inside the
// call (an access violation, an illegal instruction, a division by zero ...) ends the call with
// -99 instead of the process. GCC has no __try; the nearest sound form is a vectored exception
// handler that, while a guard of the faulting thread is active, returns to the point where the
// guard was entered (the call's own frames are abandoned, as __except abandons them). C++
// exceptions and every other exception pass on untouched.
#pragma once

#include <cstdint>
#include <utility>

constexpr int32_t kStmFaultResult = -99;

// fn(arg), or -99 when it faults.
int32_t RunFaultGuarded(int32_t (*fn)(void*), void* arg);
// Takes the handler out of the process (a module that links the guard calls it when it is
// unloaded, so that no later exception of the process reaches its unmapped code). A later
// guarded call puts it back.
void RemoveFaultGuard();

// The same for a call through the RPC run time: the exceptions it raises for a failed call (the
// RPC status codes, 1700 to 1999) end the call too, with -99.
int32_t RunRpcGuarded(int32_t (*fn)(void*), void* arg);

template <class F>
int32_t CallRpcGuarded(F&& f) {
    return RunRpcGuarded([](void* p) -> int32_t { return (*static_cast<std::remove_reference_t<F>*>(p))(); },
                         const_cast<void*>(static_cast<const void*>(&f)));
}

template <class F>
int32_t CallFaultGuarded(F&& f) {
    return RunFaultGuarded([](void* p) -> int32_t { return (*static_cast<std::remove_reference_t<F>*>(p))(); },
                           const_cast<void*>(static_cast<const void*>(&f)));
}
