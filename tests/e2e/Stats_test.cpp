// --stats: the figures of a run, written as one JSON object when it ends.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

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

}  // namespace
