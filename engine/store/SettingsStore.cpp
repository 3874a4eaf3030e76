#include "engine/store/SettingsStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/NumberText.h"

namespace eng {

namespace {

constexpr const char* kFileName = "settings.db";
constexpr int kApplicationId = 0x51524C41;  // "QRLA" in the SQLite header: marks our stores
constexpr int kSchemaVersion = 1;           // PRAGMA user_version of the layout below
constexpr const char* kCreateTable =
    "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
constexpr int kBusyTimeoutMs = 2000;  // another process holding the write lock (a second game instance)

// ---- small SQLite helpers ----

struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt() = default;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() { sqlite3_finalize(s); }
};

// Errors that say nothing about the file's content (locked, out of memory or file handles, I/O):
// such a file is left where it is rather than moved aside. Out of memory is the one that may be
// either: SQLite also gives it for some damaged files, every time they are read (see open()).
bool isTransient(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_FULL:
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_INTERRUPT:
            return true;
        default:
            return false;
    }
}

// Outcome of a step that checks or sets up a database: ok, not a valid store (reason), or a
// transient failure.
struct Check {
    bool ok = true;
    bool transient = false;
    int code = SQLITE_OK;  // SQLite's result code of a failed call; SQLITE_OK for a reason of ours
    std::string reason;
};

Check fail(sqlite3* db, int rc, const char* what) {
    Check c;
    c.ok = false;
    c.transient = isTransient(rc);
    c.code = rc;
    c.reason = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    return c;
}

Check failReason(std::string reason) {
    Check c;
    c.ok = false;
    c.reason = std::move(reason);
    return c;
}

// Runs a statement that returns at most one interesting row and reads its first column as text.
Check queryText(sqlite3* db, const char* sql, std::string& out) {
    Stmt st;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st.s, nullptr);
    if (rc != SQLITE_OK) return fail(db, rc, sql);
    rc = sqlite3_step(st.s);
    if (rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st.s, 0);
        out.assign(t ? reinterpret_cast<const char*>(t) : "",
                   static_cast<size_t>(sqlite3_column_bytes(st.s, 0)));
        return {};
    }
    if (rc == SQLITE_DONE) {
        out.clear();
        return {};
    }
    return fail(db, rc, sql);
}

Check queryInt(sqlite3* db, const char* sql, long long& out) {
    Stmt st;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st.s, nullptr);
    if (rc != SQLITE_OK) return fail(db, rc, sql);
    rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW)
        return rc == SQLITE_DONE ? failReason(std::string(sql) + ": no result") : fail(db, rc, sql);
    out = sqlite3_column_int64(st.s, 0);
    return {};
}

Check exec(sqlite3* db, const char* sql) {
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? Check{} : fail(db, rc, sql);
}

// Settings for every connection: wait for a busy lock, no triggers or views from a file we did not
// write, and no schema tricks.
void hardenConnection(sqlite3* db) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
}

// Is this open database one of our stores, intact? Reads only; changes nothing in the file.
Check validate(sqlite3* db) {
    long long appId = 0;
    if (Check c = queryInt(db, "PRAGMA application_id", appId); !c.ok) return c;
    if (appId != kApplicationId)
        return failReason("another program's database (application id " + std::to_string(appId) + ")");
    long long version = 0;
    if (Check c = queryInt(db, "PRAGMA user_version", version); !c.ok) return c;
    if (version != kSchemaVersion) return failReason("unknown store version " + std::to_string(version));
    std::string encoding;
    if (Check c = queryText(db, "PRAGMA encoding", encoding); !c.ok) return c;
    if (encoding != "UTF-8") return failReason("text encoding " + encoding);

    // The schema must be exactly our one table: nothing else (no triggers, views, indexes).
    Stmt st;
    int rc = sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &st.s, nullptr);
    if (rc != SQLITE_OK) return fail(db, rc, "reading the schema");
    int rows = 0;
    bool ours = false;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
        ++rows;
        auto col = [&](int i) {
            const unsigned char* t = sqlite3_column_text(st.s, i);
            return std::string(t ? reinterpret_cast<const char*>(t) : "");
        };
        ours = col(0) == "table" && col(1) == "settings" && col(2) == kCreateTable;
    }
    if (rc != SQLITE_DONE) return fail(db, rc, "reading the schema");
    if (rows != 1 || !ours) return failReason("unexpected schema");

    // The full check, not quick_check: keys out of order within a page pass quick_check but make
    // lookups miss, so a set would add a second row that gets never see. Stores are small.
    std::string integrity;
    if (Check c = queryText(db, "PRAGMA integrity_check(1)", integrity); !c.ok) return c;
    if (integrity != "ok") return failReason("integrity check: " + integrity.substr(0, 120));
    return {};
}

// Without a log holding pages, the file must hold every page the header counts: SQLite reads missing
// bytes of a cut file as zeros and would not notice a truncation inside a page.
Check checkSize(sqlite3* db, const std::string& path) {
    struct stat st;
    if (::stat((path + "-wal").c_str(), &st) == 0 && st.st_size > 0) return {};
    long long pageSize = 0;
    long long pageCount = 0;
    if (Check c = queryInt(db, "PRAGMA page_size", pageSize); !c.ok) return c;
    if (Check c = queryInt(db, "PRAGMA page_count", pageCount); !c.ok) return c;
    if (::stat(path.c_str(), &st) != 0) return failReason("stat: " + std::string(std::strerror(errno)));
    const long long size = st.st_size;
    if (pageSize <= 0 || size % pageSize != 0 || size < pageSize * pageCount) {
        return failReason("truncated: " + std::to_string(size) + " bytes for " + std::to_string(pageCount) +
                          " pages of " + std::to_string(pageSize));
    }
    return {};
}

// Durable commits: write-ahead log (a killed writer leaves the last commit intact) with a sync per commit.
Check configure(sqlite3* db) {
    std::string mode;
    if (Check c = queryText(db, "PRAGMA journal_mode=WAL", mode); !c.ok) return c;
    // A file system without shared memory keeps the rollback journal: just as safe, only slower.
    return exec(db, "PRAGMA synchronous=FULL");
}

std::string errnoText() {
    return std::strerror(errno);
}

bool pathExists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

void fsyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

// Moves the file (and its journal files) aside to "<path>.corrupt-<n>", never overwriting; one log line.
bool moveAside(const std::string& path, const std::string& reason) {
    std::string target;
    for (int n = 1; n < 1000000; ++n) {
        std::string candidate = path + ".corrupt-" + std::to_string(n);
        if (!pathExists(candidate) && !pathExists(candidate + "-wal") &&
            !pathExists(candidate + "-journal")) {
            target = std::move(candidate);
            break;
        }
    }
    if (target.empty() || std::rename(path.c_str(), target.c_str()) != 0) {
        eng::log("settings store: %s is not a valid store (%s) and cannot be moved aside: %s", path.c_str(),
                 reason.c_str(), target.empty() ? "no free name" : errnoText().c_str());
        return false;
    }
    // A stale log must go with its file: replayed onto a fresh store it would bring old pages back.
    for (const char* suffix : {"-wal", "-journal"}) {
        if (pathExists(path + suffix)) (void)std::rename((path + suffix).c_str(), (target + suffix).c_str());
    }
    (void)::unlink((path + "-shm").c_str());
    eng::log("settings store: %s is not a valid store (%s); moved aside to %s, starting from defaults",
             path.c_str(), reason.c_str(), target.c_str());
    return true;
}

// ---- value conversions ----

std::string_view trim(std::string_view s) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

std::string_view stripPlus(std::string_view s) {
    if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
    return s;
}

std::optional<long long> parseInteger(std::string_view text) {
    std::string_view s = stripPlus(trim(text));
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<double> parseReal(std::string_view text) {
    std::string_view s = stripPlus(trim(text));
    double v = 0;
    auto [end, ec] = doubleFromChars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<bool> parseWord(std::string_view text) {
    std::string_view s = trim(text);
    if (equalsNoCase(s, "true")) return true;
    if (equalsNoCase(s, "false")) return false;
    return std::nullopt;
}

int clampToInt(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// A real as an int: toward zero, clamped to the int range; none for NaN and the infinities, which
// are no amount of anything (an "inf" stored for the coins must not read as INT_MAX of them).
std::optional<int> realToInt(double d) {
    if (!std::isfinite(d)) return std::nullopt;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);  // toward zero
}

// A real as a float: a finite one stays finite, clamped to the float range, as getInt clamps; NaN and
// the infinities stay what they are.
float realToFloat(double d) {
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(FLT_MAX)) return d > 0 ? FLT_MAX : -FLT_MAX;
    return static_cast<float>(d);
}

std::string realToText(double d) {
    if (std::isnan(d)) return "nan";
    char buf[64];
    auto [end, ec] = doubleToChars(buf, buf + sizeof buf, d);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

// One stored value as SQLite returned it.
struct Value {
    int type = SQLITE_NULL;
    long long i = 0;
    double d = 0;
    std::string s;
};

// The value as a number: integer or real (text parsed). nullopt when it is not a number.
struct Number {
    bool isInt = false;
    long long i = 0;
    double d = 0;
};

std::optional<Number> asNumber(const Value& v) {
    Number n;
    switch (v.type) {
        case SQLITE_INTEGER:
            n.isInt = true;
            n.i = v.i;
            return n;
        case SQLITE_FLOAT:
            n.d = v.d;
            return n;
        case SQLITE_TEXT:
            if (auto w = parseWord(v.s)) {
                n.isInt = true;
                n.i = *w ? 1 : 0;
                return n;
            }
            if (auto i = parseInteger(v.s)) {
                n.isInt = true;
                n.i = *i;
                return n;
            }
            if (auto d = parseReal(v.s)) {
                n.d = *d;
                return n;
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

std::string shortKey(const std::string& key) {
    return key.size() > 80 ? key.substr(0, 80) + "..." : key;
}

// Bytes as a quoted text for the commit trace, every byte outside printable ASCII as \xNN (and \" \\),
// so that a line holds any key or value and reads back byte for byte. Past kTraceBytes the text is
// cut, and its length follows: "abc"... (5000 bytes).
constexpr size_t kTraceBytes = 160;
std::string traceText(std::string_view bytes) {
    std::string out = "\"";
    const size_t shown = bytes.size() < kTraceBytes ? bytes.size() : kTraceBytes;
    for (size_t i = 0; i < shown; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            static const char digits[] = "0123456789abcdef";
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    out += '"';
    if (shown < bytes.size()) out += "... (" + std::to_string(bytes.size()) + " bytes)";
    return out;
}

std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}
std::unique_ptr<SettingsStore>& instanceSlot() {
    static std::unique_ptr<SettingsStore> instance;
    return instance;
}
std::string& instanceFolder() {
    static std::string folder;
    return folder;
}

}  // namespace

// ---- the store ----

struct SettingsStore::Impl {
    sqlite3* db = nullptr;
    std::string path;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* write = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    // With debug lines shown: what the open transaction wrote, key and value as the trace shows them,
    // for the lines of its commit. Empty otherwise.
    std::vector<std::pair<std::string, std::string>> pendingTrace;
    unsigned long long commits = 0;  // commits that wrote something, for the trace's numbers
    bool readOnly = false;           // a copy in memory of a store that cannot be written (see open)

    ~Impl() {
        for (sqlite3_stmt* s : {select, write, begin, commit}) sqlite3_finalize(s);
        sqlite3_close_v2(db);
    }

    Check prepare() {
        const struct {
            sqlite3_stmt** out;
            const char* sql;
        } all[] = {{&select, "SELECT value FROM settings WHERE key = ?1"},
                   {&write, "INSERT OR REPLACE INTO settings(key, value) VALUES(?1, ?2)"},
                   {&begin, "BEGIN IMMEDIATE"},
                   {&commit, "COMMIT"}};
        for (const auto& p : all) {
            int rc = sqlite3_prepare_v3(db, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.out, nullptr);
            if (rc != SQLITE_OK) return fail(db, rc, p.sql);
        }
        return {};
    }

    const char* name() const { return path.empty() ? ":memory:" : path.c_str(); }

    std::optional<Value> read(const std::string& key) {
        std::optional<Value> result;
        sqlite3_bind_text64(select, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        int rc = sqlite3_step(select);
        if (rc == SQLITE_ROW) {
            Value v;
            v.type = sqlite3_column_type(select, 0);
            if (v.type == SQLITE_INTEGER) v.i = sqlite3_column_int64(select, 0);
            if (v.type == SQLITE_FLOAT) v.d = sqlite3_column_double(select, 0);
            if (v.type == SQLITE_TEXT) {
                const unsigned char* t = sqlite3_column_text(select, 0);
                if (t)
                    v.s.assign(reinterpret_cast<const char*>(t),
                               static_cast<size_t>(sqlite3_column_bytes(select, 0)));
            }
            result = std::move(v);
        } else if (rc != SQLITE_DONE) {
            eng::log("settings store: cannot read '%s' from %s: %s", shortKey(key).c_str(), name(),
                     sqlite3_errmsg(db));
        }
        sqlite3_reset(select);
        sqlite3_clear_bindings(select);
        return result;
    }

    // Writes one value (bound by bindValue to parameter 2) inside the open transaction; trace() gives
    // the value as the commit's debug lines show it, asked only when they are shown.
    template <typename Bind, typename Trace>
    void store(const std::string& key, Bind bindValue, Trace trace) {
        if (sqlite3_get_autocommit(db)) {
            int rc = sqlite3_step(begin);
            sqlite3_reset(begin);
            if (rc != SQLITE_DONE) {
                eng::log("settings store: cannot write '%s' to %s: %s", shortKey(key).c_str(), name(),
                         sqlite3_errstr(rc));
                return;
            }
        }
        int rc = sqlite3_bind_text64(write, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (rc == SQLITE_OK) rc = bindValue(write);
        if (rc == SQLITE_OK) rc = sqlite3_step(write);
        if (rc != SQLITE_DONE) {
            eng::log("settings store: cannot write '%s' to %s: %s", shortKey(key).c_str(), name(),
                     sqlite3_errmsg(db));
        } else if (logShows(LogLevel::Debug)) {
            pendingTrace.emplace_back(traceText(key), trace());
        }
        sqlite3_reset(write);
        sqlite3_clear_bindings(write);
    }

    void storeReal(const std::string& key, double d) {
        // SQLite keeps NaN as NULL; store its text so that it reads back as NaN.
        if (std::isnan(d)) {
            store(
                key, [](sqlite3_stmt* s) { return sqlite3_bind_text(s, 2, "nan", 3, SQLITE_STATIC); },
                [] { return std::string("text \"nan\""); });
        } else {
            store(
                key, [d](sqlite3_stmt* s) { return sqlite3_bind_double(s, 2, d); },
                [d] { return "real " + realToText(d); });
        }
    }
};

SettingsStore::SettingsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SettingsStore::~SettingsStore() {
    (void)flush();
}

namespace {

// Opens an existing file as a store and checks it. Null with the reason when it is not usable.
std::unique_ptr<sqlite3, int (*)(sqlite3*)> openChecked(const std::string& path, Check& outcome,
                                                        int flags = SQLITE_OPEN_READWRITE) {
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> none(nullptr, sqlite3_close_v2);
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
    if (rc != SQLITE_OK) {
        outcome = fail(raw, rc, "open");
        return none;
    }
    hardenConnection(raw);
    // Until the file is known good, closing must not checkpoint and delete a log found beside it:
    // the log goes aside with its file.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    outcome = validate(raw);
    if (outcome.ok) outcome = checkSize(raw, path);
    if (outcome.ok && sqlite3_db_readonly(raw, "main") != 1) outcome = configure(raw);
    if (!outcome.ok) return none;
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return db;
}

// Can SQLite get memory just now? A small in-memory database that takes a table and a row says yes.
bool memoryWorks() {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
    return rc == SQLITE_OK && sqlite3_exec(raw, "CREATE TABLE t(x); INSERT INTO t VALUES(randomblob(65536));",
                                           nullptr, nullptr, nullptr) == SQLITE_OK;
}

// openChecked, with one more try when SQLite ran out of memory. Some damaged files make SQLite say
// "out of memory" whenever they are read; a real shortage passes, so the same answer on a second,
// fresh connection while memory is plainly there means the file is damaged, not the moment.
std::unique_ptr<sqlite3, int (*)(sqlite3*)> openExisting(const std::string& path, Check& outcome) {
    auto db = openChecked(path, outcome);
    if (db || !outcome.transient || (outcome.code & 0xff) != SQLITE_NOMEM) return db;
    db = openChecked(path, outcome);
    if (db || !outcome.transient || (outcome.code & 0xff) != SQLITE_NOMEM) return db;
    if (memoryWorks()) {
        outcome.transient = false;
        outcome.reason += " (again on reopening, with memory to spare)";
    }
    return db;
}

// A copy in memory of an open, checked store: what a store that cannot be written works on.
std::unique_ptr<sqlite3, int (*)(sqlite3*)> copyToMemory(sqlite3* source, Check& outcome) {
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> none(nullptr, sqlite3_close_v2);
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
    if (rc != SQLITE_OK) {
        outcome = fail(raw, rc, "open in memory");
        return none;
    }
    hardenConnection(raw);
    sqlite3_backup* copy = sqlite3_backup_init(raw, "main", source, "main");
    if (!copy) {
        outcome = fail(raw, sqlite3_errcode(raw), "copy into memory");
        return none;
    }
    rc = sqlite3_backup_step(copy, -1);
    sqlite3_backup_finish(copy);
    if (rc != SQLITE_DONE) {
        outcome = fail(raw, rc, "copy into memory");
        return none;
    }
    return db;
}

// Reads the store in a folder that cannot be written into memory, checked as any store is. SQLite
// reads a file with a write-ahead log only beside the log's index file (-shm); where that is missing
// and the folder cannot take one (a clean exit removes it), the file and its log are read from a
// private copy in the temporary folder instead, which is removed again at once.
std::unique_ptr<sqlite3, int (*)(sqlite3*)> readIntoMemory(const std::string& path, Check& outcome) {
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> none(nullptr, sqlite3_close_v2);
    if (auto db = openChecked(path, outcome, SQLITE_OPEN_READONLY)) return copyToMemory(db.get(), outcome);
    if (!outcome.transient) return none;
    std::error_code ec;
    std::string tmpl = (std::filesystem::temp_directory_path(ec) / "quorla-store-XXXXXX").string();
    if (ec) tmpl = "/tmp/quorla-store-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) {
        outcome.reason += "; no private copy either: " + errnoText();
        return none;
    }
    const std::filesystem::path copyFolder(buf.data());
    const std::string copy = (copyFolder / kFileName).string();
    std::filesystem::copy_file(path, copy, ec);
    if (!ec && pathExists(path + "-wal")) std::filesystem::copy_file(path + "-wal", copy + "-wal", ec);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> result(nullptr, sqlite3_close_v2);
    if (ec) {
        outcome = failReason("copying it to read it: " + ec.message());
        outcome.transient = true;
    } else if (auto db = openChecked(copy, outcome, SQLITE_OPEN_READONLY)) {
        result = copyToMemory(db.get(), outcome);
    }
    std::filesystem::remove_all(copyFolder, ec);
    return result;
}

// Builds a fresh, empty store under a temporary name and renames it into place, so that a store file
// is never seen half made (a crash here leaves only the temporary, which the next attempt replaces).
Check createFresh(const std::string& path) {
    const std::string tmp = path + ".new";
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) (void)::unlink((tmp + suffix).c_str());
    {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(tmp.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
        if (rc != SQLITE_OK) return fail(raw, rc, "create");
        hardenConnection(raw);
        const std::string setup =
            "PRAGMA synchronous=FULL; BEGIN; PRAGMA application_id=" + std::to_string(kApplicationId) +
            "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; " + kCreateTable + "; COMMIT;";
        if (Check c = exec(raw, setup.c_str()); !c.ok) return c;
    }
    // Old logs of a vanished file must not be replayed onto the new one.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) (void)::unlink((path + suffix).c_str());
    if (std::rename(tmp.c_str(), path.c_str()) != 0) return failReason("rename: " + errnoText());
    fsyncFolder(std::filesystem::path(path).parent_path().string());
    return {};
}

}  // namespace

std::unique_ptr<SettingsStore> SettingsStore::open(const std::string& dataFolder) {
    if (dataFolder.empty()) {
        eng::log("settings store: no data folder given");
        return nullptr;
    }
    std::error_code ec;
    std::filesystem::create_directories(dataFolder, ec);
    struct stat st;
    std::string problem;
    if (::stat(dataFolder.c_str(), &st) != 0) {
        problem = ec ? ec.message() : errnoText();
    } else if (!S_ISDIR(st.st_mode)) {
        problem = "not a folder";
    } else if (::access(dataFolder.c_str(), W_OK | X_OK) != 0) {
        problem = errnoText();
    }
    const std::string path = (std::filesystem::path(dataFolder) / kFileName).string();
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    // The store on an open connection, read-only when its changes cannot be saved; null, logged, when
    // the connection cannot serve as one.
    auto start = [&impl, &path](sqlite3* db, bool readOnly) -> std::unique_ptr<SettingsStore> {
        impl->db = db;
        impl->readOnly = readOnly;
        if (Check c = impl->prepare(); !c.ok) {
            eng::log("settings store: cannot use %s: %s", path.c_str(), c.reason.c_str());
            return nullptr;
        }
        return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
    };
    // A folder that cannot be written (read-only media, another user's folder) with a store in it that
    // can be read: its settings are used, and changes live in memory for the run.
    struct stat fileSt;
    if (!problem.empty() && ::access(dataFolder.c_str(), X_OK) == 0 && ::stat(path.c_str(), &fileSt) == 0 &&
        S_ISREG(fileSt.st_mode) && ::access(path.c_str(), R_OK) == 0) {
        Check outcome;
        auto db = readIntoMemory(path, outcome);
        if (!db) {
            eng::log(
                "settings store: cannot read %s in the read-only folder %s (%s); the file is left as it is",
                path.c_str(), dataFolder.c_str(), outcome.reason.c_str());
            return nullptr;
        }
        auto store = start(db.release(), true);
        if (store) {
            eng::log(
                "settings store: the data folder %s cannot be written (%s); %s is read, changes are not "
                "saved",
                dataFolder.c_str(), problem.c_str(), path.c_str());
        }
        return store;
    }
    if (!problem.empty()) {
        eng::log("settings store: data folder %s is unusable: %s", dataFolder.c_str(), problem.c_str());
        return nullptr;
    }

    if (pathExists(path)) {
        Check outcome;
        struct stat fst;
        if (::stat(path.c_str(), &fst) != 0) {
            outcome = failReason(errnoText());  // e.g. a dangling link
        } else if (!S_ISREG(fst.st_mode)) {
            outcome = failReason(S_ISDIR(fst.st_mode) ? "a folder" : "not a regular file");
        } else if (fst.st_size == 0) {
            outcome = failReason("empty file");
        } else if (auto db = openExisting(path, outcome)) {
            const bool readOnly = sqlite3_db_readonly(db.get(), "main") == 1;
            if (readOnly) {
                // The same as a read-only folder: the settings are read, changes stay in memory.
                db = copyToMemory(db.get(), outcome);
                if (!db) {
                    eng::log("settings store: cannot read %s: %s", path.c_str(), outcome.reason.c_str());
                    return nullptr;
                }
            }
            auto store = start(db.release(), readOnly);
            if (store && readOnly)
                eng::log("settings store: %s is read-only; it is read, changes are not saved", path.c_str());
            return store;
        }
        if (outcome.transient) {
            eng::log("settings store: cannot open %s (%s); the file is left as it is", path.c_str(),
                     outcome.reason.c_str());
            return nullptr;
        }
        if (!moveAside(path, outcome.reason)) return nullptr;
    }

    if (Check c = createFresh(path); !c.ok) {
        eng::log("settings store: cannot create %s: %s", path.c_str(), c.reason.c_str());
        return nullptr;
    }
    Check outcome;
    auto db = openChecked(path, outcome);
    if (!db) {
        eng::log("settings store: cannot open the new %s: %s", path.c_str(), outcome.reason.c_str());
        return nullptr;
    }
    return start(db.release(), false);
}

std::unique_ptr<SettingsStore> SettingsStore::openInMemory() {
    auto impl = std::make_unique<Impl>();
    int rc = sqlite3_open_v2(":memory:", &impl->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Check c = rc == SQLITE_OK ? Check{} : fail(impl->db, rc, "open");
    if (c.ok) {
        hardenConnection(impl->db);
        c = exec(impl->db, kCreateTable);
    }
    if (c.ok) c = impl->prepare();
    if (!c.ok) {
        eng::log("settings store: cannot open an in-memory store: %s", c.reason.c_str());
        return nullptr;
    }
    return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
}

bool SettingsStore::getBool(const std::string& key, bool def) const {
    auto v = impl_->read(key);
    auto n = v ? asNumber(*v) : std::nullopt;
    if (!n) return def;
    if (n->isInt) return n->i != 0;
    return std::isfinite(n->d) ? n->d != 0.0 : def;
}

int SettingsStore::getInt(const std::string& key, int def) const {
    auto v = impl_->read(key);
    auto n = v ? asNumber(*v) : std::nullopt;
    if (!n) return def;
    if (n->isInt) return clampToInt(n->i);
    return realToInt(n->d).value_or(def);
}

double SettingsStore::getDouble(const std::string& key, double def) const {
    auto v = impl_->read(key);
    auto n = v ? asNumber(*v) : std::nullopt;
    if (!n) return def;
    return n->isInt ? static_cast<double>(n->i) : n->d;
}

float SettingsStore::getFloat(const std::string& key, float def) const {
    auto v = impl_->read(key);
    auto n = v ? asNumber(*v) : std::nullopt;
    if (!n) return def;
    return n->isInt ? static_cast<float>(n->i) : realToFloat(n->d);
}

std::string SettingsStore::getString(const std::string& key, const std::string& def) const {
    auto v = impl_->read(key);
    if (!v) return def;
    switch (v->type) {
        case SQLITE_TEXT:
            return std::move(v->s);
        case SQLITE_INTEGER:
            return std::to_string(v->i);
        case SQLITE_FLOAT:
            return realToText(v->d);
        default:
            return def;
    }
}

void SettingsStore::setBool(const std::string& key, bool v) {
    impl_->store(
        key, [v](sqlite3_stmt* s) { return sqlite3_bind_int(s, 2, v ? 1 : 0); },
        [v] { return std::string(v ? "int 1" : "int 0"); });
}

void SettingsStore::setInt(const std::string& key, int v) {
    impl_->store(
        key, [v](sqlite3_stmt* s) { return sqlite3_bind_int64(s, 2, v); },
        [v] { return "int " + std::to_string(v); });
}

void SettingsStore::setFloat(const std::string& key, float v) {
    impl_->storeReal(key, static_cast<double>(v));
}

void SettingsStore::setDouble(const std::string& key, double v) {
    impl_->storeReal(key, v);
}

void SettingsStore::setString(const std::string& key, const std::string& v) {
    impl_->store(
        key,
        [&v](sqlite3_stmt* s) {
            return sqlite3_bind_text64(s, 2, v.data(), v.size(), SQLITE_STATIC, SQLITE_UTF8);
        },
        [&v] { return "text " + traceText(v); });
}

std::function<void()>& SettingsStore::commitListener() {
    static std::function<void()> listener;
    return listener;
}

void SettingsStore::setCommitListener(std::function<void()> listener) {
    commitListener() = std::move(listener);
}

bool SettingsStore::flush() {
    Impl& d = *impl_;
    if (sqlite3_get_autocommit(d.db)) return true;  // nothing pending
    if (d.readOnly) {
        // Changes stay in memory for the run; that they are not saved was said once, at opening.
        const int rc = sqlite3_step(d.commit);
        sqlite3_reset(d.commit);
        if (rc != SQLITE_DONE) eng::log("settings store: cannot commit in memory: %s", sqlite3_errstr(rc));
        d.pendingTrace.clear();
        return false;
    }
    // The trace of a commit: its values before it is made, "done" once it is durable. A run killed in
    // between leaves values that may or may not have landed; those of a commit marked done must be in
    // the file (scripts/kill-test.sh checks that).
    const bool trace = logShows(LogLevel::Debug) && !d.pendingTrace.empty();
    const unsigned long long number = trace ? ++d.commits : 0;
    if (trace) {
        eng::logDebug("settings store: commit %llu of %zu values to %s", number, d.pendingTrace.size(),
                      d.name());
        for (const auto& [key, value] : d.pendingTrace)
            eng::logDebug("settings store: commit %llu writes %s = %s", number, key.c_str(), value.c_str());
    }
    int rc = sqlite3_step(d.commit);
    sqlite3_reset(d.commit);
    if (rc == SQLITE_DONE) {
        d.pendingTrace.clear();
        if (trace) eng::logDebug("settings store: commit %llu done", number);
        if (commitListener()) commitListener()();
        return true;
    }
    // On a busy lock the transaction stays open and the next flush retries; on an I/O error SQLite
    // may have rolled it back, and the store then shows the last committed state.
    eng::log("settings store: cannot commit %s: %s%s", d.name(), sqlite3_errstr(rc),
             sqlite3_get_autocommit(d.db) ? " (pending changes discarded)" : "");
    if (sqlite3_get_autocommit(d.db)) d.pendingTrace.clear();
    return false;
}

const std::string& SettingsStore::path() const {
    return impl_->path;
}

void SettingsStore::setDataFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(instanceMutex());
    instanceFolder() = folder;
}

std::string SettingsStore::defaultDataFolder() {
    return FileUtils::defaultDataFolder();
}

SettingsStore* SettingsStore::getInstance() {
    // The log's own statics must outlive the instance (which may log while committing at exit), so
    // they are made to exist before it does: statics are destroyed in reverse order of construction.
    static const bool logReady = (setLogSink(setLogSink(nullptr)), true);
    (void)logReady;
    std::lock_guard<std::mutex> lock(instanceMutex());
    std::unique_ptr<SettingsStore>& slot = instanceSlot();
    if (!slot) {
        const std::string folder = instanceFolder().empty() ? defaultDataFolder() : instanceFolder();
        slot = open(folder);
        if (!slot) {
            eng::log("settings store: using an in-memory store; settings will not be saved");
            slot = openInMemory();
        }
    }
    return slot.get();
}

void SettingsStore::destroyInstance() {
    std::unique_ptr<SettingsStore> old;
    {
        std::lock_guard<std::mutex> lock(instanceMutex());
        old = std::move(instanceSlot());
    }
}

std::string SettingsStore::traceText(std::string_view bytes) {
    return eng::traceText(bytes);
}

}  // namespace eng
