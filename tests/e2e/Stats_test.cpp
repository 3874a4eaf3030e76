// --stats: the figures of a run, written as one JSON object when it ends; and the memory line that a
// long run logs every ten seconds.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include "E2eSupport.h"

using nlohmann::json;

namespace {

TEST(Stats, HeadlessMatchWritesEveryFigure) {
    const std::string dir = e2e::freshFolder();
    e2e::Run r = e2e::quorla(
        {"--headless", "--mode", "time", "--ticks", "300", "--seed", "5", "--stats", dir + "out.json"});
    ASSERT_EQ(r.status, 0) << r.output;
    const json s = json::parse(e2e::readFile(dir + "out.json"));
    ASSERT_TRUE(s.is_object()) << s.dump(1);
    const std::vector<std::string> keys = {
        "frames",         "fps",           "frame_ms_p50",  "frame_ms_p95", "frame_ms_max",
        "draw_calls_p50", "quads_p50",     "tick_us_p50",   "tick_us_p99",  "tick_us_max",
        "peak_rss_mib",   "heap_live_mib", "heap_held_mib", "startup_ms",   "asset_load_ms"};
    for (const std::string& k : keys) {
        ASSERT_TRUE(s.contains(k) && s[k].is_number()) << k << " in " << s.dump(1);
    }
    EXPECT_EQ(s.size(), keys.size()) << s.dump(1);
    // Headless, each tick is a frame, and nothing is drawn.
    EXPECT_EQ(s["frames"].get<int>(), 300);
    EXPECT_EQ(s["draw_calls_p50"].get<double>(), 0.0);
    EXPECT_EQ(s["quads_p50"].get<double>(), 0.0);
    const double p50 = s["frame_ms_p50"], p95 = s["frame_ms_p95"], max = s["frame_ms_max"];
    EXPECT_GT(p50, 0.0);
    EXPECT_LE(p50, p95);
    EXPECT_LE(p95, max);
    const double t50 = s["tick_us_p50"], t99 = s["tick_us_p99"], tmax = s["tick_us_max"];
    EXPECT_GT(t50, 0.0);
    EXPECT_LE(t50, t99);
    EXPECT_LE(t99, tmax);
    // A frame holds its tick, so it is no shorter (both rounded to thousandths).
    EXPECT_GE(max * 1000.0 + 0.01, tmax) << s.dump(1);
    // The median rate of frames that all take some time: finite, and on the order of 1000 / p50.
    const double fps = s["fps"];
    EXPECT_GT(fps, 0.0);
    EXPECT_LT(fps, 1e9);
    EXPECT_GT(fps, 0.5 * 1000.0 / p95);
    EXPECT_GT(s["peak_rss_mib"].get<double>(), 1.0);
    EXPECT_LT(s["peak_rss_mib"].get<double>(), 65536.0);
    // The heap as its allocator counts it: a match holds megabytes, and the allocator holds at least
    // what it has handed out.
    EXPECT_GT(s["heap_live_mib"].get<double>(), 1.0);
    EXPECT_GE(s["heap_held_mib"].get<double>(), s["heap_live_mib"].get<double>());
    // Start-up: to the first frame; a match started straight away has loaded the game's data and
    // sounds before it.
    const double startup = s["startup_ms"], load = s["asset_load_ms"];
    EXPECT_GT(startup, 0.0);
    EXPECT_GT(load, 0.0);
}

TEST(Stats, ARunThatEndsBeforeTheLoadingScreenLoadsSaysItLoadedNothing) {
    const std::string dir = e2e::freshFolder();
    // The loading screen loads half a second after it comes up: five ticks end the run before that.
    e2e::Run r = e2e::quorla({"--headless", "--ticks", "5", "--stats", dir + "out.json"});
    ASSERT_EQ(r.status, 0) << r.output;
    const json s = json::parse(e2e::readFile(dir + "out.json"));
    EXPECT_EQ(s["asset_load_ms"].get<double>(), 0.0) << s.dump(1);
    EXPECT_GT(s["startup_ms"].get<double>(), 0.0) << s.dump(1);
}

TEST(Stats, AHeadlessRunStoppedByASignalEndsAsItsLastTickWould) {
    for (const int signal : {SIGINT, SIGTERM}) {
        const std::string dir = e2e::freshFolder();
        bool sent = false;
        // With no --ticks a run at the menu never ends by itself; the signal goes once the run
        // says it is ticking.
        e2e::Run r = e2e::quorla(
            {"--headless", "--stats", dir + "out.json", "--dump-tree", dir + "t.json"}, {},
            [&](pid_t pid, const std::string& output) {
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (std::chrono::steady_clock::now() < giveUp) {
                    if (e2e::readFile(output).find("running until the game ends") != std::string::npos) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(200));
                        sent = kill(pid, signal) == 0;
                        return;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                kill(pid, SIGKILL);
            });
        ASSERT_TRUE(sent) << r.output;
        EXPECT_EQ(r.status, 0) << "signal " << signal << "\n" << r.output;
        EXPECT_NE(r.output.find("quorla: stopped by signal " + std::to_string(signal) + " after "),
                  std::string::npos)
            << r.output;
        const json s = json::parse(e2e::readFile(dir + "out.json"));
        EXPECT_GT(s["frames"].get<int>(), 0) << s.dump(1);
        EXPECT_TRUE(e2e::exists(dir + "t.json"));
    }
}

TEST(Stats, BadPathIsRefusedBeforeTheRun) {
    const std::string dir = e2e::freshFolder();
    for (const std::string& path : {dir + "no/such/folder/s.json", dir}) {
        e2e::Run r =
            e2e::quorla({"--headless", "--ticks", "5", "--stats", path, "--dump-tree", dir + "t.json"});
        EXPECT_EQ(r.status, 2) << path << "\n" << r.output;
        EXPECT_NE(r.output.find("--stats"), std::string::npos) << r.output;
        EXPECT_FALSE(e2e::exists(dir + "t.json")) << path << " started a run";
    }
}

// The memory line of a long run, as the soak reads it: ten seconds in, with the heap's live and held
// bytes as the allocator counts them and the resident memory, and soak-log.awk files it so.
TEST(Stats, ALongRunLogsItsMemoryEveryTenSecondsAsTheSoakReadsIt) {
    const std::string dir = e2e::freshFolder();
    const std::string log = dir + "log.txt";
    // An infinite match with no --ticks runs until it is stopped.
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) dup2(fd, 2);
        setenv("QUORLA_LOG", "info", 1);
        const std::string data = dir + "data";
        execl(QUORLA_BIN, QUORLA_BIN, "--headless", "--mode", "infinite", "--seed", "3", "--data-dir",
              data.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    std::string line;
    for (int waited = 0; waited < 600 && line.empty(); ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::istringstream text(e2e::readFile(log));
        for (std::string l; std::getline(text, l) && line.empty();)
            if (l.rfind("memory at ", 0) == 0 && !text.eof()) line = l;  // a whole line
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ASSERT_FALSE(line.empty()) << "no memory line within a minute:\n" << e2e::readFile(log);

    unsigned seconds = 0;
    unsigned long long live = 0, held = 0, resident = 0;
    char counter[16] = {};
    ASSERT_EQ(
        std::sscanf(
            line.c_str(),
            "memory at %u s: heap %llu KiB live, %llu KiB held (counted by %15[a-z]); %llu KiB resident",
            &seconds, &live, &held, counter, &resident),
        5)
        << line;
    EXPECT_GE(seconds, 10u) << line;
    EXPECT_LT(seconds, 20u) << "the first line comes ten seconds in: " << line;
    EXPECT_TRUE(std::string(counter) == "glibc" || std::string(counter) == "sanitizer") << line;
    EXPECT_GT(live, 1024u) << "a match holds megabytes: " << line;
    EXPECT_GE(held, live) << line;
    EXPECT_GT(resident, 0u) << line;

    const std::string awk = std::string("awk -v counts=") + dir + "counts -v faults=" + dir +
                            "faults -v lines=" + dir + "lines -v memory=" + dir +
                            "memory.csv -f " QUORLA_E2E_DIR "/../../scripts/lib/soak-log.awk < " + log;
    ASSERT_EQ(std::system(awk.c_str()), 0) << awk;
    std::istringstream csv(e2e::readFile(dir + "memory.csv"));
    std::string header, first;
    std::getline(csv, header);
    std::getline(csv, first);
    EXPECT_EQ(header, "elapsed_s,live_kib,held_kib,rss_kib,counter");
    EXPECT_EQ(first, std::to_string(seconds) + "," + std::to_string(live) + "," + std::to_string(held) + "," +
                         std::to_string(resident) + "," + counter);
}

}  // namespace
