// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

// Like the window's toolkit, take the locale from the environment first.
int main(int argc, char** argv)
{
    if (std::setlocale(LC_ALL, "") == nullptr) {
        std::fprintf(stderr, "locale from the environment is not installed\n");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
