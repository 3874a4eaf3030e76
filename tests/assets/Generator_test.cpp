// The generator: byte-identical output run after run, whatever the thread count, and clear failures
// that leave existing files alone when its inputs are missing or broken.
#include <gtest/gtest.h>

#include "AssetTestSupport.h"

using namespace assettest;

namespace {

// Maps file name to bytes for the regular files directly in a folder; subfolders are not entered.
// Two folders can then be compared with a single ==.
std::map<std::string, std::string> contents(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.is_regular_file()) files[e.path().filename().string()] = readFile(e.path());
    }
    return files;
}

bool contains(const std::string& hay, const std::string& needle) {
    return hay.find(needle) != std::string::npos;
}

// A folder with one earlier file in it, to see that a failed run leaves it alone.
struct KeptFile {
    // Must stay declared before file, whose initialiser uses dir.path(): members are initialised
    // in declaration order.
    TempDir dir;
    fs::path file = dir.path() / "gs_bg.png";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // generator starts.
    KeptFile() { std::ofstream(file) << "earlier"; }
    [[nodiscard]] bool intact() const {
        // The count also catches a new file written beside the untouched one.
        return readFile(file) == "earlier" && contents(dir.path()).size() == 1;
    }
};

}  // namespace

TEST(Generator, TwoRunsWriteIdenticalBytesWhateverTheThreadCount) {
    TempDir a, b;
    std::vector<std::string> argsA = standardArgs(a.path()), argsB = standardArgs(b.path());
    argsA.insert(argsA.end(), {"--jobs", "2"});
    argsB.insert(argsB.end(), {"--jobs", "7"});
    const RunResult ra = runGenerator(argsA), rb = runGenerator(argsB);
    ASSERT_EQ(ra.status, 0) << ra.err;
    ASSERT_EQ(rb.status, 0) << rb.err;
    const auto fa = contents(a.path()), fb = contents(b.path());
    // With equal sizes, finding every name of the first run in the second proves that both wrote
    // the same set.
    ASSERT_EQ(fa.size(), fb.size());
    // Keeps two nearly empty folders from passing as identical.
    EXPECT_GT(fa.size(), 250u);
    for (const auto& [name, bytes] : fa) {
        const auto it = fb.find(name);
        ASSERT_NE(it, fb.end()) << name << " only in the first run";
        // EXPECT_TRUE rather than EXPECT_EQ, so a mismatch does not print whole binary files.
        EXPECT_TRUE(bytes == it->second) << name << " differs between runs";
    }
    // Nothing but finished files is left behind.
    for (const auto& [name, bytes] : fa)
        EXPECT_FALSE(contains(name, ".part") || contains(name, ".src.wav")) << name;
}

TEST(Generator, TwoRunsAtOnceIntoOneFolderBothSucceed) {
    // As when the assets target and a second generator run overlap in one build.
    TempDir out, logs;
    // runGenerator waits for its process to end, so overlapping runs need a shell command of their
    // own.
    std::string one = "'" + std::string(QUORLA_ASSETGEN) + "'";
    for (const auto& arg : standardArgs(out.path())) one += " '" + arg + "'";
    std::string cmd;
    for (int k = 0; k < 2; ++k) {
        const std::string l = (logs.path() / std::to_string(k)).string();
        // Each run is a background subshell that writes its exit status to its own file, such as
        // "0.rc" for the first. The redirections keep the output of the two runs apart.
        cmd += "(" + one + " --jobs 3 >'" + l + ".out' 2>'" + l + ".err'; echo $? >'" + l + ".rc') & ";
    }
    // A plain wait returns 0 whatever the jobs returned, so the check on system() only shows that
    // the shell ran; the .rc files carry the generators' results.
    cmd += "wait";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (int k = 0; k < 2; ++k) {
        const fs::path l = logs.path() / std::to_string(k);
        // echo ends its output with a newline, hence "0\n". If the file was never written it reads
        // as empty and fails too.
        EXPECT_EQ(readFile(l.string() + ".rc"), "0\n") << readFile(l.string() + ".err");
    }
    // What is left is exactly one complete set, the same as a single run writes.
    TempDir single;
    ASSERT_EQ(runGenerator(standardArgs(single.path())).status, 0);
    EXPECT_TRUE(contents(out.path()) == contents(single.path()));
}

TEST(Generator, MissingOrUnusableFontNamesThePackageAndWritesNothing) {
    TempDir scratch;
    const fs::path notAFont = scratch.path() / "broken.ttc";
    std::ofstream(notAFont) << "this is not a font";
    struct Case {
        const char* what;
        std::vector<std::string> extraArgs;
        std::vector<std::string> env;
    };
    // The name lies in a fresh folder and is never created, so it is certain to be missing.
    const std::string missing = (scratch.path() / "no-such-font.ttc").string();
    const Case cases[] = {
        {"--font names a missing file", {"--font", missing}, {}},
        {"--font names a file that is not a font", {"--font", notAFont.string()}, {}},
        {"QUORLA_FONT names a missing file", {}, {"QUORLA_FONT='" + missing + "'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeptFile kept;
        // Built by hand instead of with standardArgs, which would add a valid --font; each case
        // must decide for itself where the font comes from.
        std::vector<std::string> args = {"--out",      kept.dir.path().string(),
                                         "--manifest", kManifest.string(),
                                         "--inputs",   QUORLA_ASSET_INPUTS};
        args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
        // runGenerator quotes arguments but not environment assignments, which is why the
        // QUORLA_FONT case carries its own quotes.
        const RunResult r = runGenerator(args, c.env);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(contains(r.err, "fonts-wqy-microhei")) << r.err;
        EXPECT_TRUE(kept.intact());
    }
}

TEST(Generator, BrokenSkinNamesAreRefusedWithTheLine) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    std::string tooMany;
    // The 71 lines are well formed and in order, so the count is the only thing wrong with them.
    for (int i = 1; i <= 71; ++i) tooMany += std::to_string(i) + "\tA\tB\n";
    const Case cases[] = {
        {"too few", "1\t金黄\tYellow\n2\t正红\tRed\n", "lists 2 skins, expected 70"},
        {"too many", tooMany, "lists 71 skins, expected 70"},
        {"out of order", "1\tA\tB\n3\tC\tD\n", "skin_names.txt:2: skins must be listed in order"},
        {"no tabs", "1 金黄 Yellow\n", "skin_names.txt:1: expected"},
        {"too long", "# header\n1\t金黄\tAVeryLongSkinName\n",
         "skin_names.txt:2: a name is longer than 15 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir inputs, out;
        // The licence is copied so that skin_names.txt is the only input that differs from the
        // real folder.
        fs::copy_file(fs::path(QUORLA_ASSET_INPUTS) / "wqy-microhei-LICENSE.txt",
                      inputs.path() / "wqy-microhei-LICENSE.txt");
        std::ofstream(inputs.path() / "skin_names.txt") << c.text;
        const RunResult r = runGenerator({"--out", out.path().string(), "--manifest", kManifest.string(),
                                          "--inputs", inputs.path().string(), "--font", QUORLA_CJK_FONT});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(contains(r.err, c.message)) << r.err;
        EXPECT_TRUE(fs::is_empty(out.path())) << "nothing is written from broken inputs";
    }
}

TEST(Generator, BadManifestOrFlagIsRefusedWithTheReason) {
    TempDir scratch;
    const fs::path badKind = scratch.path() / "bad-kind.txt", badFrame = scratch.path() / "bad-frame.txt",
                   unknown = scratch.path() / "unknown-name.txt";
    std::ofstream(badKind) << "# comment\nimage gs_bg.png\npicture gs_go.png\n";
    // No "sheet" line declares s1.plist, so the frame refers to a sheet the manifest does not
    // know.
    std::ofstream(badFrame) << "frame 011.png s1.plist\n";
    {
        // The real manifest plus one name the generator does not draw.
        std::ofstream(unknown) << readFile(kManifest) << "image not_a_game_image.png\n";
    }
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // Status 1 stands for a manifest whose contents are refused, status 2 for a command line that
    // is: an unknown flag, a value out of range or a manifest path that does not exist.
    const Case cases[] = {
        {"unknown entry kind",
         {"--manifest", badKind.string()},
         1,
         "bad-kind.txt:3: unknown entry kind 'picture'"},
        {"frame of an unlisted sheet", {"--manifest", badFrame.string()}, 1, "which is not listed"},
        {"a name nothing draws",
         {"--manifest", unknown.string()},
         1,
         "listed but not generated: not_a_game_image.png"},
        {"unknown flag", {"--manifest", kManifest.string(), "--colour", "red"}, 2, "--colour"},
        {"jobs out of range", {"--manifest", kManifest.string(), "--jobs", "0"}, 2, "--jobs"},
        {"missing manifest file", {"--manifest", (scratch.path() / "none.txt").string()}, 2, "--manifest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir out;
        std::vector<std::string> args = {"--out",  out.path().string(), "--inputs", QUORLA_ASSET_INPUTS,
                                         "--font", QUORLA_CJK_FONT};
        // Each case brings its own --manifest, so the shared arguments above leave it out.
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = runGenerator(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_TRUE(contains(r.err, c.message)) << r.err;
    }
}
