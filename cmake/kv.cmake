# Build helpers shared by every folder.
#
#   KV_WINDOWS   true in the x64 and x86 cross builds
#   KV_NATIVE    true in the native (sanitizer, fuzz, benchmark) build
#   KV_ARCH      x64, x86 or native
#   KV_TEST_PREFIX  the name of the Wine prefix a folder's tests run in (build/wine-<name>):
#                the architecture, or `<arch>-station` for the station family's folders; a
#                test's resource locks are named `${KV_TEST_PREFIX}.<resource>` (or `all.<...>`
#                for what every prefix shares)
#
#   kv_dll(<target> NAME <file name> [NAME32 <x86 file name>] [DEF <file.def>]
#          SOURCES ... [LINK ...])
#       A Windows DLL without the "lib" prefix, exporting through its .def file.
#       The .def file's LIBRARY line is rewritten to the file name of the build,
#       so one .def serves both architectures. In the Windows builds it links
#       platform/module_tls.cpp, which gives back at unload the TLS indexes its runtime took.
#   kv_program(<target> NAME <file name> [NAME32 <x86 file name>] [CONSOLE]
#          SOURCES ... [LINK ...])
#   kv_test(<target> SOURCES ... [LINK ...] [NO_MAIN] [LOG_CHANNEL] [OPTIMIZED] [TIMEOUT <s>])
#       A GoogleTest program, registered with ctest (run under Wine in the cross builds). Its own
#       sources compile at KV_TEST_OPTIMIZE (-O0), or -O1 with OPTIMIZED (a test whose own code
#       does the heavy work); the libraries it links keep their build's flags. A run that exits 0
#       before GoogleTest's summary of every case it was to run fails (tools/gtest-guard.py, which
#       tools/wine-run calls for every GoogleTest program it runs).
#       LOG_CHANNEL: the test runs a debug-log reader. The channel's names are fixed and
#       machine-wide, so such tests run one at a time in a Wine prefix of their own, where the
#       other tests' log calls neither reach their reader nor wait on a reader they stalled.
#   kv_benchmark(<target> SOURCES ... [LINK ...])      native build only
#   kv_fuzz(<target> SOURCES ... [LINK ...] [RUNS <n>])  native build only; a libFuzzer-style
#       entry point (LLVMFuzzerTestOneInput) run by our bounded driver as a ctest, so every
#       test run fuzzes a little. Its seed corpus is tests/corpus/<target> of the folder that
#       calls it (corpus/<target> when it is called from a tests/ folder); every input that
#       ever failed lies in the corpus's regressions/ folder and is replayed by the same ctest.
#       With clang and -DKV_LIBFUZZER=ON (the build/fuzz build of `tools/kv fuzz`) it links
#       libFuzzer instead, and all of our code is built with coverage instrumentation, so the
#       fuzzer follows coverage through every library the target links. Each target is listed
#       in <build>/fuzz/targets.txt (name, program, corpus folder) for tools/fuzz/kv-fuzz.

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(KV_WINDOWS TRUE)
  set(KV_NATIVE FALSE)
  # The image checks of every folder (exports, imports, subsystem) read modules with it.
  find_program(KV_OBJDUMP NAMES ${CMAKE_OBJDUMP} x86_64-w64-mingw32-objdump objdump)
  if(NOT KV_ARCH)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      set(KV_ARCH x64)
    else()
      set(KV_ARCH x86)
    endif()
  endif()
else()
  set(KV_WINDOWS FALSE)
  set(KV_NATIVE TRUE)
  set(KV_ARCH native)
endif()

set(KV_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
get_filename_component(KV_ROOT ${KV_ROOT} ABSOLUTE)
option(KV_LIBFUZZER "Link fuzz targets with libFuzzer (clang only)" OFF)
option(KV_SANITIZE "Sanitizers in the native build" ON)

add_library(kv_options INTERFACE)
target_include_directories(kv_options INTERFACE ${KV_ROOT})
target_compile_options(kv_options INTERFACE -Wall -Wextra -Wno-unused-parameter $<$<BOOL:${KV_WINDOWS}>:-Wno-cast-function-type>)
if(KV_WINDOWS)
  target_compile_definitions(kv_options INTERFACE UNICODE _UNICODE _WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX)
  if(KV_ARCH STREQUAL "x86")
    # Same floating-point results as the x64 build: SSE2 maths, never x87.
    target_compile_options(kv_options INTERFACE -msse2 -mfpmath=sse)
  endif()
  target_link_options(kv_options INTERFACE -static -static-libgcc -static-libstdc++)
  # The spooler's import library is not among the system libraries every module links: a module
  # that calls the spooler links kv_spooler_library (platform/spooler_library.h), which loads
  # the spooler's library at the first call, so that a program that never prints never loads it.
  foreach(lang C CXX)
    string(REGEX REPLACE "(^| )-lwinspool( |$)" " " CMAKE_${lang}_STANDARD_LIBRARIES "${CMAKE_${lang}_STANDARD_LIBRARIES}")
  endforeach()
  # The Windows programs and tests are linked without their debug sections: over some five hundred
  # static executables they took most of a build tree's disk. Nothing reads the objects' debug
  # sections then, so they are compiled without them too (a quarter of the compile time).
  # KV_STRIP_DEBUG=OFF keeps both for a debugger under Wine.
  option(KV_STRIP_DEBUG "Build the Windows binaries without debug sections" ON)
  if(KV_STRIP_DEBUG)
    target_link_options(kv_options INTERFACE -Wl,--strip-debug)
    foreach(lang C CXX)
      string(REGEX REPLACE "(^| )-g( |$)" " " CMAKE_${lang}_FLAGS_RELWITHDEBINFO "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
    endforeach()
  endif()
elseif(KV_SANITIZE)
  target_compile_options(kv_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(kv_options INTERFACE -fsanitize=address,undefined)
endif()
if(KV_LIBFUZZER)
  if(NOT KV_NATIVE OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KV_LIBFUZZER needs the native build with clang (CXX=clang++)")
  endif()
  # Coverage instrumentation (without the fuzzer's main) for every library of ours, so that a
  # fuzz target sees the edges of the code it calls, not only its own source.
  target_compile_options(kv_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
if(KV_WINDOWS)
  # Every DLL's object that gives back, when the DLL is unloaded, the TLS indexes its runtime took.
  add_library(kv_module_tls OBJECT ${KV_ROOT}/platform/module_tls.cpp)
  target_link_libraries(kv_module_tls PRIVATE kv_options)
endif()
if(NOT DEFINED KV_TEST_PREFIX)
  set(KV_TEST_PREFIX ${KV_ARCH})
endif()
if(KV_NATIVE)
  set(KV_FUZZ_LIST ${CMAKE_BINARY_DIR}/fuzz/targets.txt)
  file(WRITE ${KV_FUZZ_LIST} "")
endif()

function(kv_setup_dependencies)
  # Boost headers only, through a folder that holds nothing but a "boost" link.
  set(boost_dir ${CMAKE_BINARY_DIR}/boost-include)
  if(NOT EXISTS ${boost_dir}/boost)
    file(MAKE_DIRECTORY ${boost_dir})
    file(CREATE_LINK /usr/include/boost ${boost_dir}/boost SYMBOLIC)
  endif()
  add_library(kv_boost INTERFACE)
  target_include_directories(kv_boost SYSTEM INTERFACE ${boost_dir})
  target_compile_definitions(kv_boost INTERFACE BOOST_ALL_NO_LIB BOOST_DATE_TIME_NO_LIB)

  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  # Third-party code builds without our sanitizer flags.
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  _kv_test_pch()
  if(KV_NATIVE)
    find_package(benchmark QUIET)
  endif()
  set(KV_HAVE_BENCHMARK ${benchmark_FOUND} PARENT_SCOPE)
  if(KV_WINDOWS)
    # Each architecture's tests run in a Wine prefix of their own (build/wine-x64, build/wine-x86),
    # so the x64 and x86 tests share no printer-driver folder, registry, spooler or window, and
    # the resources a test locks are its prefix's: every lock name starts with the architecture.
    set(CMAKE_CROSSCOMPILING_EMULATOR "${KV_ROOT}/tools/wine-run;--tests-of;${KV_ARCH}" CACHE STRING "" FORCE)
  endif()
endfunction()

# The test programs' precompiled header: GoogleTest and the standard headers most test sources
# include, compiled once per build by kv_test_pch and reused by every kv_test (REUSE_FROM). It is
# built with a test's own flags (kv_options, KV_TEST_OPTIMIZE, the GoogleTest include folders),
# so GCC takes it for every test source; a source whose flags or macros differ gets the same
# headers as text (-Winvalid-pch names it). The headers only come in front of each source's own and define no
# macro a test source uses, so no test compiles to anything else. <windows.h> stays out: its
# macros (`near`, `small`, `ERROR` ...) would reach the sources that do not include it (the
# Windows test programs whose sources all include it take kv_test_pch_win, below). No test
# includes GoogleMock, and a larger header takes longer to load in each source, so it stays out
# too. With ccache (tools/kv), GCC runs with -fpch-preprocess and the cache's sloppiness allows
# precompiled headers.
set(KV_TEST_PCH_HEADERS
  <gtest/gtest.h>
  <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <filesystem> <fstream> <functional> <iterator> <map> <memory> <mutex> <set> <sstream>
  <string> <thread> <vector>)
option(KV_TEST_PCH "Compile the test programs with one shared precompiled header" ON)

# The test programs' own sources are compiled without optimisation: they are mostly assertion
# macros and fixtures, and what they test, the libraries and modules they link, keeps its build's
# flags. Code generation was most of a test source's compile at -O1: a test source took twice
# as long in the sanitizer build as at -O0, a fifth longer in the Windows builds. A test's time
# is mostly the code under test and the Wine programs it starts; the few whose own code does the
# heavy work say OPTIMIZED (kv_test). -DKV_TEST_OPTIMIZE=-O1 (or any other level) compiles every
# test optimised again.
set(KV_TEST_OPTIMIZE -O0 CACHE STRING "The optimisation level of the test programs' own sources")

function(_kv_test_pch_options target)
  target_compile_options(${target} PRIVATE ${KV_TEST_OPTIMIZE})
  if(KV_TEST_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
  endif()
endfunction()

function(_kv_test_pch)
  if(NOT KV_TEST_PCH OR TARGET kv_test_pch)
    return()
  endif()
  add_library(kv_test_pch OBJECT ${KV_ROOT}/cmake/kv_test_pch.cpp)
  _kv_test_pch_options(kv_test_pch)
  target_link_libraries(kv_test_pch PRIVATE kv_options gmock gtest)
  target_precompile_headers(kv_test_pch PRIVATE ${KV_TEST_PCH_HEADERS})
endfunction()

# The Windows builds' precompiled headers with <windows.h> (KV_WINDOWS_PCH, on by default):
# <windows.h> takes about 0.7 s of each of the thousand Windows objects that include it, most
# of them through platform/handles.h. A precompiled header comes in front of a source's own text,
# so it may hold <windows.h> only where that changes nothing the source sees: a source that
# includes <windows.h> itself, uses none of its macros' names before (`FreeModule`) and does not
# prepare it (no macro defined before it that the headers use, no <winsock2.h>, <ws2tcpip.h> or
# <initguid.h>), as tools/windows-pch-scan.py reads the sources at configure time. A test program
# whose every source is such reuses kv_test_pch_win (kv_test_pch's headers, which every test
# source had in front already, then <windows.h>). A library, DLL or program of ours reuses
# kv_lib_pch_win (<windows.h> alone, KV_LIB_PCH_HEADERS, built with the product's own flags) for
# those of its sources whose first system header is <windows.h>, so that not even the order of
# the C headers changes (it decides, for one, whether the C library's inline wrappers such as
# snprintf are static, and so what GCC inlines and warns about); its other sources compile as
# before. Every other target compiles as before. A compile whose flags or macros differ from the
# header's gets the same headers as text (-Winvalid-pch says so).
# -DKV_WINDOWS_PCH=OFF builds without both.
option(KV_WINDOWS_PCH "Windows builds: <windows.h> in the precompiled headers of the sources that include it" ON)
set(KV_LIB_PCH_HEADERS <windows.h>)

function(_kv_pch_preprocess target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # ccache hashes the precompiled header's name from the preprocessed text (tools/kv).
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
  endif()
endfunction()

function(_kv_targets_under dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  set(found ${targets})
  foreach(sub IN LISTS subdirs)
    _kv_targets_under(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Called once, after every folder has joined (top CMakeLists.txt). Every DLL of the build gets an
# image base of its own, in a range where no system DLL of Windows or Wine wants to be, so no two
# of ours overlap and none is relocated when it loads. With the linker's automatic bases (a hash of
# the name, in the range Wine's own DLLs use) a third of the 32-bit DLLs overlapped another; a
# 32-bit Wine process that had relocated the printer emulator's DLL read some of its pages as the
# file holds them, unrelocated, and crashed (once in the gray tool's program, once in the print
# manager's). The bases follow the DLLs' file names, a slot of 4 MiB each (the largest image is
# under 3 MiB); tools/tests/image_bases_test.cpp loads every DLL of the build at once and checks
# each sits at its base.
function(kv_image_bases)
  if(NOT KV_WINDOWS)
    return()
  endif()
  _kv_targets_under(${CMAKE_SOURCE_DIR} targets)
  set(named "")
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "SHARED_LIBRARY")
      continue()
    endif()
    get_target_property(out ${t} OUTPUT_NAME)
    if(NOT out)
      set(out ${t})
    endif()
    string(TOLOWER "${out}" key)
    list(APPEND named "${key}|${t}")
  endforeach()
  list(SORT named)
  if(KV_ARCH STREQUAL "x86")
    set(first 0x20000000)   # 0x20000000-0x3fffffff: no Wine DLL (they are at 0x61000000 and up)
    set(last 0x40000000)
  else()
    set(first 0x400000000)  # above every Wine DLL (the highest at 0x3bb450000)
    set(last 0x800000000)
  endif()
  math(EXPR slot "0x400000")
  math(EXPR base "${first}")
  math(EXPR last "${last}")
  foreach(entry IN LISTS named)
    string(REGEX REPLACE "^[^|]*\\|" "" t "${entry}")
    math(EXPR hex "${base}" OUTPUT_FORMAT HEXADECIMAL)
    target_link_options(${t} PRIVATE "-Wl,--image-base=${hex}")
    math(EXPR base "${base} + ${slot}")
  endforeach()
  if(base GREATER last)
    message(FATAL_ERROR "the DLLs' image bases run past ${last}: widen the range in kv_image_bases")
  endif()
endfunction()

# Called once, after every folder has joined (top CMakeLists.txt).
function(kv_windows_pch)
  if(NOT KV_WINDOWS OR NOT KV_WINDOWS_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  _kv_targets_under(${CMAKE_SOURCE_DIR} targets)
  set(listing "")
  set(candidates "")
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    string(FIND "${dir}/" "${KV_ROOT}/" at)
    if(NOT at EQUAL 0 OR t MATCHES "^kv_(test|lib)_pch")
      continue()
    endif()
    get_target_property(own ${t} PRECOMPILE_HEADERS)
    get_target_property(reuse ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(is_test ${t} KV_TEST)
    if(own OR (is_test AND NOT reuse STREQUAL "kv_test_pch") OR (NOT is_test AND reuse))
      continue()
    endif()
    # A precompiled header serves only compiles with its own code-generation options.
    get_target_property(options ${t} COMPILE_OPTIONS)
    set(foreign FALSE)
    foreach(o IN LISTS options)
      if(NOT is_test AND o MATCHES "^-(O|f|m|std)")
        set(foreign TRUE)
      endif()
    endforeach()
    if(foreign)
      continue()
    endif()
    get_target_property(sources ${t} SOURCES)
    set(lines "")
    set(usable TRUE)
    foreach(s IN LISTS sources)
      if(s MATCHES "^\\$<" OR s MATCHES "\\.(h|hpp|def|rc|txt|manifest)$")
        continue()
      elseif(s MATCHES "\\.(cpp|cc|cxx)$")
        if(NOT IS_ABSOLUTE ${s})
          set(s ${dir}/${s})
        endif()
        get_source_file_property(generated ${s} GENERATED)
        if(generated)
          set(usable FALSE)
        endif()
        string(APPEND lines "${t}\t${s}\n")
      else()
        # C sources and anything else: the target keeps its own compile.
        set(usable FALSE)
      endif()
    endforeach()
    if(usable AND lines)
      string(APPEND listing "${lines}")
      list(APPEND candidates ${t})
    endif()
  endforeach()
  set(listing_file ${CMAKE_BINARY_DIR}/windows-pch-sources.txt)
  file(WRITE ${listing_file} "${listing}")
  # The identifiers of the precompiled headers, from the compiler's list of the files they are.
  set(probe ${CMAKE_BINARY_DIR}/windows-pch-probe.cpp)
  set(probe_text "")
  foreach(h IN LISTS KV_LIB_PCH_HEADERS KV_TEST_PCH_HEADERS)
    string(APPEND probe_text "#include ${h}\n")
  endforeach()
  file(WRITE ${probe} "${probe_text}")
  # (GoogleTest's headers from the folder kv_setup_dependencies builds it from.)
  set(gtest_flags -isystem /usr/src/googletest/googletest/include)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -DUNICODE -D_UNICODE -D_WIN32_WINNT=0x0601
                          -DWINVER=0x0601 -DNOMINMAX ${gtest_flags} -M ${probe}
                  OUTPUT_FILE ${CMAKE_BINARY_DIR}/windows-pch-probe.d RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the compiler could not list the precompiled headers' files")
  endif()
  # Their macros, and those of the standard headers alone: the rest are <windows.h>'s.
  set(standard_probe ${CMAKE_BINARY_DIR}/windows-pch-probe-standard.cpp)
  string(REPLACE "#include <windows.h>\n" "" standard_text "${probe_text}")
  file(WRITE ${standard_probe} "${standard_text}")
  foreach(p probe standard_probe)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -DUNICODE -D_UNICODE -D_WIN32_WINNT=0x0601
                            -DWINVER=0x0601 -DNOMINMAX ${gtest_flags} -dM -E ${${p}}
                    OUTPUT_FILE ${${p}}.macros RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "the compiler could not list the precompiled headers' macros")
    endif()
  endforeach()
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${KV_ROOT}/tools/windows-pch-scan.py ${listing_file} ${KV_ROOT}
                          ${CMAKE_BINARY_DIR}/windows-pch-probe.d ${probe}.macros ${standard_probe}.macros
                  OUTPUT_VARIABLE chosen RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "tools/windows-pch-scan.py failed")
  endif()
  string(REPLACE "\n" ";" chosen "${chosen}")
  # A line `target` names a target with a source that may; `target<TAB>source` a source of it
  # that may not.
  set(targets_chosen "")
  foreach(line IN LISTS chosen)
    if(line MATCHES "^([^\t]+)\t(.+)\tlater$")
      list(APPEND kv_pch_later_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    elseif(line MATCHES "^([^\t]+)\t(.+)$")
      list(APPEND kv_pch_without_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    elseif(line)
      list(APPEND targets_chosen ${line})
    endif()
  endforeach()
  set(tests 0)
  set(libraries 0)
  foreach(t IN LISTS targets_chosen)
    get_target_property(is_test ${t} KV_TEST)
    if(is_test)
      # A test source without the header would lose GoogleTest's precompiled header too, so a
      # test program takes it only when every one of its sources may.
      if(kv_pch_without_${t})
        continue()
      endif()
      if(NOT TARGET kv_test_pch_win)
        add_library(kv_test_pch_win OBJECT ${KV_ROOT}/cmake/kv_test_pch.cpp)
        _kv_test_pch_options(kv_test_pch_win)
        target_link_libraries(kv_test_pch_win PRIVATE kv_options gmock gtest)
        target_precompile_headers(kv_test_pch_win PRIVATE ${KV_TEST_PCH_HEADERS} <windows.h>)
      endif()
      set_property(TARGET ${t} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM kv_test_pch_win)
      add_dependencies(${t} kv_test_pch_win)
      math(EXPR tests "${tests} + 1")
    else()
      # A library's header is <windows.h> alone, for the sources that include it before any other
      # system header: in front of them it changes not even the order of the headers.
      list(APPEND kv_pch_without_${t} ${kv_pch_later_${t}})
      list(LENGTH kv_pch_without_${t} skipped)
      get_target_property(all_sources ${t} SOURCES)
      list(FILTER all_sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
      list(LENGTH all_sources cxx)
      if(skipped EQUAL cxx)
        continue()
      endif()
      if(NOT TARGET kv_lib_pch_win)
        add_library(kv_lib_pch_win OBJECT ${KV_ROOT}/cmake/kv_lib_pch.cpp)
        target_link_libraries(kv_lib_pch_win PRIVATE kv_options)
        _kv_pch_preprocess(kv_lib_pch_win)
        target_precompile_headers(kv_lib_pch_win PRIVATE ${KV_LIB_PCH_HEADERS})
      endif()
      _kv_pch_preprocess(${t})
      target_precompile_headers(${t} REUSE_FROM kv_lib_pch_win)
      # A library's sources that may not compile as they did (they had no precompiled header).
      if(kv_pch_without_${t})
        set_source_files_properties(${kv_pch_without_${t}} TARGET_DIRECTORY ${t}
                                    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
      math(EXPR libraries "${libraries} + 1")
    endif()
  endforeach()
  list(LENGTH candidates all)
  message(STATUS "<windows.h> precompiled: ${tests} test programs, ${libraries} libraries and programs (of ${all} targets scanned)")
endfunction()

function(_kv_set_name target name name32)
  if(KV_ARCH STREQUAL "x86" AND name32)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name32})
  elseif(name)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name})
  endif()
endfunction()

function(kv_dll target)
  cmake_parse_arguments(A "" "NAME;NAME32;DEF" "SOURCES;LINK" ${ARGN})
  add_library(${target} SHARED ${A_SOURCES})
  _kv_set_name(${target} "${A_NAME}" "${A_NAME32}")
  set_target_properties(${target} PROPERTIES PREFIX "" IMPORT_PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  get_target_property(out ${target} OUTPUT_NAME)
  if(NOT out)
    set(out ${target})
  endif()
  if(A_DEF)
    get_filename_component(def_in ${A_DEF} ABSOLUTE)
    set(def_out ${CMAKE_CURRENT_BINARY_DIR}/${out}.def)
    add_custom_command(OUTPUT ${def_out}
      COMMAND ${CMAKE_COMMAND} -DIN=${def_in} -DOUT=${def_out} -DNAME=${out}.dll -P ${KV_ROOT}/cmake/kv-def.cmake
      DEPENDS ${def_in} ${KV_ROOT}/cmake/kv-def.cmake VERBATIM)
    target_sources(${target} PRIVATE ${def_out})
    if(KV_ARCH STREQUAL "x86")
      # Exported names stand in the .def file as they are, without stdcall decoration.
      target_link_options(${target} PRIVATE -Wl,--enable-stdcall-fixup -Wl,--kill-at)
    endif()
  endif()
  target_link_libraries(${target} PRIVATE kv_options ${A_LINK})
  if(KV_WINDOWS)
    # The TLS indexes its runtime took, given back when it is unloaded (platform/module_tls.cpp):
    # its TlsAlloc and TlsFree import slots wrapped, its entry point the object's.
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:kv_module_tls>)
    if(KV_ARCH STREQUAL "x86")
      target_link_options(${target} PRIVATE -Wl,--wrap=_imp__TlsAlloc@0 -Wl,--wrap=_imp__TlsFree@4
                          -Wl,-e,_KvModuleEntry@12)
    else()
      target_link_options(${target} PRIVATE -Wl,--wrap=__imp_TlsAlloc -Wl,--wrap=__imp_TlsFree -Wl,-e,KvModuleEntry)
    endif()
  endif()
endfunction()

function(kv_program target)
  cmake_parse_arguments(A "CONSOLE" "NAME;NAME32" "SOURCES;LINK" ${ARGN})
  if(KV_WINDOWS AND NOT A_CONSOLE)
    add_executable(${target} WIN32 ${A_SOURCES})
    target_link_options(${target} PRIVATE -municode)
  else()
    add_executable(${target} ${A_SOURCES})
    if(KV_WINDOWS)
      target_link_options(${target} PRIVATE -municode)
    endif()
  endif()
  _kv_set_name(${target} "${A_NAME}" "${A_NAME32}")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  target_link_libraries(${target} PRIVATE kv_options ${A_LINK})
endfunction()

function(kv_test target)
  cmake_parse_arguments(A "NO_MAIN;LOG_CHANNEL;OPTIMIZED" "TIMEOUT" "SOURCES;LINK" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set_property(TARGET ${target} PROPERTY KV_TEST TRUE)
  if(A_OPTIMIZED)
    # A test whose own code does the heavy work (checks every dot of whole pages) is compiled
    # optimised, -O1: unoptimised it runs twice as long.
    # Its flags are not the shared header's, so it compiles the headers itself.
    target_compile_options(${target} PRIVATE -O1)
  else()
    # The test's own sources at the tests' optimisation level (KV_TEST_OPTIMIZE); the libraries
    # under test keep their build's flags.
    _kv_test_pch_options(${target})
    if(TARGET kv_test_pch)
      target_precompile_headers(${target} REUSE_FROM kv_test_pch)
    endif()
  endif()
  if(A_NO_MAIN)
    target_link_libraries(${target} PRIVATE kv_options gmock gtest ${A_LINK})
  else()
    target_link_libraries(${target} PRIVATE kv_options gmock gtest_main ${A_LINK})
  endif()
  if(KV_WINDOWS)
    # Through tools/wine-run (the build's emulator), which fails a run that exits 0 before
    # GoogleTest's summary.
    add_test(NAME ${KV_ARCH}.${target} COMMAND ${target} --gtest_color=no
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  else()
    # The same check for a native program (tools/gtest-guard.py runs it).
    add_test(NAME ${KV_ARCH}.${target} COMMAND ${KV_ROOT}/tools/gtest-guard.py -- $<TARGET_FILE:${target}> --gtest_color=no
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${KV_ARCH}.${target} PROPERTIES TIMEOUT ${A_TIMEOUT} LABELS ${KV_ARCH})
  if(A_LOG_CHANNEL AND KV_WINDOWS)
    get_filename_component(prefix ${CMAKE_BINARY_DIR}/../wine-logchannel ABSOLUTE)
    set_tests_properties(${KV_ARCH}.${target} PROPERTIES RESOURCE_LOCK "all.debuglog"
                         ENVIRONMENT "KV_WINEPREFIX=${prefix}")
  elseif(KV_WINDOWS AND NOT KV_TEST_PREFIX STREQUAL KV_ARCH)
    get_filename_component(prefix ${CMAKE_BINARY_DIR}/../wine-${KV_TEST_PREFIX} ABSOLUTE)
    set_tests_properties(${KV_ARCH}.${target} PROPERTIES ENVIRONMENT "KV_WINEPREFIX=${prefix}")
  endif()
endfunction()

# kv_test_own_display([DESKTOP] TEST...): each of these ctest tests runs its program on an X display
# of its own (tools/wine-run, KV_XVFB_DISPLAY), named after the test, so no other program can take
# its window's activation and keyboard focus, or lie over the windows of another process that it
# copies (those are copied from the display, where another program's window over them shows as a
# black block). For the tests that check where keys and the focus go, and those that copy the
# windows of a program they start. DESKTOP: on a Wine desktop of its own of that name too (KV_WINE_DESKTOP, tools/kvdesktop),
# whose process then lives on the test's display, not on the display of whatever program started
# the prefix's shared desktop.
function(kv_test_own_display)
  if(NOT KV_WINDOWS)
    return()
  endif()
  cmake_parse_arguments(A "DESKTOP" "" "" ${ARGN})
  foreach(test ${A_UNPARSED_ARGUMENTS})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "KV_XVFB_DISPLAY=${test}")
    if(A_DESKTOP)
      set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "KV_WINE_DESKTOP=${test}")
    endif()
  endforeach()
endfunction()

function(kv_benchmark target)
  cmake_parse_arguments(A "" "" "SOURCES;LINK" ${ARGN})
  if(NOT KV_NATIVE OR NOT KV_HAVE_BENCHMARK)
    return()
  endif()
  add_executable(${target} ${A_SOURCES})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  # Benchmarks measure optimised code without sanitizers.
  target_compile_options(${target} PRIVATE -O2)
  target_include_directories(${target} PRIVATE ${KV_ROOT})
  target_link_libraries(${target} PRIVATE benchmark::benchmark ${A_LINK})
endfunction()

function(kv_fuzz target)
  cmake_parse_arguments(A "" "RUNS" "SOURCES;LINK" ${ARGN})
  if(NOT KV_NATIVE)
    return()
  endif()
  if(NOT A_RUNS)
    set(A_RUNS 20000)
  endif()
  get_filename_component(here_name ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(here_name STREQUAL "tests")
    set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${target})
  else()
    set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/tests/corpus/${target})
  endif()
  if(NOT IS_DIRECTORY ${corpus})
    message(FATAL_ERROR "fuzz target ${target}: no seed corpus at ${corpus}")
  endif()
  if(KV_LIBFUZZER)
    add_executable(${target} ${A_SOURCES})
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    # The bounded driver needs nothing of a target's own flags (standard headers only), so it is
    # compiled once for every target, not once per target.
    if(NOT TARGET kv_fuzz_driver)
      add_library(kv_fuzz_driver OBJECT ${KV_ROOT}/tools/fuzz/fuzz_driver.cpp)
      target_link_libraries(kv_fuzz_driver PRIVATE kv_options)
    endif()
    add_executable(${target} ${A_SOURCES} $<TARGET_OBJECTS:kv_fuzz_driver>)
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_link_libraries(${target} PRIVATE kv_options ${A_LINK})
  file(APPEND ${KV_FUZZ_LIST} "${target}\t${CMAKE_BINARY_DIR}/fuzz/${target}\t${corpus}\n")
  if(NOT KV_LIBFUZZER)
    # The seed corpus, then every kept failing input, then seeded mutations of them all.
    add_test(NAME native.${target} COMMAND ${target} --runs=${A_RUNS} --seed=1 ${corpus} ${corpus}/regressions)
    set_tests_properties(native.${target} PROPERTIES TIMEOUT 300 LABELS native)
  endif()
endfunction()
