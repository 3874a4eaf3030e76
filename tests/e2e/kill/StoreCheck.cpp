// The kill test's checker (scripts/kill-test.sh): after a run of the program that was killed, or ended,
// does the data folder's settings.db pass SQLite's integrity check, and does it hold every value the
// run's log says a commit made durable?
//
//   store-check STATE STORE LOG
//
// STATE holds what the store held before the run (one `"key" = value` line per key, as the store's
// commit trace writes them; missing before the first run) and is rewritten with what it holds after.
// LOG is the run's stderr with debug lines. The store is read only. Every commit marked "done" must be
// in the store; a last commit that began but was not marked done may have landed, but whole or not at
// all; nothing may be there that no commit wrote. Prints one line of figures (commits marked done,
// their values, keys checked, whether a commit was cut short and whether it landed) and exits 0, or
// names what is wrong and exits 1 (2 for bad arguments or unreadable files).
#include <sqlite3.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/SettingsStore.h"

namespace {

std::string traceValue(sqlite3_stmt* st, int col) {
    switch (sqlite3_column_type(st, col)) {
        case SQLITE_INTEGER:
            return "int " + std::to_string(sqlite3_column_int64(st, col));
        case SQLITE_FLOAT: {
            char buf[64];
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, sqlite3_column_double(st, col));
            return "real " + std::string(buf, ec == std::errc() ? end : buf);
        }
        case SQLITE_TEXT: {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
            return "text " + eng::SettingsStore::traceText(std::string_view(
                                 t ? t : "", static_cast<size_t>(sqlite3_column_bytes(st, col))));
        }
        case SQLITE_NULL:
            return "null";
        default:
            return "blob of " + std::to_string(sqlite3_column_bytes(st, col)) + " bytes";
    }
}

// Splits `"key" = value` at the end of the quoted key; false if the line is not of that form.
bool splitPair(std::string_view s, std::string& key, std::string& value) {
    if (s.empty() || s[0] != '"') return false;
    size_t i = 1;
    while (i < s.size() && s[i] != '"') i += s[i] == '\\' ? 2 : 1;
    if (i >= s.size() || s.substr(i + 1, 3) != " = ") return false;
    key = std::string(s.substr(0, i + 1));
    value = std::string(s.substr(i + 4));
    return true;
}

using Values = std::map<std::string, std::string>;  // traced key -> traced value

struct Commit {
    unsigned long long number = 0;
    size_t announced = 0;  // "of K values"
    size_t listed = 0;     // "writes" lines seen
    Values values;         // the last write of each key
    bool done = false;
};

int fail(const std::string& what) {
    std::fprintf(stderr, "store-check: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: store-check STATE STORE LOG\n");
        return 2;
    }
    const std::string statePath = argv[1], storePath = argv[2], logPath = argv[3];

    Values before;
    if (std::ifstream state(statePath); state) {
        std::string line, key, value;
        while (std::getline(state, line)) {
            if (!splitPair(line, key, value)) return fail("bad line in " + statePath + ": " + line);
            before[key] = value;
        }
    }

    // The run's log: only whole lines (a killed run may leave half of one at the end).
    std::ifstream logIn(logPath, std::ios::binary);
    if (!logIn) {
        std::fprintf(stderr, "store-check: cannot read %s\n", logPath.c_str());
        return 2;
    }
    std::stringstream all;
    all << logIn.rdbuf();
    std::string text = all.str();
    text.erase(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    std::vector<Commit> commits;
    std::istringstream lines(text);
    std::string line;
    const std::string tag = "settings store: ";
    while (std::getline(lines, line)) {
        const size_t at = line.find(tag);
        if (at == std::string::npos) continue;
        std::string_view rest = std::string_view(line).substr(at + tag.size());
        if (rest.substr(0, 7) != "commit ") return fail("the store says: " + line.substr(at));
        rest.remove_prefix(7);
        unsigned long long number = 0;
        auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
        if (ec != std::errc()) return fail("unreadable line: " + line);
        rest = rest.substr(static_cast<size_t>(end - rest.data()));
        if (rest.substr(0, 4) == " of ") {
            if (!commits.empty() && !commits.back().done)
                return fail("commit " + std::to_string(commits.back().number) +
                            " began but never ended before the next");
            if (number != commits.size() + 1) return fail("commit numbers skip: " + line);
            if (rest.find(" values to " + storePath) == std::string_view::npos)
                return fail("a commit went elsewhere than " + storePath + ": " + line);
            Commit c;
            c.number = number;
            c.announced = std::stoul(std::string(rest.substr(4)));
            commits.push_back(std::move(c));
            continue;
        }
        if (commits.empty() || commits.back().number != number || commits.back().done)
            return fail("a line outside its commit: " + line);
        Commit& c = commits.back();
        std::string key, value;
        if (rest == " done") {
            if (c.listed != c.announced)
                return fail("commit " + std::to_string(number) + " done with values missing");
            c.done = true;
        } else if (rest.substr(0, 8) == " writes " && splitPair(rest.substr(8), key, value)) {
            c.values[key] = value;
            ++c.listed;
        } else {
            return fail("unreadable line: " + line);
        }
    }

    // What the store holds now, read only, after its integrity check.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(storePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "store-check: cannot open %s: %s\n", storePath.c_str(), sqlite3_errmsg(db));
        sqlite3_close(db);
        return 2;
    }
    Values now;
    std::string integrity;
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                integrity += (integrity.empty() ? "" : "; ") + std::string(t ? t : "");
            }
        } else {
            integrity = sqlite3_errmsg(db);
        }
        sqlite3_finalize(st);
        st = nullptr;
        if (integrity == "ok" &&
            sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &st, nullptr) == SQLITE_OK) {
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW)
                now[traceValue(st, 0).substr(5)] = traceValue(st, 1);
            if (rc != SQLITE_DONE) integrity = std::string("reading the settings: ") + sqlite3_errmsg(db);
        } else if (integrity == "ok") {
            integrity = std::string("reading the settings: ") + sqlite3_errmsg(db);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    if (integrity != "ok") return fail("integrity check of " + storePath + ": " + integrity);

    // What must be there: the state before, with every commit marked done on top.
    Values expected = before;
    size_t checked = 0;
    size_t committed = 0;
    int done = 0;
    for (const Commit& c : commits) {
        if (!c.done) continue;
        ++done;
        committed += c.values.size();
        for (const auto& [k, v] : c.values) expected[k] = v;
    }
    // A last commit not marked done: landed whole, or not at all (and not at all if its list is short,
    // since the store lists every value before it commits).
    const Commit* open = !commits.empty() && !commits.back().done ? &commits.back() : nullptr;
    int landed = -1;  // unknown until a key tells
    if (open) {
        for (const auto& [k, v] : open->values) {
            const auto e = expected.find(k);
            const auto n = now.find(k);
            const bool isNew = n != now.end() && n->second == v;
            const bool isOld =
                e == expected.end() ? n == now.end() : (n != now.end() && n->second == e->second);
            if (isNew && isOld) continue;  // the commit did not change it
            if (!isNew && !isOld)
                return fail("key " + k + " holds " + (n == now.end() ? "nothing" : n->second) + ", neither " +
                            v + " of the unfinished commit " + std::to_string(open->number) + " nor " +
                            (e == expected.end() ? "nothing" : e->second) + " from before");
            const int thisOne = isNew ? 1 : 0;
            if (landed >= 0 && landed != thisOne)
                return fail("the unfinished commit " + std::to_string(open->number) +
                            " landed in part (key " + k + ")");
            landed = thisOne;
        }
        if (landed == 1 && open->listed != open->announced)
            return fail("commit " + std::to_string(open->number) +
                        " landed before all its values were listed");
        if (landed == 1)
            for (const auto& [k, v] : open->values) expected[k] = v;
    }
    for (const auto& [k, v] : expected) {
        const auto n = now.find(k);
        if (n == now.end()) return fail("key " + k + " = " + v + " was committed and is missing");
        if (n->second != v) return fail("key " + k + " was committed as " + v + " and holds " + n->second);
        ++checked;
    }
    for (const auto& [k, v] : now)
        if (!expected.count(k)) return fail("key " + k + " = " + v + " is there, and no commit wrote it");

    std::ofstream state(statePath + ".new", std::ios::binary | std::ios::trunc);
    for (const auto& [k, v] : now) state << k << " = " << v << "\n";
    state.close();
    if (!state || std::rename((statePath + ".new").c_str(), statePath.c_str()) != 0) {
        std::fprintf(stderr, "store-check: cannot write %s\n", statePath.c_str());
        return 2;
    }
    std::printf("commits %d values %zu keys %zu unfinished %d landed %d\n", done, committed, checked,
                open ? 1 : 0, landed == 1 ? 1 : 0);
    return 0;
}
