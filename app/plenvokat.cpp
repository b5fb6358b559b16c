// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "hauptblock.h"
#include "tform1.h"

int main(int /*argc*/, char** argv)
{
    return plenvokat::hauptblock(argv[0], plenvokat::formularerzeugen);
}
