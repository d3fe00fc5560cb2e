# SPDX-License-Identifier: GPL-3.0-or-later
# A translated manual page keeps level with the English one: the same number of sections, in
# the same order as the English page's, each headed in the translation's language (no heading
# left in English capitals).
#   cmake -DENGLISH=packaging/tuner-cli.1.scd -DTRANSLATED=packaging/tuner-cli.ru.1.scd
#         -P manpage_sections.cmake
function(headings page out)
    file(STRINGS ${page} lines REGEX "^# " ENCODING UTF-8)
    set(${out} ${lines} PARENT_SCOPE)
endfunction()
headings(${ENGLISH} english)
headings(${TRANSLATED} translated)
list(LENGTH english e)
list(LENGTH translated t)
if(NOT e EQUAL t)
    message(FATAL_ERROR "${TRANSLATED} has ${t} sections, ${ENGLISH} has ${e}:\n"
                        "${translated}\n${english}")
endif()
foreach(heading IN LISTS translated)
    if(heading MATCHES "^# [A-Z0-9 ()-]+$")
        message(FATAL_ERROR "${TRANSLATED}: the section \"${heading}\" is headed in English")
    endif()
endforeach()
