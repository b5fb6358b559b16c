// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The progress bar on a clock of the test's own: when it appears, what it shows, and
// that it is wiped before anything else goes to its terminal.
#include "fortschritt.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace plenvokat::rechner {
namespace {

Fortschritt::Uhr::time_point uhrzeit{};

Fortschritt::Uhr::time_point testuhr()
{
    return uhrzeit;
}

void warte(double sekunden)
{
    uhrzeit += std::chrono::duration_cast<Fortschritt::Uhr::duration>(std::chrono::duration<double>(sekunden));
}

// What the bar wrote, through a pipe.
class Balken : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::pipe2(rohr_, O_CLOEXEC | O_NONBLOCK), 0);
        uhrzeit = Fortschritt::Uhr::time_point{};
    }
    void TearDown() override
    {
        ::close(rohr_[0]);
        ::close(rohr_[1]);
    }
    int fd() const { return rohr_[1]; }
    std::string geschrieben()
    {
        std::string text;
        char puffer[512];
        for (ssize_t n = 0; (n = ::read(rohr_[0], puffer, sizeof puffer)) > 0;) {
            text.append(puffer, static_cast<std::size_t>(n));
        }
        return text;
    }

private:
    int rohr_[2] = {-1, -1};
};

const std::string wischen = "\r\033[K";

TEST_F(Balken, ErstNachEinerSekunde)
{
    Fortschritt f(fd(), true, 0, false, testuhr);
    f.melden(100, 0);
    warte(0.999);
    f.vielleichtzeichnen();
    EXPECT_EQ(geschrieben(), "");
    warte(0.001);
    f.vielleichtzeichnen();
    EXPECT_EQ(geschrieben(), wischen + "100 rows  100 rows/s");
    warte(0.1);  // within the tact: not again
    f.vielleichtzeichnen();
    EXPECT_EQ(geschrieben(), "");
    f.weg();
    EXPECT_EQ(geschrieben(), wischen);
}

TEST_F(Balken, AnteilUndRestzeit)
{
    // A file that grew while it was read is done, not some hours from done.
    for (const auto& [bytes, text] : std::vector<std::pair<std::uint64_t, std::string>>{
             {500, "[##########          ] 50 %  50 rows  5 rows/s  0:10 left"},
             {1500, "[####################] 100 %  50 rows  5 rows/s  0:00 left"}}) {
        uhrzeit = Fortschritt::Uhr::time_point{};
        Fortschritt f(fd(), true, 1000, false, testuhr);
        f.melden(50, bytes);
        warte(10.0);
        f.vielleichtzeichnen();
        EXPECT_EQ(geschrieben(), wischen + text) << bytes;
    }
}

TEST(Restzeit, MinutenUndZweiZiffernSekunden)
{
    for (const auto& [sekunden, text] : std::vector<std::pair<std::uint64_t, std::string>>{
             {0, "0:00"}, {9, "0:09"}, {10, "0:10"}, {59, "0:59"}, {60, "1:00"}, {70, "1:10"}, {3600, "60:00"}}) {
        EXPECT_EQ(restzeit(sekunden), text) << sekunden;
    }
}

// Rows to the bar's own terminal wipe it first; rows elsewhere do not, messages always.
TEST_F(Balken, WegVorZeilenAufDemselbenTerminal)
{
    for (const bool ausgabeterminal : {true, false}) {
        Fortschritt f(fd(), true, 0, ausgabeterminal, testuhr);
        warte(2.0);
        f.vielleichtzeichnen();
        ASSERT_NE(geschrieben(), "");
        f.wegvor(false);
        EXPECT_EQ(geschrieben(), ausgabeterminal ? wischen : "") << ausgabeterminal;
        f.wegvor(true);
        EXPECT_EQ(geschrieben(), ausgabeterminal ? "" : wischen) << ausgabeterminal;
    }
}

TEST_F(Balken, AusGeschaltetNie)
{
    Fortschritt f(fd(), false, 0, false, testuhr);
    warte(5.0);
    f.vielleichtzeichnen();
    f.weg();
    EXPECT_EQ(geschrieben(), "");
}

}  // namespace
}  // namespace plenvokat::rechner
