# The fixed bytes that the printer checks and that the command table leaves to us, chosen once
# here. They go into the command table (CommandTable.xml) and into KV470FixedBytes.h, which the
# printer emulator reads, so the two cannot drift apart. Hex digits, two per byte.

# Factory sub-code: prefix, the factory command code, suffix (5 bytes in all).
set(KV_FA_SUBCODE_PREFIX "0001")
set(KV_FA_SUBCODE_SUFFIX "4B56")
# Trailer of the factory write commands (8 bytes).
set(KV_FA_TRAILER "4B56343730454E44")
# Two escape sequences that no request sends (23 and 28 bytes).
set(KV_ESC_UNKNOWN_1 "1B2855050000010A05001B285308000000000000000000")
set(KV_ESC_UNKNOWN_2 "1B286417000000000000000000000000000000000000000000000000")

function(kv_mc_hex_to_c_array hex out)
  string(LENGTH "${hex}" n)
  math(EXPR last "${n} - 2")
  set(items "")
  foreach(i RANGE 0 ${last} 2)
    string(SUBSTRING "${hex}" ${i} 2 byte)
    list(APPEND items "0x${byte}")
  endforeach()
  list(JOIN items ", " joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()

# Writes the command table and the header into <dir>.
function(kv_mc_generate_fixed_bytes dir)
  foreach(v KV_FA_SUBCODE_PREFIX KV_FA_SUBCODE_SUFFIX KV_FA_TRAILER KV_ESC_UNKNOWN_1 KV_ESC_UNKNOWN_2)
    kv_mc_hex_to_c_array("${${v}}" ${v}_C)
  endforeach()
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CommandTable.xml.in ${dir}/CommandTable.xml @ONLY)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/KV470FixedBytes.h.in
                 ${dir}/station/machinecontrol/printercommand/KV470FixedBytes.h @ONLY)
endfunction()
