// assetgen: draws every image, sprite sheet, bitmap font and sound of the game into one folder.
//
//   assetgen --out DIR --manifest assets/manifest.txt [--inputs assets] [--font FILE] [--jobs N]
//            [--contact-sheets DIR]
//
// The output depends only on the program, the manifest, the committed inputs and the font file: two
// runs write byte-identical files. Each file is written under a temporary name and renamed, so a
// failed run leaves earlier files intact. Exit status 0 on success, 2 on a malformed command line, 1 on
// any other failure (with a message).
#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "AppIcon.h"
#include "Atlas.h"
#include "BitmapFont.h"
#include "ContactSheet.h"
#include "Font.h"
#include "FontFile.h"
#include "Manifest.h"
#include "Output.h"
#include "Screens.h"
#include "Skins.h"
#include "Sound.h"

namespace {

using namespace assetgen;

// Turns the command line into a list of independent jobs, runs them on several threads against one
// shared Output, then compares what that Output recorded with the manifest. Control passes from
// main through allJobs to runJobs and back. The font path, the checks and the skin names are set
// up before the first thread starts, and a job reads the font path again while it runs. A failed
// job does not stop the others, but any failure or mismatch ends the run before the contact
// sheets.
constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr const char* kLicenceFile = "wqy-microhei-LICENSE.txt";

// The label goes into the failure message. The closure runs later, on whichever thread takes the
// job, so it must own everything it uses.
struct Job {
    std::string what;
    std::function<void(Output&)> run;
};

// Building the list leaves drawing and synthesis to the closures, so that work falls on the worker
// threads. List order only decides which job starts first; jobs overlap, so none may rely on
// another's output.
std::vector<Job> allJobs(const std::string& inputs) {
    std::vector<Job> jobs;
    // The slowest first: music synthesis and encoding.
    for (const auto& name : soundNames()) jobs.push_back({name, [name](Output& o) { writeSound(o, name); }});
    for (int s = 1; s <= kSkinCount; ++s) {
        jobs.push_back({"skin " + std::to_string(s), [s](Output& o) { writeAtlas(o, "s" + std::to_string(s), skinFrames(s)); }});
    }
    // The index is zero-based for the label, name and drawing, but the sheet name counts from one:
    // i = 0 is labelled "fruit 0" and writes "f1", i = 5 writes "f6".
    for (int i = 0; i < 6; ++i) {
        jobs.push_back({"fruit " + std::to_string(i), [i](Output& o) {
                            writeAtlas(o, "f" + std::to_string(i + 1), {Frame{fruitNames()[static_cast<size_t>(i)], drawFruit(i)}});
                        }});
    }
    jobs.push_back({"challenge sheet", [](Output& o) { writeAtlas(o, "challenge", challengeFrames()); }});
    jobs.push_back({"skin_scene sheet", [](Output& o) { writeAtlas(o, "skin_scene", skinSceneFrames()); }});
    jobs.push_back({"shop_layer sheet", [](Output& o) { writeAtlas(o, "shop_layer", shopLayerFrames()); }});
    for (const auto& style : bitmapFontStyles()) {
        // Captured by value because the loop variable is a reference and the job runs after the
        // loop has ended.
        jobs.push_back({style.name, [style](Output& o) { writeBitmapFont(o, style); }});
    }
    for (auto& img : screenImages()) {
        jobs.push_back({img.name, [img](Output& o) { o.png(img.name, img.draw()); }});
    }
    jobs.push_back({kAppIconName, [](Output& o) { o.png(kAppIconName, drawAppIcon(kAppIconSize)); }});
    // Face 0 of the font file is extracted once and written under both names, so the two files
    // hold identical bytes.
    jobs.push_back({"ttf fonts", [inputs](Output& o) {
                        const std::vector<uint8_t> face = extractFace(fontPath(), 0);
                        o.asset("fzy4jw.ttf", face);
                        o.asset("fzdhtjw.ttf", face);
                        const std::string lic = inputs + "/" + kLicenceFile;
                        std::ifstream f(lic, std::ios::binary);
                        // Without the licence text this job fails, and with it the whole run.
                        if (!f) throw std::runtime_error("cannot read the font licence " + lic);
                        o.helper(kLicenceFile, std::vector<uint8_t>((std::istreambuf_iterator<char>(f)),
                                                                    std::istreambuf_iterator<char>()));
                    }});
    jobs.push_back({"skin order", [](Output& o) {
                        std::vector<std::string> ids;
                        // The ids are bare numbers in ascending order, "1", "2" and so on, without
                        // the "s" that the atlas names carry.
                        for (int s = 1; s <= kSkinCount; ++s) ids.push_back(std::to_string(s));
                        o.asset("skins_index.plist", stringArrayPlist(ids));
                    }});
    return jobs;
}

// Runs the jobs on n threads; returns the failures as "what: message".
std::vector<std::string> runJobs(const std::vector<Job>& jobs, Output& out, unsigned n) {
    std::atomic<size_t> next{0};
    std::mutex mu;
    std::vector<std::string> errors;
    auto worker = [&] {
        // fetch_add returns the old value, so each index is claimed by exactly one thread. With 3
        // jobs and 2 threads, indices 0, 1 and 2 are run, then the threads draw 3 and 4 and stop.
        for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
            try {
                // No lock is held here, so Output's methods must cope with calls from several
                // threads at once.
                jobs[i].run(out);
            } catch (const std::exception& e) {
                // Caught inside the loop, so the thread goes on to the next job. The mutex guards
                // only the error list.
                std::lock_guard lock(mu);
                errors.push_back(jobs[i].what + ": " + e.what());
            }
        }
    };
    std::vector<std::thread> threads;
    // Counts from 1 because the calling thread works too: n = 4 starts three threads, n = 1 starts
    // none.
    for (unsigned t = 1; t < n; ++t) threads.emplace_back(worker);
    worker();
    // After the joins no worker can touch the error list, so it is read without the lock.
    for (auto& t : threads) t.join();
    // Jobs finish in varying order; sorting keeps the messages in the same order from run to run.
    std::sort(errors.begin(), errors.end());
    return errors;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Draws every image, sprite sheet, bitmap font and sound of the game."};
    std::string outDir, manifestPath, inputs = "assets", font, sheets;
    // hardware_concurrency may return 0 when the count is unknown, and at least one thread is
    // needed.
    unsigned jobsN = std::max(1u, std::thread::hardware_concurrency());
    app.add_option("--out", outDir, "Folder to write the assets into (created when missing)")->required();
    app.add_option("--manifest", manifestPath, "The shared asset manifest")->required()->check(CLI::ExistingFile);
    app.add_option("--inputs", inputs, "Folder of committed inputs (font licence text, skin names)")->check(CLI::ExistingDirectory);
    app.add_option("--font", font, "The CJK font file (default: QUORLA_FONT, else the fonts-wqy-microhei font)");
    app.add_option("--jobs", jobsN, "Drawing threads")->check(CLI::Range(1u, 64u));
    app.add_option("--contact-sheets", sheets, "Also write the two review sheets into this folder");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help is a success; any malformed command line exits with 2 after CLI11's message.
        const int rc = app.exit(e);
        return rc == 0 ? 0 : 2;
    }
    if (font.empty()) {
        const char* env = std::getenv("QUORLA_FONT");
        // An environment variable that is set but empty counts as unset.
        font = env && *env ? env : kDefaultFont;
    }

    const auto t0 = std::chrono::steady_clock::now();
    try {
        // Must come before the jobs run, since the font job asks for this path.
        setFontPath(font);
        checkFont();
        checkEncoder();
        const Manifest manifest = readManifest(manifestPath);
        loadSkinNames(inputs + "/skin_names.txt");
        std::error_code ec;
        // A folder that already exists is no error here; the error_code form lets the message name
        // the folder.
        std::filesystem::create_directories(outDir, ec);
        if (ec) throw std::runtime_error("cannot create " + outDir + ": " + ec.message());

        Output out(outDir);
        const std::vector<std::string> errors = runJobs(allJobs(inputs), out, jobsN);
        if (!errors.empty()) {
            for (const auto& e : errors) std::fprintf(stderr, "assetgen: error: %s\n", e.c_str());
            return 1;
        }
        // Compared only once every job has succeeded, so files absent because of a failed job are
        // not reported a second time as mismatches.
        const std::vector<std::string> diff = compareWithOutput(manifest, out);
        if (!diff.empty()) {
            for (const auto& d : diff) std::fprintf(stderr, "assetgen: manifest mismatch: %s\n", d.c_str());
            return 1;
        }
        if (!sheets.empty()) writeContactSheets(out, sheets);
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("assetgen: %zu files and %zu frames in %.1f s\n", out.assets().size() + out.helpers().size(),
                    out.frameRecords().size(), secs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: error: %s\n", e.what());
        return 1;
    }
    return 0;
}
