# Writes a .def file with its LIBRARY line set to the DLL's file name of this build.
file(READ ${IN} text)
if(text MATCHES "(^|\n)[ \t]*LIBRARY[^\n]*")
  string(REGEX REPLACE "(^|\n)[ \t]*LIBRARY[^\n]*" "\\1LIBRARY \"${NAME}\"" text "${text}")
else()
  set(text "LIBRARY \"${NAME}\"\n${text}")
endif()
file(WRITE ${OUT}.tmp "${text}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
