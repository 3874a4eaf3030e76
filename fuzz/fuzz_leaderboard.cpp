// Fuzzes the desktop's local leaderboard: the input becomes "leaderboard.json" in a scratch folder,
// which a host then reads; its boards and rows are checked, each mode's panel is drawn (when the
// build's assets are there), a score is submitted, and a second host reads what the first saved.
// Must never crash; the boards always hold what a board may hold (sorted, ten at most, scores and
// times in range, names as the name field keeps them), a file that is not a board is moved aside
// byte for byte, and what is saved loads again to the same boards, without a log line.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "FuzzCheck.h"
#include "app/DesktopHost.h"
#include "app/LeaderboardPanel.h"
#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/render/Label.h"

namespace fs = std::filesystem;
using app::BoardRow;
using app::DesktopHost;

namespace {

int g_logLines = 0;
bool g_haveAssets = false;
int64_t g_now = 0;

constexpr int64_t kLatestTime = 253402300799;  // 9999-12-31T23:59:59Z, the board's last second

using fuzz::clearFolder;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// FNV-1a over the input: picks the submission's mode, score, clock and player name.
uint64_t hashOf(const uint8_t* data, size_t size) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

// Player names as a store may hold them: plain, long, with direction overrides or controls, a lone
// mark, text that is not valid UTF-8, nothing.
const char* const kPlayers[] = {"Ada",
                                "\xe5\xb0\x8f\xe8\x9b\x87\xe7\x8e\x8b",
                                "abcdefghijklmnopqrstuvwxyz",
                                "\xe2\x80\xaeZ\xe2\x81\xa6",
                                "A\tB\x01",
                                "\xcc\x81",
                                "abcdefghijklmnope\xcc\x81",
                                "Bad\xff",
                                ""};
// Clocks, also ones outside the board's dates.
const int64_t kClocks[] = {1767225600, 0, -1, kLatestTime, kLatestTime + 1, int64_t{1} << 62, INT64_MIN};

void check(bool ok) {
    if (!ok) abort();
}

// What every board must hold, whatever the file said.
void checkBoards(const DesktopHost& host) {
    for (int m = 0; m < 3; ++m) {
        const std::vector<DesktopHost::Score> b = host.board(m);
        check(b.size() <= DesktopHost::kBoardSize);
        for (size_t i = 0; i < b.size(); ++i) {
            check(b[i].score >= 0);
            check(b[i].time >= 0 && b[i].time <= kLatestTime);
            check(GameDataManager::clean_name(b[i].name) == b[i].name);
            if (i > 0) check(b[i - 1].score >= b[i].score);
        }
        const std::vector<BoardRow> rows = host.rows(m);
        check(rows.size() <= DesktopHost::kBoardSize);
        for (size_t i = 0; i < rows.size(); ++i) {
            const BoardRow& r = rows[i];
            check(r.rank == static_cast<int>(i) + 1);
            check(!r.name.empty());
            check(r.date.size() == 10 && r.date[4] == '-' && r.date[7] == '-');
            if (i > 0) check(rows[i - 1].score >= r.score);
        }
    }
}

// Every label text under a node.
void textsUnder(const eng::Node* node, std::vector<std::string>& out) {
    if (const auto* l = dynamic_cast<const eng::Label*>(node)) out.push_back(l->getString());
    for (const eng::RefPtr<eng::Node>& child : node->getChildren()) textsUnder(child.get(), out);
}

// Draws the panel of each mode that has rows: every row's rank, score and date are among its texts.
void drawPanels(const DesktopHost& host) {
    if (!g_haveAssets) return;
    for (int m = 0; m < 3; ++m) {
        const std::vector<BoardRow> rows = host.rows(m);
        if (rows.empty()) continue;
        eng::RefPtr<app::LeaderboardPanel> panel =
            app::LeaderboardPanel::create(eng::Size(1136, 640), m, rows, nullptr);
        check(panel != nullptr);
        std::vector<std::string> texts;
        textsUnder(panel.get(), texts);
        auto has = [&texts](const std::string& t) {
            for (const std::string& s : texts)
                if (s == t) return true;
            return false;
        };
        for (const BoardRow& r : rows) {
            check(has(std::to_string(r.rank)));
            check(has(std::to_string(r.score)));
            check(has(r.date));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::setLogSink([](const std::string&) { ++g_logLines; });
    eng::Services::setClock([] { return g_now; });
    const eng::Language english = eng::Language::English;
    eng::Services::forceLanguage(&english);
    // The build's assets lie beside the fuzzers' folder: build/fuzz/fuzz_leaderboard, build/assets.
    std::error_code ec;
    const fs::path assets = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "assets";
    g_haveAssets = !ec && fs::exists(assets / "gs_dialog_bg.png", ec);
    if (g_haveAssets) {
        eng::FileUtils::setSearchPaths({assets.string()});
        eng::Director::getInstance()->setFrameSize(1136, 640);
    } else {
        std::fprintf(stderr, "fuzz_leaderboard: no assets beside the build; the panels are not drawn\n");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = fuzz::scratchFolder("fuzz_leaderboard") + "/";
    clearFolder(folder);
    const std::string board = folder + DesktopHost::kBoardFile;
    const std::string input(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(board, std::ios::binary | std::ios::trunc);
        out << input;
    }
    const uint64_t h = hashOf(data, size);
    const int mode = static_cast<int>(h % 3);
    const int score = static_cast<int>((h >> 8) % 400);
    const char* player = kPlayers[(h >> 20) % std::size(kPlayers)];
    g_now = kClocks[(h >> 28) % std::size(kClocks)];

    std::vector<std::vector<DesktopHost::Score>> held(3);
    bool saved = false;
    {
        DesktopHost host(folder);
        host.setBoardSources([player] { return std::string(player); }, nullptr);
        checkBoards(host);
        if (exists(board + ".corrupt-1")) {
            // Refused whole: kept aside as it was, and the board starts empty.
            check(!exists(board));
            check(readFile(board + ".corrupt-1") == input);
            for (int m = 0; m < 3; ++m) check(host.board(m).empty());
        } else {
            check(readFile(board) == input);  // read, never written, until the board changes
        }
        drawPanels(host);
        (void)host.describe().dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);

        const std::vector<DesktopHost::Score> before = host.board(mode);
        host.submitScore(mode, score);
        checkBoards(host);
        saved = host.board(mode) != before;
        for (int m = 0; m < 3; ++m) held[static_cast<size_t>(m)] = host.board(m);
    }
    check(!exists(board + ".new"));

    // What was saved (or left as it was) loads again to the same boards; a saved board is a good one.
    g_logLines = 0;
    DesktopHost again(folder);
    for (int m = 0; m < 3; ++m) check(again.board(m) == held[static_cast<size_t>(m)]);
    if (saved) check(g_logLines == 0);
    checkBoards(again);
    return 0;
}
