#pragma once
// Key-value settings store: typed get with a default, typed set, flush. Backed by one SQLite file,
// "settings.db", in a data folder. Sets go into an open transaction that flush() commits, so a crash
// keeps exactly what was last flushed; destruction commits too. Use from one thread. Another process
// writing the same file (a second game instance) makes a set wait up to 2 s for its lock, then fail
// with a log line.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

class SettingsStore {
  public:
    /// Opens (or creates) "settings.db" in dataFolder (the folder is created if missing). A file that is
    /// not a valid store (random bytes, truncated, zero length, a folder in its place, another program's
    /// database) is moved aside to "settings.db.corrupt-<n>" (smallest free n, never overwriting), with one
    /// log line naming both, and a fresh empty store is started; so is a file that makes SQLite run
    /// out of memory on two connections in a row while memory is plainly there (some damage does that
    /// every time). Null, with one log line, only if the folder is unusable or the file cannot be read
    /// for a reason other than its content (locked by another process for over 2 s, out of file handles
    /// or memory, I/O error): such a file is left untouched. A good store that cannot be written (a
    /// read-only folder or file) is read into memory, with one log line: its values show, sets and
    /// flushes work on the copy for the run, and nothing is saved (flush() returns false, silently).
    [[nodiscard]] static std::unique_ptr<SettingsStore> open(const std::string& dataFolder);
    /// A store that lives in memory only (nothing persists); path() is empty. Used as the fallback.
    [[nodiscard]] static std::unique_ptr<SettingsStore> openInMemory();

    /// Commits what is pending: a clean shutdown loses nothing.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// Typed gets: the stored value, or def when the key is missing or its value does not convert.
    /// Conversions: int <-> bool (non-zero is true) <-> float/double (truncated toward zero, clamped to
    /// the int range); a string converts if it is a whole number ("42", " 3.5 ", "true", "false",
    /// "inf", "nan"), otherwise def, and so does a number too large for a double ("1e999").
    /// Non-finite values: getInt and getBool give def for NaN and both infinities (no count or switch is
    /// infinite); getFloat and getDouble give them as they are (they round-trip setFloat/setDouble).
    /// A finite value beyond a float's range reads as +-FLT_MAX through getFloat, as getInt clamps.
    /// getString of a number gives its shortest round-trip text ("inf", "nan"), of a bool "1"/"0".
    [[nodiscard]] bool getBool(const std::string& key, bool def) const;
    [[nodiscard]] int getInt(const std::string& key, int def) const;
    [[nodiscard]] float getFloat(const std::string& key, float def) const;
    [[nodiscard]] double getDouble(const std::string& key, double def) const;
    [[nodiscard]] std::string getString(const std::string& key, const std::string& def) const;

    /// Typed sets: write inside the open transaction (begun by the first set after a flush); visible
    /// to gets at once, durable after flush(). A failed write logs one line. Keys and string values are
    /// any bytes (UTF-8 text, quotes, embedded NULs) and round-trip exactly.
    void setBool(const std::string& key, bool v);
    void setInt(const std::string& key, int v);
    void setFloat(const std::string& key, float v);
    void setDouble(const std::string& key, double v);
    void setString(const std::string& key, const std::string& v);

    /// Commits the open transaction (true if nothing is pending). False and one log line on failure;
    /// false with no line on a store that cannot be written (see open()).
    bool flush();
    /// Called after every commit that wrote something (flush() and the commit on close), on the
    /// store's thread; empty: none. A browser copies the data folder to lasting storage from it.
    static void setCommitListener(std::function<void()> listener);
    /// A key or text as the commit trace (the debug log) writes it: quoted, every byte outside
    /// printable ASCII as \xNN (and \" \\), cut after 160 bytes with its length after it.
    [[nodiscard]] static std::string traceText(std::string_view bytes);
    /// Full path of the store file; empty for an in-memory store.
    [[nodiscard]] const std::string& path() const;

    /// Folder where getInstance() opens the store; an empty string selects defaultDataFolder().
    /// Takes effect at the next opening (after destroyInstance()).
    static void setDataFolder(const std::string& folder);
    /// The program's data folder, FileUtils::defaultDataFolder(): $XDG_DATA_HOME/<program name> if
    /// XDG_DATA_HOME is an absolute path, else ~/.local/share/<program name>.
    [[nodiscard]] static std::string defaultDataFolder();
    /// The process-wide store, opened on first use; never null (an in-memory store, logged, if the
    /// data folder is unusable).
    static SettingsStore* getInstance();
    /// Commits and closes the process-wide store; the next getInstance() opens it again.
    static void destroyInstance();

  private:
    struct Impl;
    explicit SettingsStore(std::unique_ptr<Impl> impl);
    static std::function<void()>& commitListener();
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
