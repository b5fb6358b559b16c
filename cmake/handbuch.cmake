# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later

# handbuch(<name>.<section>.scd [FILTER <target>]): the manual page <name>.<section>
# from its scdoc source in the current folder, built with everything and installed.
# With FILTER, the program of <target> makes the scdoc text from the source first
# (standard input to standard output).
include_guard(GLOBAL)
find_program(SCDOC scdoc REQUIRED)

function(handbuch quelle)
  cmake_parse_arguments(arg "" "FILTER" "" ${ARGN})
  string(REGEX MATCH "^(.+)\\.([1-9])\\.scd$" passt "${quelle}")
  if(NOT passt)
    message(FATAL_ERROR "handbuch: ${quelle} is not named <name>.<section>.scd")
  endif()
  set(seite ${CMAKE_MATCH_1}.${CMAKE_MATCH_2})
  set(abschnitt ${CMAKE_MATCH_2})
  set(ausgabe ${CMAKE_CURRENT_BINARY_DIR}/${seite})
  set(text ${CMAKE_CURRENT_SOURCE_DIR}/${quelle})
  set(filtern)
  if(arg_FILTER)
    set(text ${CMAKE_CURRENT_BINARY_DIR}/${quelle})
    set(filtern COMMAND sh -c "\"$0\" < \"$1\" > \"$2\"" $<TARGET_FILE:${arg_FILTER}>
                        ${CMAKE_CURRENT_SOURCE_DIR}/${quelle} ${text})
  endif()
  add_custom_command(OUTPUT ${ausgabe}
    ${filtern}
    COMMAND sh -c "\"$0\" < \"$1\" > \"$2\"" ${SCDOC} ${text} ${ausgabe}
    DEPENDS ${quelle} ${arg_FILTER}
    COMMENT "scdoc ${seite}"
    VERBATIM)
  add_custom_target(${CMAKE_MATCH_1}_handbuch ALL DEPENDS ${ausgabe})
  install(FILES ${ausgabe} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${abschnitt})
endfunction()
