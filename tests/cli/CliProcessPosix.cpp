/*
 * Starts plavun-cli as a child process and returns what it wrote and how it ended. Most entry
 * points are thin wrappers over Run, which prepares arguments and environment, forks, connects
 * pipes in the child, then feeds and drains them in the parent and waits for the exit.
 * RunCliOnTerminal has a path of its own, since one pseudo-terminal replaces the three pipes. A
 * failed fork or pipe aborts the test program, while a child that cannot enter its directory or
 * start the program exits with 127.
 */
#include "CliProcess.h"

#include "support/TempTree.h"

#ifndef PLAVUN_CLI_PATH
#error "PLAVUN_CLI_PATH must name the plavun-cli program"
#endif

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "support/Unprivileged.h"

#ifndef PLAVUN_TEST_LOCPATH
#error "PLAVUN_TEST_LOCPATH must name the folder of the locales the build made"
#endif

namespace plavun::test {

std::vector<std::string> LanguageSettings() {
    // LANGUAGE is emptied because gettext prefers it to LC_ALL, so a value inherited from the user
    // could change the language of the messages. The path macro must be a string literal to be
    // joined here.
    return {"LC_ALL=sk_SK.UTF-8", "LANGUAGE=", "LOCPATH=" PLAVUN_TEST_LOCPATH};
}

namespace {

void MustPipe(int fds[2]) {
    // With O_CLOEXEC the original pipe ends disappear from the child at exec. Otherwise the
    // program would hold the writing end of its own standard input and never see its end.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        std::abort();
    }
}

} // namespace

const std::string& StateHome() {
    // Made on the first call and shared by all later runs. Run calls this before fork, so the
    // directory belongs to the parent.
    static const TempTree home;
    return home.Root();
}

namespace {

CliResult Run(const std::vector<std::string>& args, const std::string& input,
              const std::vector<std::string>& env, bool closeOutput, const std::string& cwd,
              unsigned closedStreams = 0, rlim_t memoryLimit = 0) {
    std::vector<std::string> settings = LanguageSettings();
    settings.push_back("XDG_STATE_HOME=" + StateHome());
    // Added last because the settings are applied in order and a later one replaces an earlier one
    // of the same name; this is how `env` overrides the defaults.
    settings.insert(settings.end(), env.begin(), env.end());
    int in[2], out[2], err[2];
    MustPipe(in);
    MustPipe(out);
    MustPipe(err);
    std::vector<char*> argv;
    std::string program = PLAVUN_CLI_PATH;
    argv.push_back(program.data());
    // execv wants pointers to writable text, so the arguments are copied. The copies must not
    // change or go away once argv points into them.
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) {
        std::abort();
    }
    if (pid == 0) {
        // The descriptors made by dup2 do not inherit O_CLOEXEC, so these three stay open across
        // exec.
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (int fd = 0; fd <= 2; ++fd) {
            // Tests one bit per descriptor: 5 is binary 101 and closes standard input and standard
            // error.
            if ((closedStreams & (1u << fd)) != 0) {
                close(fd);
            }
        }
        // An ignored signal stays ignored across exec, and the parent ignores SIGPIPE from its
        // first run on, so the child must restore the default.
        signal(SIGPIPE, SIG_DFL);
        if (memoryLimit != 0) {
            // The hard limit is set as well as the soft one, so the program cannot simply raise it
            // again; 0 means no limit.
            const struct rlimit limit = {memoryLimit, memoryLimit};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) {
            // Past PATH_MAX: one component at a time.
            if (errno != ENAMETOOLONG || chdir("/") != 0) {
                _exit(127);
            }
            // For "/ab/c" this enters "ab" (at 1, end 3), then "c" (at 4, end 5), and stops with
            // at 6. It starts from the root, so the path must be absolute, and a doubled slash
            // would give an empty name, which chdir refuses.
            for (std::size_t at = 1; at < cwd.size();) {
                std::size_t end = cwd.find('/', at);
                end = end == std::string::npos ? cwd.size() : end;
                if (chdir(cwd.substr(at, end - at).c_str()) != 0) {
                    _exit(127);
                }
                at = end + 1;
            }
        }
        for (std::string& setting : settings) {
            // putenv keeps the pointer and does not copy the text, so the strings must live until
            // exec.
            putenv(setting.data());
        }
        execv(argv[0], argv.data());
        // _exit and not exit, which would run the parent's static destructors in the child and
        // remove the shared state directory.
        _exit(127);
    }
    // The parent must let go of the child's ends; while it held a writing end itself, reading the
    // outputs would never reach their end.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (closeOutput) {
        close(out[0]);
    }

    // Feed standard input and drain both outputs together, so that no pipe fills up.
    // A program that stops reading early must not end the test: SIGPIPE is ignored
    // here (the child has set it back to the default before exec).
    signal(SIGPIPE, SIG_IGN);
    CliResult result;
    std::size_t written = 0;
    int inFd = in[1];
    // Closing at once gives the program an immediate end of input.
    if (input.empty()) {
        close(inFd);
        inFd = -1;
    }
    bool outOpen = !closeOutput, errOpen = true;
    while (outOpen || errOpen || inFd >= 0) {
        // poll skips a negative descriptor and reports no events for it, so each stream keeps its
        // place in the array after it is closed.
        pollfd fds[3] = {{outOpen ? out[0] : -1, POLLIN, 0},
                         {errOpen ? err[0] : -1, POLLIN, 0},
                         {inFd, POLLOUT, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            std::abort();
        }
        char buffer[4096];
        for (int k = 0; k < 2; ++k) {
            // Any event leads to a read, a hang-up included: read then returns the data still in
            // the pipe, and 0 once it is empty.
            if (fds[k].revents == 0) {
                continue;
            }
            const ssize_t got = read(fds[k].fd, buffer, sizeof buffer);
            if (got > 0) {
                (k == 0 ? result.Out : result.Err).append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[k].fd);
                (k == 0 ? outOpen : errOpen) = false;
            }
        }
        if (inFd >= 0 && fds[2].revents != 0) {
            const ssize_t put = write(inFd, input.data() + written, input.size() - written);
            if (put > 0) {
                written += static_cast<std::size_t>(put);
            }
            // Besides the normal end this covers a program that no longer reads: write fails with
            // EPIPE and the rest of the input is dropped.
            if ((put < 0 && errno != EINTR) || written == input.size()) {
                close(inFd);
                inFd = -1;
            }
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program ended by SIGABRT gives Status -1 with that signal's number in Signal; a normal
    // exit leaves Signal 0.
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

} // namespace

CliResult RunCli(const std::vector<std::string>& args, const std::string& input,
                 const std::vector<std::string>& env) {
    return Run(args, input, env, false, {});
}

CliResult RunCliIn(const std::string& cwd, const std::vector<std::string>& args,
                   const std::vector<std::string>& env) {
    return Run(args, {}, env, false, cwd);
}

CliResult RunCliOnTerminal(const std::vector<std::string>& args,
                           const std::vector<std::string>& env) {
    std::vector<std::string> settings = LanguageSettings();
    settings.push_back("XDG_STATE_HOME=" + StateHome());
    settings.insert(settings.end(), env.begin(), env.end());
    std::vector<std::string> copies = args;
    std::string program = PLAVUN_CLI_PATH;
    std::vector<char*> argv = {program.data()};
    for (std::string& arg : copies) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    int master = -1;
    // forkpty gives the child the terminal as all three standard descriptors, so errors arrive in
    // Out mixed with the output and Err stays empty.
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) {
        std::abort();
    }
    if (pid == 0) {
        for (std::string& setting : settings) {
            putenv(setting.data());
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    CliResult result;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got > 0) {
            result.Out.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break; // EIO once the program has closed its side
        }
    }
    close(master);
    int status = 0;
    // The child is waited for even though its output has ended, to get its status and leave no
    // zombie; an interrupted wait is repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

CliResult RunCliIntoClosedPipe(const std::vector<std::string>& args,
                               const std::vector<std::string>& env) {
    return Run(args, {}, env, true, {});
}

CliResult RunCliWithClosedStreams(const std::vector<std::string>& args, unsigned closed) {
    return Run(args, {}, {}, false, {}, closed);
}

CliResult RunCliWithMemoryLimit(const std::vector<std::string>& args, std::size_t bytes) {
    return Run(args, {}, {}, false, {}, 0, static_cast<rlim_t>(bytes));
}

bool CliRunsUnprivileged() {
    // access checks the search permission of every folder on the way as well as the program's own,
    // as the user who asks.
    const std::optional<int> code =
        RunUnprivileged([] { return access(PLAVUN_CLI_PATH, X_OK) == 0 ? 0 : 1; });
    // An empty optional does not equal 0, so a check that gave no exit code counts as no.
    return code == 0;
}

CliResult RunCliWide(const std::vector<std::wstring>&, const std::vector<std::string>&) {
    // Arguments come as UTF-16 on Windows only; the tests that give them are Windows'.
    std::abort();
}

} // namespace plavun::test
