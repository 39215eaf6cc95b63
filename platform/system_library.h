// System libraries bound on first use: a module of the system folder is loaded the first time
// one of its functions is called, and each function is looked up at its own first call, so a
// program that never calls into a library never loads it (under Wine the spooler's library
// alone brings some 12 MiB of printing libraries into a process).
//
//   SystemLibrary                the module, loaded once from the system folder (never along
//                                the search path) and kept for the life of the process, as a
//                                module the program imports would be
//   BoundFunction<Fn, L, N, F>   Call: a function of Fn's exact signature and calling
//                                convention that forwards to export N of L; when the module or
//                                the export is missing it returns the function's own failure
//                                value F and sets the last error to ERROR_MOD_NOT_FOUND or
//                                ERROR_PROC_NOT_FOUND, on every call
//
// The spooler's library is bound this way for every module of the suite (spooler_library.cpp
// serves its import slots); a seam's system form can take BoundFunction<...>::Call in place of
// the platform's function to keep a library out of the modules that never call it.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <cstddef>
#include <mutex>
#include <type_traits>

namespace kv::platform {

// How a function reports that it did not run, and so what its bound form returns when the
// library or the function is missing.
enum class BindFailure {
    Zero,       // FALSE, 0 or null
    MinusOne,   // -1, or INVALID_HANDLE_VALUE for a handle
    ErrorCode,  // the function returns a Win32 error code: ERROR_MOD_NOT_FOUND or ERROR_PROC_NOT_FOUND
    HResult,    // the function returns an HRESULT: that error as one (HRESULT_FROM_WIN32)
};

class SystemLibrary {
public:
    // fileName: the module's file name in the system folder ("winspool.drv").
    explicit constexpr SystemLibrary(const wchar_t* fileName) noexcept : m_fileName(fileName) {}
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    const wchar_t* FileName() const noexcept { return m_fileName; }
    // The module, loaded on the first call (thread-safe); null when it cannot be loaded, with
    // the last error ERROR_MOD_NOT_FOUND. The first call's answer holds for the process.
    HMODULE Module();
    // The address of an export, or null with the last error ERROR_MOD_NOT_FOUND (no module) or
    // ERROR_PROC_NOT_FOUND (no such export).
    FARPROC Export(const char* name);

private:
    const wchar_t* m_fileName;
    std::once_flag m_once;
    HMODULE m_module = nullptr;
};

namespace bound_detail {

template <class R, BindFailure Failure>
R FailureValue(DWORD error) noexcept
{
    if constexpr (Failure == BindFailure::ErrorCode) {
        static_assert(std::is_integral_v<R>, "only a function that returns an error code answers with one");
        return static_cast<R>(error);
    } else if constexpr (Failure == BindFailure::HResult) {
        static_assert(std::is_same_v<R, HRESULT>, "only a function that returns an HRESULT answers with one");
        return HRESULT_FROM_WIN32(error);
    } else if constexpr (std::is_pointer_v<R>) {
        return Failure == BindFailure::MinusOne ? reinterpret_cast<R>(static_cast<INT_PTR>(-1)) : nullptr;
    } else {
        return Failure == BindFailure::MinusOne ? static_cast<R>(-1) : static_cast<R>(0);
    }
}

}  // namespace bound_detail

template <class Fn, SystemLibrary& Library, const char* Name, BindFailure Failure>
struct BoundFunction;

template <class R, class... A, SystemLibrary& Library, const char* Name, BindFailure Failure>
struct BoundFunction<R(WINAPI*)(A...), Library, Name, Failure> {
    using Function = R(WINAPI*)(A...);

    static R WINAPI Call(A... args)
    {
        static const Binding binding = Bind();
        if (binding.function == nullptr) {
            ::SetLastError(binding.error);
            return bound_detail::FailureValue<R, Failure>(binding.error);
        }
        return binding.function(args...);
    }

private:
    struct Binding {
        Function function;
        DWORD error;
    };
    // Looking the function up leaves the caller's last error as it was.
    static Binding Bind() noexcept
    {
        const DWORD before = ::GetLastError();
        const FARPROC found = Library.Export(Name);
        if (found == nullptr) return Binding{nullptr, ::GetLastError()};
        ::SetLastError(before);
        return Binding{reinterpret_cast<Function>(reinterpret_cast<void*>(found)), ERROR_SUCCESS};
    }
};

// The bytes a WINAPI function takes off the stack in a 32-bit process (the "@N" of its
// decorated name).
template <class Fn>
struct StackBytes;
template <class R, class... A>
struct StackBytes<R(WINAPI*)(A...)> {
    static constexpr std::size_t value = (std::size_t{0} + ... + ((sizeof(A) + 3) / 4 * 4));
};

}  // namespace kv::platform
#endif
