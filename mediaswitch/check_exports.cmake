# cmake -DOBJDUMP=<objdump> -DLIBRARY=<dll> -DEXPECTED=<sorted names> -P check_exports.cmake
# Fails unless the export name table of the library holds exactly the expected names.
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${LIBRARY}")
endif()
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" start)
if(start EQUAL -1)
    message(FATAL_ERROR "${LIBRARY} has no export name table")
endif()
string(SUBSTRING "${dump}" ${start} -1 table)
# The entries follow the header as "<tab>[   0] name" lines up to the first blank line. Brackets would
# confuse CMake's list splitting, so each entry is rewritten to its bare name first.
string(REGEX MATCH "Table[^\n]*\n([ \t]+\\[[^\n]*\n)*" table "${table}")
string(REGEX REPLACE "[ \t]+\\[ *[0-9]+\\][ \t]*([^\n]*)\n" "\\1;" names "${table}")
string(REGEX REPLACE "^Table[^\n]*\n" "" names "${names}")
string(REGEX REPLACE ";$" "" names "${names}")
list(SORT names)
if(NOT names STREQUAL EXPECTED)
    message(FATAL_ERROR "${LIBRARY} exports '${names}', expected exactly '${EXPECTED}'")
endif()
