// Command lines a careless or hostile caller may type, run against the real program: each one is
// refused with exit status 2 and a sentence naming the problem, or runs as it should. None may
// crash, hang, read a device forever or overwrite the script it was given.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "E2eSupport.h"

namespace {

// Long enough for a slow sanitizer build to start and refuse; a run still going then has hung.
constexpr std::chrono::seconds kHangAfter{30};

// A status of -1 can't be mistaken for a real end: an exit gives 0 to 255 and a death by signal
// gives more than 128. The test's loop relies on this to tell a hang from a wrong answer.
struct Outcome {
    int status = -1;  ///< exit status, 128 + signal, or -1 when it had to be killed
    std::string output;
};

// Runs quorla with `args` as they are (no data folder added), killed if it outlives kHangAfter.
Outcome runGuarded(const std::vector<std::string>& args) {
    // Each run gets its own folder, so a run started from inside a case's check leaves the output
    // of the case's first run alone.
    const std::string outPath = e2e::freshFolder() + "output.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            // Both descriptors share one open file and so one write position, which keeps stdout
            // and stderr in the order written instead of one overwriting the other.
            dup2(fd, 1);
            dup2(fd, 2);
        }
        // With stdin on /dev/null a read ends at once, so a run can't sit waiting for the terminal
        // of whoever started the tests.
        const int nothing = ::open("/dev/null", O_RDONLY);
        if (nothing >= 0) dup2(nothing, 0);
        // The pointers borrow the strings in `args`, which outlive the call to execv. The cast is
        // there because execv takes non-const pointers, and the list must end in a null pointer.
        std::vector<char*> argv{const_cast<char*>(QUORLA_BIN)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(QUORLA_BIN, argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffered output copied
        // from the test process, and 127 matches neither status a case may expect.
        _exit(127);
    }
    Outcome out;
    // A steady clock keeps the limit right even if the system time is changed during the run.
    const auto deadline = std::chrono::steady_clock::now() + kHangAfter;
    int st = 0;
    for (;;) {
        // WNOHANG makes waitpid return 0 while the child still runs, so the loop gets to look at
        // the deadline.
        const pid_t done = waitpid(pid, &st, WNOHANG);
        if (done == pid) {
            // Signal 11, for example, becomes 139.
            out.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            break;
        }
        if (done < 0 || std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // SIGKILL can't be caught, so this wait may block: it only collects the ended child.
            // What it puts in `st` is not copied, so the status stays -1.
            waitpid(pid, &st, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Read only after the wait loop, when the child can add nothing more.
    out.output = e2e::readFile(outPath);
    return out;
}

// True for any control byte but a newline, so a tab or a carriage return counts too. The unsigned
// copy matters where char is signed: the UTF-8 byte 0xE4 would be -28 there and pass for a
// control, but as 228 it does not.
bool hasRawControl(const std::string& text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\n') || u == 0x7f) return true;
    }
    return false;
}

TEST(HostileCommandLine, EachIsRefusedInWordsOrRuns) {
    const std::string dir = e2e::freshFolder();
    // Shared by every case that names no folder of its own, so a case starts from whatever earlier
    // ones left in it.
    const std::string data = dir + "data/";
    const std::string script = dir + "s.txt";
    const std::string scriptText = "1 back\n";
    e2e::writeFile(script, scriptText);
    // A hard link is a second name for the same file. Comparing paths, even resolved ones, can't
    // show that; comparing device and inode can.
    ASSERT_EQ(::link(script.c_str(), (dir + "s-link.txt").c_str()), 0);
    e2e::writeFile(dir + "a-file", "not a folder");
    ASSERT_EQ(::mkdir((dir + "folder").c_str(), 0755), 0);
    // Opening a pipe for reading blocks until a writer comes, and none ever does here, so a
    // program that simply opened it would run into the time limit.
    ASSERT_EQ(::mkfifo((dir + "pipe").c_str(), 0644), 0);
    // Larger than a script may be, without taking the disk: a sparse file.
    {
        const int fd = ::open((dir + "huge.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // 100 << 20 is 104857600 bytes, or 100 MiB.
        ASSERT_EQ(::ftruncate(fd, 100 << 20), 0);
        ::close(fd);
    }
    // The smallest normal float is about 1.18e-38 and the smallest of all is 0x1p-149, about
    // 1.4e-45. So 1e-39 loses precision as a float, and 1e-50 becomes zero.
    e2e::writeFile(dir + "tiny.txt", "1 tap 1e-39 0x1p-149\n2 pointer -1e-45 1e-50\n");
    // Each number still fits a float, whose largest value is about 3.4028e38, but differences do
    // not: 3e38 minus -3e38 overflows to infinity. The resize takes both ends of the range 64 to
    // 16384.
    e2e::writeFile(dir + "far.txt",
                   "1 tap 3e38 -3e38\n2 down 1 -3.4e38 3.4e38\n3 move 1 1e-45 -0\n40 up 1 3e38 3e38\n"
                   "50 pointer 3e38 -3e38\n60 resize 64 16384\n");
    const std::string rec = dir + "rec.txt";
    // Builds a check that reads the recording when called, after the run. `line` is captured by
    // value because the parameter is gone by then. The newlines on both sides demand a whole line,
    // so "ticks 10" is not found in "ticks 100".
    auto recordHolds = [&](const std::string& line) {
        return [&, line](std::string& why) {
            const std::string text = e2e::readFile(rec);
            why = "the recording holds no line \"" + line + "\":\n" + text;
            return text.find("\n" + line + "\n") != std::string::npos;
        };
    };

    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;                                        ///< 2: refused before anything starts; 0: runs
        std::string says;                                  ///< refused: words the message holds
        // May be left empty, and is then skipped. A check sets `why` before it knows the result;
        // the text is shown only on failure.
        std::function<bool(std::string& why)> check = {};  ///< runs: what it did
    };
    // Several values are picked to look harmless after a slip: 4294968432 is 2^32 + 1136, so it
    // wraps to a width of 1136 in 32 bits; 18446744073709551616 is 2^64 and wraps to 0; 010 read
    // as octal would be level 8, not 10.
    const std::vector<Case> cases = {
        // Sizes that wrap, vanish or explode.
        {"a width past 32 bits", {"--window", "4294968432x640"}, 2, "--window must be a width and a height"},
        {"a zero window", {"--window", "0x0"}, 2, "each a whole number from 64 to 16384, not \"0x0\""},
        {"a one-pixel window", {"--window", "1x1"}, 2, "not \"1x1\""},
        {"a huge window", {"--window", "100000x100000"}, 2, "not \"100000x100000\""},
        {"a negative width", {"--window", "-1136x640"}, 2, "--window must be"},
        {"a negative height", {"--window", "1136x-640"}, 2, "--window must be"},
        {"an empty window", {"--window", ""}, 2, "--window must be"},
        // Numbers past 64 bits, signed, or empty.
        {"ticks past 64 bits",
         {"--ticks", "18446744073709551616"},
         2,
         "--ticks must be a whole number from 1 to 18446744073709551615, not \"18446744073709551616\""},
        {"ticks far past 64 bits", {"--ticks", std::string(300, '9')}, 2, "--ticks must be a whole number"},
        {"no ticks",
         {"--ticks", "0"},
         2,
         "--ticks must be a whole number from 1 to 18446744073709551615, not \"0\""},
        {"empty ticks", {"--ticks", ""}, 2, "--ticks must be a whole number"},
        {"a seed past 64 bits",
         {"--seed", "18446744073709551616"},
         2,
         "--seed must be a whole number from 0 to 18446744073709551615"},
        {"a negative seed", {"--seed", "-1"}, 2, "--seed must be a whole number from 0 to"},
        {"level 0",
         {"--mode", "challenge", "--level", "0"},
         2,
         "--level must be a whole number from 1 to 200"},
        {"level 201", {"--mode", "challenge", "--level", "201"}, 2, "not \"201\""},
        {"a level in letters", {"--mode", "challenge", "--level", "abc"}, 2, "not \"abc\""},
        // Leading zeros are decimal, never octal.
        {"ticks with leading zeros", {"--ticks", "00010", "--record", rec}, 0, "", recordHolds("ticks 10")},
        {"a level with a leading zero",
         {"--mode", "challenge", "--level", "010", "--ticks", "3", "--record", rec},
         0,
         "",
         recordHolds("level 10")},
        {"a seed of zeros", {"--seed", "000", "--ticks", "2", "--record", rec}, 0, "", recordHolds("seed 0")},
        // Folders and files in the wrong places.
        {"a data folder that is a file", {"--data-dir", dir + "a-file"}, 2, "is a file, not a folder"},
        {"an empty data folder", {"--data-dir", ""}, 2, "--data-dir needs a folder name"},
        {"a data folder under missing parents",
         {"--data-dir", dir + "new/deeper/data"},
         0,
         "",
         [&](std::string& why) {
             why = "the data folder was not made";
             struct stat st {};
             return ::stat((dir + "new/deeper/data").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
         }},
        {"a screenshot into a folder", {"--screenshot", dir + "folder"}, 2, "is a folder"},
        {"a file name left out before another flag",
         {"--screenshot", "--ticks=600"},
         2,
         "--screenshot needs a file name, not \"--ticks=600\", which looks like a flag"},
        {"a folder name left out before another flag",
         {"--data-dir", "--mute"},
         2,
         "which looks like a flag"},
        // Input scripts that are no script.
        {"a script that is a folder", {"--input", dir + "folder"}, 2, "is a folder, not a script file"},
        {"a script that is a device", {"--input", "/dev/zero"}, 2, "is a device, not a script file"},
        {"a script that is a pipe", {"--input", dir + "pipe"}, 2, "is a pipe, not a script file"},
        {"a script too large", {"--input", dir + "huge.txt"}, 2, "is larger than a script may be"},
        {"a script that is missing", {"--input", dir + "missing.txt"}, 2, "missing.txt: cannot be read"},
        {"an empty script name", {"--input", ""}, 2, "--input needs a file name"},
        {"a recording over its script, spelt otherwise",
         {"--input", script, "--record", dir + "./s.txt"},
         2,
         "--input and --record name the same file"},
        {"a recording over its script, through a link",
         {"--input", script, "--record", dir + "s-link.txt"},
         2,
         "--input and --record name the same file"},
        {"a tree dump over the script",
         {"--input", script, "--dump-tree", dir + "folder/../s.txt"},
         2,
         "--input and --dump-tree name the same file"},
        // A script's numbers as a person may write them, and the recording of them, which must play.
        {"a script with numbers too small for a normal float",
         {"--input", dir + "tiny.txt", "--record", rec},
         0,
         "",
         [&](std::string& why) {
             // No --ticks is given, so the replay has to end by itself within the time limit. No
             // --record either, which leaves the recording as it was for the message below.
             const Outcome replay = runGuarded({"--headless", "--data-dir", data, "--input", rec});
             why = "its recording does not replay:\n" + e2e::readFile(rec) + replay.output;
             return replay.status == 0;
         }},
        {"a script touching and steering far off the screen",
         {"--input", dir + "far.txt", "--mode", "time", "--mouse-steer", "--ticks", "90"},
         0,
         ""},
        // Odd text is shown, never passed to the terminal raw.
        {"a language with a terminal escape", {"--lang", "\x1b[2J\x1b[31mzh"}, 2, "\\x1b[2J"},
        {"a seed with a bell", {"--seed", "7\a"}, 2, "not \"7\\x07\""},
    };
    for (const Case& c : cases) {
        // Adds the case's name to every failure reported in this round of the loop.
        SCOPED_TRACE(c.what);
        // Otherwise a case that recorded nothing could pass its check on the recording of an
        // earlier one.
        std::remove(rec.c_str());
        // Defaults come first and the case's own flags last, so a repeated flag must take its
        // later value: "--ticks 5" followed by "--ticks 00010" is expected to record "ticks 10".
        // English is fixed because the refusals are compared word for word.
        std::vector<std::string> args = {"--headless", "--ticks", "5", "--lang", "en"};
        bool ownData = false;
        for (const std::string& a : c.args) ownData = ownData || a == "--data-dir";
        if (!ownData) args.insert(args.end(), {"--data-dir", data});
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome r = runGuarded(args);
        // A killed run has no exit status to judge, so the other expectations are skipped and the
        // next case still runs.
        if (r.status == -1) {
            ADD_FAILURE() << "still running after " << kHangAfter.count() << " s\n" << r.output;
            continue;
        }
        EXPECT_LT(r.status, 128) << "died of signal " << r.status - 128 << "\n" << r.output;
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_FALSE(hasRawControl(r.output)) << r.output;
        if (c.status == 2) {
            EXPECT_NE(r.output.find(c.says), std::string::npos) << "expected: " << c.says << "\n" << r.output;
            // rfind from position 0 matches only at the very start, so nothing may be printed
            // before the refusal.
            EXPECT_EQ(r.output.rfind("quorla: ", 0), 0u) << r.output;
            EXPECT_LT(r.output.size(), 600u) << "a refusal is a sentence or two:\n" << r.output;
        }
        if (c.check) {
            std::string why;
            EXPECT_TRUE(c.check(why)) << why;
        }
        // Compared after every case that ended, whatever its status: a run could empty the script
        // first and refuse afterwards.
        EXPECT_EQ(e2e::readFile(script), scriptText) << "the script was written over";
    }
}

}  // namespace
