# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Writes the service worker: its template with the page's files and a stamp of their
# contents as the cache's name.
file(GLOB dateien RELATIVE "${SEITE}" "${SEITE}/*")
list(REMOVE_ITEM dateien dienst.js)
list(SORT dateien)
set(inhalt "")
set(liste "")
foreach(datei IN LISTS dateien)
  file(SHA256 "${SEITE}/${datei}" summe)
  string(APPEND inhalt "${datei} ${summe}\n")
  string(APPEND liste "  './${datei}',\n")
endforeach()
string(SHA256 stempel "${inhalt}")
string(SUBSTRING "${stempel}" 0 16 stempel)
file(READ "${VORLAGE}" vorlage)
string(REPLACE "@STEMPEL@" "${stempel}" vorlage "${vorlage}")
string(REPLACE "@DATEIEN@" "${liste}" vorlage "${vorlage}")
file(WRITE "${SEITE}/dienst.js" "${vorlage}")
