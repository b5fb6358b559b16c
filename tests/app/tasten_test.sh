#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs tasten_pruefung.sh on a private X server at 96 DPI.
set -euo pipefail
hier="$(cd "$(dirname "$0")" && pwd)"
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" \
  bash -c 'echo "Xft.dpi: 96" | xrdb -nocpp -merge && exec bash "$0" "$1"' "$hier/tasten_pruefung.sh" "$1"
