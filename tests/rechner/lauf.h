// SPDX-FileCopyrightText: 2026 Plenvokat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Runs plenvokat-rechnen as a user would: arguments, standard input, a locale;
// gives back the exit status and both outputs.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// POSIX leaves the declaration of environ to the program; umgebungmit walks it up to its closing
// null pointer.
extern char** environ;

namespace plenvokat::pruefung {

inline const char* programmpfad()
{
    return PLENVOKAT_RECHNER;  // set by CMake
}

// A file in the test's temporary folder, removed at the end of its scope.
class Tempdatei {
public:
    explicit Tempdatei(std::string_view inhalt = {})
    {
        const char* ordner = std::getenv("TMPDIR");
        pfad_ = std::string(ordner != nullptr ? ordner : "/tmp") + "/plenvokat-rechner-XXXXXX";
        // mkstemp replaces the six X in place, so it needs the writable buffer from data(), and
        // afterwards pfad_ holds the real name of the file it has created and opened.
        const int fd = ::mkstemp(pfad_.data());
        if (fd < 0) {
            throw std::runtime_error("mkstemp failed");
        }
        std::size_t geschrieben = 0;
        // write may take fewer bytes than asked, so each turn goes on from what is already
        // written. Empty content skips the loop and leaves an empty file, as lauf needs for its
        // two outputs.
        while (geschrieben < inhalt.size()) {
            const ssize_t n = ::write(fd, inhalt.data() + geschrieben, inhalt.size() - geschrieben);
            if (n <= 0) {
                ::close(fd);
                throw std::runtime_error("write failed");
            }
            geschrieben += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
    ~Tempdatei() { ::unlink(pfad_.c_str()); }
    // A copy would share the path, and the first destructor to run would remove the file under the
    // other object.
    Tempdatei(const Tempdatei&) = delete;
    Tempdatei& operator=(const Tempdatei&) = delete;

    const std::string& pfad() const { return pfad_; }
    // Opens the file anew by its path, so it also sees what another process has written there
    // since the constructor.
    std::string inhalt() const
    {
        std::ifstream ein(pfad_, std::ios::binary);
        return {std::istreambuf_iterator<char>(ein), std::istreambuf_iterator<char>()};
    }

private:
    std::string pfad_;
};

// The environment of the test without any locale variable, plus the given ones.
inline std::vector<std::string> umgebungmit(const std::vector<std::string>& dazu)
{
    std::vector<std::string> umgebung;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view eintrag(*e);
        // rfind from position 0 can match only at the start. The equals sign keeps "LANG=" from
        // covering LANGUAGE, which therefore has its own test.
        if (eintrag.rfind("LC_", 0) != 0 && eintrag.rfind("LANG=", 0) != 0 && eintrag.rfind("LANGUAGE=", 0) != 0) {
            umgebung.emplace_back(eintrag);
        }
    }
    umgebung.insert(umgebung.end(), dazu.begin(), dazu.end());
    return umgebung;
}

struct Lauf {
    int code = -1;  // exit status, or 128 + signal
    std::string aus;
    std::string fehler;
};

// Starts the program with the given file descriptors as 0, 1 and 2.
inline pid_t starten(const std::vector<std::string>& argumente, int ein, int aus, int fehler,
                     const std::vector<std::string>& umgebung)
{
    std::vector<std::string> argv{programmpfad()};
    argv.insert(argv.end(), argumente.begin(), argumente.end());
    // posix_spawn wants arrays of char* ending in a null pointer. These point into the strings of
    // argv, which must neither grow nor go away before the call.
    std::vector<char*> args;
    for (std::string& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    std::vector<std::string> env = umgebungmit(umgebung);
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    // The copies made by dup2 lose close-on-exec, so the program keeps 0, 1 and 2 while the
    // O_CLOEXEC originals from lauf close when it starts.
    posix_spawn_file_actions_adddup2(&aktionen, ein, 0);
    posix_spawn_file_actions_adddup2(&aktionen, aus, 1);
    posix_spawn_file_actions_adddup2(&aktionen, fehler, 2);
    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno, so the message is made from
    // ergebnis. args[0] is taken as a path, without a search through PATH.
    const int ergebnis = posix_spawn(&pid, args[0], &aktionen, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&aktionen);
    if (ergebnis != 0) {
        throw std::runtime_error(std::string("posix_spawn: ") + std::strerror(ergebnis));
    }
    return pid;
}

// waitpid's status.
inline int beendigung(pid_t pid)
{
    int status = 0;
    // A signal can interrupt the wait with EINTR, which says nothing about the child, so only
    // other errors throw.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error("waitpid failed");
        }
    }
    return status;
}

inline int warten(pid_t pid)
{
    const int status = beendigung(pid);
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    // Without WUNTRACED waitpid reports only children that have ended, so one that did not exit
    // was killed by a signal: SIGSEGV, 11, gives 139.
    return 128 + WTERMSIG(status);
}

// The program run to its end with eingabe on standard input, under LC_ALL=locale.
inline Lauf lauf(const std::vector<std::string>& argumente, std::string_view eingabe = {},
                 const std::string& locale = "C")
{
    const Tempdatei ein(eingabe);
    // Files take any amount of output without a reader, so the program cannot block on a full pipe
    // while the test waits for it.
    const Tempdatei aus;
    const Tempdatei fehler;
    const int e = ::open(ein.pfad().c_str(), O_RDONLY | O_CLOEXEC);
    const int a = ::open(aus.pfad().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const int f = ::open(fehler.pfad().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    Lauf ergebnis;
    const pid_t pid = starten(argumente, e, a, f, {"LC_ALL=" + locale});
    ::close(e);
    ::close(a);
    ::close(f);
    // The outputs are complete only once the program has ended, so the wait must come before both
    // reads.
    ergebnis.code = warten(pid);
    ergebnis.aus = aus.inhalt();
    ergebnis.fehler = fehler.inhalt();
    return ergebnis;
}

// The lines of a text, without their line ends.
inline std::vector<std::string> zeilen(const std::string& text)
{
    std::vector<std::string> aus;
    std::istringstream ein(text);
    // A final line end adds no empty entry: "a\n" and "a" both give one line, while "a\n\nb" gives
    // three. An empty text gives none.
    for (std::string z; std::getline(ein, z);) {
        aus.push_back(z);
    }
    return aus;
}

}  // namespace plenvokat::pruefung
