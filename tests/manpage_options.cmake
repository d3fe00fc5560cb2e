# SPDX-License-Identifier: GPL-3.0-or-later
# Every option a program's --help lists is described in the OPTIONS section of its manual page,
# and every option described there is one --help lists: the two are written by hand in different
# places, and this is where they would drift apart.
#   cmake -DPROGRAM=build/cli/tuner-cli -DPAGE=build/packaging/tuner-cli.1 -P manpage_options.cmake
# A page in another language names its options section in that language and is held to
# --help in that language, which must begin with USAGE (LOCALE and LANGUAGE: the program's
# LC_ALL and LANGUAGE):
#   cmake -DPROGRAM=... -DPAGE=build/packaging/ru/tuner-cli.1 -DSECTION=КЛЮЧИ -DLOCALE=C.UTF-8
#         -DLANGUAGE=ru -DUSAGE=Использование: -P manpage_options.cmake
if(NOT SECTION)
    set(SECTION OPTIONS)
endif()
set(env)
if(LOCALE)
    set(env LC_ALL=${LOCALE} LANGUAGE=${LANGUAGE})
endif()

# The options in a text: long ones anywhere ("--cp, --test"), short ones where an option list
# starts them ("  -f, --force", "-?, -h, --help").
function(options_in text out)
    string(REGEX MATCHALL "--[a-z][a-z0-9-]*" long "${text}")
    string(REGEX MATCHALL "(^|\n)[ \t]*-[a-zA-Z?](, -[a-zA-Z?])*," short_lists "${text}")
    string(REGEX MATCHALL "-[a-zA-Z?]" short "${short_lists}")
    set(all ${long} ${short})
    list(REMOVE_DUPLICATES all)
    list(SORT all)
    set(${out} ${all} PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${PROGRAM} --help
                OUTPUT_VARIABLE help RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help failed (${status}): ${errors}")
endif()
if(USAGE)
    string(FIND "${help}" "${USAGE}" at)
    if(NOT at EQUAL 0)
        message(FATAL_ERROR "${PROGRAM} --help does not begin with ${USAGE}:\n${help}")
    endif()
endif()
options_in("${help}" help_options)
if(NOT help_options)
    message(FATAL_ERROR "no options found in the output of ${PROGRAM} --help:\n${help}")
endif()

# The roff as a reader sees it: font changes, zero-width marks and escaped hyphens taken out, so
# that "\fB--port\fR" reads "--port" and option names are bounded by what really surrounds them.
file(READ ${PAGE} roff)
string(REGEX REPLACE "\\\\f(\\[[^]]*\\]|\\([A-Z][A-Z]|[A-Z])" "" roff "${roff}")
string(REPLACE "\\&" "" roff "${roff}")
string(REPLACE "\\-" "-" roff "${roff}")
string(REGEX MATCH "\n\\.SH \"?${SECTION}\"?\n.*" options_section "${roff}")
string(REGEX REPLACE "^\n\\.SH [^\n]*\n" "" options_section "${options_section}")
string(REGEX REPLACE "\n\\.SH .*" "" options_section "${options_section}")
if(NOT options_section)
    message(FATAL_ERROR "${PAGE} has no ${SECTION} section")
endif()
options_in("${options_section}" page_options)
# A short option in the page stands at the start of an item line ("-h, -?, --help").
string(REGEX MATCHALL "(^|\n)-[a-zA-Z?](, -[a-zA-Z?])*" page_short_lists "${options_section}")
string(REGEX MATCHALL "-[a-zA-Z?]" page_short "${page_short_lists}")
list(APPEND page_options ${page_short})
list(REMOVE_DUPLICATES page_options)

set(undocumented ${help_options})
list(REMOVE_ITEM undocumented ${page_options})
set(stale ${page_options})
list(REMOVE_ITEM stale ${help_options})
if(undocumented OR stale)
    message(FATAL_ERROR "${PAGE} and ${PROGRAM} --help disagree.\n"
                        "  in --help, not in the page's OPTIONS: ${undocumented}\n"
                        "  in the page's OPTIONS, not in --help: ${stale}")
endif()
list(JOIN help_options " " described)
message(STATUS "${PAGE} describes every option of --help: ${described}")
