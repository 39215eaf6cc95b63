// The one source of kv_lib_pch_win (cmake/kv.cmake): the target exists to compile the Windows
// libraries' precompiled header, which CMake writes into the build tree.
