# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later

# handbuch(<name>.<section>.scd): the manual page <name>.<section> from its scdoc
# source in the current folder, built with everything and installed.
include_guard(GLOBAL)
find_program(SCDOC scdoc REQUIRED)

function(handbuch quelle)
  string(REGEX MATCH "^(.+)\\.([1-9])\\.scd$" passt "${quelle}")
  if(NOT passt)
    message(FATAL_ERROR "handbuch: ${quelle} is not named <name>.<section>.scd")
  endif()
  set(seite ${CMAKE_MATCH_1}.${CMAKE_MATCH_2})
  set(abschnitt ${CMAKE_MATCH_2})
  set(ausgabe ${CMAKE_CURRENT_BINARY_DIR}/${seite})
  add_custom_command(OUTPUT ${ausgabe}
    COMMAND sh -c "\"$0\" < \"$1\" > \"$2\"" ${SCDOC} ${CMAKE_CURRENT_SOURCE_DIR}/${quelle} ${ausgabe}
    DEPENDS ${quelle}
    COMMENT "scdoc ${seite}"
    VERBATIM)
  add_custom_target(${CMAKE_MATCH_1}_handbuch ALL DEPENDS ${ausgabe})
  install(FILES ${ausgabe} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${abschnitt})
endfunction()
