# SPDX-License-Identifier: GPL-3.0-or-later
# Compiles the Windows version record with windres and reads it back:
#   cmake -DWINDRES=... -DRC=... -DOUT=... -DVERSION=2.0.0.0 -P check_version_resource.cmake
execute_process(COMMAND ${WINDRES} --preprocessor=cpp -c 65001 -i ${RC} -O res -o ${OUT}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "windres could not compile ${RC}: ${err}")
endif()
execute_process(COMMAND ${WINDRES} -J res -i ${OUT} -O rc OUTPUT_VARIABLE text RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "windres could not read ${OUT} back")
endif()
string(REPLACE "." ", " commas "${VERSION}")
foreach(expected "LANGUAGE 25, 1" "FILEVERSION ${commas}" "PRODUCTVERSION ${commas}"
                 "VALUE \"FileVersion\", \"${VERSION}\"" "VALUE \"Translation\", 0x419")
    string(FIND "${text}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the compiled record lacks '${expected}':\n${text}")
    endif()
endforeach()
message(STATUS "version record ${VERSION}, Russian: compiled and read back")
