# The table compiler on the colour corrections of a colour table (the `correct` line): a good line
# compiles, and each malformed one is refused with the line and what is wrong, writing no tables.
#   cmake -DZAMHTC=<zamhtc> -DSOURCE=<thornbury source folder> -DWORK=<scratch folder> -P zamhtc_correct_lines.cmake
foreach(v ZAMHTC SOURCE WORK)
  if(NOT ${v})
    message(FATAL_ERROR "zamhtc_correct_lines: -D${v}=... is needed")
  endif()
endforeach()
file(READ ${SOURCE}/tables.src tables)
string(REGEX MATCH "table 410 colour[^\n]*\n(([^\n]*\n)*)end" glossy "${tables}")
if(NOT glossy)
  message(FATAL_ERROR "zamhtc_correct_lines: ${SOURCE}/tables.src has no glossy colour table")
endif()
# The glossy table without its own corrections; each case adds one line.
string(REGEX REPLACE "\n[ \t]*correct [^\n]*" "" glossy "${glossy}")

set(cases
  "correct 32 90,50,40:-100,20,0 200,120,90:30,-40,-55|"
  "correct 32 90,50,40:-1500,0,0|"
  "correct 0 90,50,40:1,1,1|correct: the radius is 1 to 441 grid levels"
  "correct 442 90,50,40:1,1,1|correct: the radius is 1 to 441 grid levels"
  "correct 32|correct: a radius and at least one colour:shift"
  "correct 32 90,50,40|correct: each correction as r,g,b:dr,dg,db"
  "correct 32 90,50:1,1,1|correct: three values each side of ':'"
  "correct 32 90,50,40:1,1|correct: three values each side of ':'"
  "correct 32 256,50,40:1,1,1|correct: colours are 0 to 255"
  "correct 32 90,50,40:2551,0,0|correct: shifts are -2550 to 2550 \\(tenths\\)"
  "correct 32 90,90,90:10,10,10|correct: a gray is the balance line's, not a correction's"
  "correct 32 9x,50,40:1,1,1|tables.src:[0-9]+:")
set(failed 0)
set(n 0)
foreach(c IN LISTS cases)
  string(FIND "${c}" "|" bar)
  string(SUBSTRING "${c}" 0 ${bar} line)
  math(EXPR from "${bar} + 1")
  string(SUBSTRING "${c}" ${from} -1 expected)
  math(EXPR n "${n} + 1")
  set(dir ${WORK}/case${n})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  configure_file(${SOURCE}/params.src ${dir}/params.src COPYONLY)
  string(REPLACE "\nend" "\n  ${line}\nend" table "${glossy}")
  file(WRITE ${dir}/tables.src "${table}\n")
  execute_process(COMMAND ${ZAMHTC} ${dir} ${dir}/out RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(expected STREQUAL "")
    if(NOT rc EQUAL 0 OR NOT EXISTS ${dir}/out/thornbury_tables.rc)
      message(SEND_ERROR "'${line}' should compile: exit ${rc}: ${err}")
      set(failed 1)
    endif()
  elseif(rc EQUAL 0 OR NOT err MATCHES "${expected}" OR EXISTS ${dir}/out/thornbury_tables.rc)
    message(SEND_ERROR "'${line}' should be refused with '${expected}': exit ${rc}: ${err}")
    set(failed 1)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "the table compiler took or refused a correct line wrongly")
endif()
message(STATUS "${n} correct lines compiled or refused as they should be")
