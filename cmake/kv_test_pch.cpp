// The one source of kv_test_pch (cmake/kv.cmake): the target exists to compile the test
// programs' precompiled header, which CMake writes into the build tree.
