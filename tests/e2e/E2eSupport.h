#pragma once
// Helpers of the end-to-end tests: a fresh folder per test, running the quorla binary with some
// arguments and environment, reading files back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

/// A new empty folder under the test's temp folder.
inline std::string freshFolder() {
    std::string pattern = ::testing::TempDir() + "quorla-e2e-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char* made = mkdtemp(buf.data());
    EXPECT_NE(made, nullptr) << "cannot make a temp folder from " << pattern;
    return made ? std::string(made) + "/" : std::string();
}

inline std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
}

inline bool exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

struct Run {
    int status = -1;     ///< exit status, or 128 + signal
    std::string output;  ///< stdout and stderr together
};

struct Env {
    std::vector<std::pair<std::string, std::string>> set;
    std::vector<std::string> unset;
};

/// Called once the program has started, with its process and the file its output goes to.
using WhileRunning = std::function<void(pid_t pid, const std::string& outputPath)>;

/// Runs `program` with args (argv[0] added) and the environment changed as asked.
inline Run runProgram(const std::string& program, const std::vector<std::string>& args, const Env& env = {},
                      const WhileRunning& whileRunning = {}) {
    std::string outPath = freshFolder() + "output.txt";
    pid_t pid = fork();
    if (pid == 0) {
        int fd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        for (const auto& [k, v] : env.set) setenv(k.c_str(), v.c_str(), 1);
        for (const auto& k : env.unset) unsetenv(k.c_str());
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    Run r;
    int st = 0;
    if (pid > 0 && whileRunning) whileRunning(pid, outPath);
    if (pid > 0 && waitpid(pid, &st, 0) == pid) {
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    r.output = readFile(outPath);
    return r;
}

/// Runs the quorla binary with a private data folder.
inline Run quorla(std::vector<std::string> args, const Env& env = {}, const WhileRunning& whileRunning = {}) {
    std::string data = freshFolder();
    args.insert(args.begin(), {"--data-dir", data});
    return runProgram(QUORLA_BIN, args, env, whileRunning);
}

}  // namespace e2e
