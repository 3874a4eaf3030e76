/*
 * Answers from a replacement when one is set and from the system otherwise. The replacements sit
 * in function-local statics, built on first use, where an empty function or optional means that
 * none is set. The program name works differently: it has a default, is checked before it changes,
 * and is read and written under a mutex.
 */
#include "engine/core/Services.h"

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>

#include "engine/core/Log.h"

namespace eng {

namespace {
std::function<int64_t()>& clockFn() {
    static std::function<int64_t()> f;
    return f;
}
std::function<CalendarDay(int64_t)>& dayFn() {
    static std::function<CalendarDay(int64_t)> f;
    return f;
}
std::optional<Language>& forcedLanguage() {
    static std::optional<Language> l;
    return l;
}
// Set on the thread that starts the program and read from others (Android's renderer thread).
std::mutex& nameMutex() {
    static std::mutex m;
    return m;
}
std::string& name() {
    static std::string n = "eng";
    return n;
}
bool usableAsFolderName(const std::string& n) {
    if (n.empty() || n == "." || n == "..") return false;
    for (const char byte : n) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fail the
        // control-character test; the cast lets them through.
        const auto c = static_cast<unsigned char>(byte);
        if (c == '/' || c < 0x20 || c == 0x7f) return false;
    }
    return true;
}
}  // namespace

std::string Services::programName() {
    std::lock_guard<std::mutex> lock(nameMutex());
    return name();
}

bool Services::setProgramName(const std::string& n) {
    if (!usableAsFolderName(n)) {
        log("services: \"%s\" cannot name the program (it names a folder and files); the name stays \"%s\"",
            n.c_str(), programName().c_str());
        return false;
    }
    // Locked only after the refusal branch, because the log line there calls programName(), which
    // takes the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(nameMutex());
    name() = n;
    return true;
}

int64_t Services::nowSeconds() {
    if (clockFn()) return clockFn()();
    return static_cast<int64_t>(std::time(nullptr));
}

CalendarDay Services::localDay(int64_t epochSeconds) {
    if (dayFn()) return dayFn()(epochSeconds);
    std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0, so 124 and 0 become January 2024.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

void Services::setClock(std::function<int64_t()> clock) {
    clockFn() = std::move(clock);
}
void Services::setLocalDayFunction(std::function<CalendarDay(int64_t)> fn) {
    dayFn() = std::move(fn);
}

Language Services::languageOfLocale(const std::string& locale) {
    return locale.rfind("zh", 0) == 0 ? Language::Chinese : Language::English;
}

Language Services::language() {
    if (forcedLanguage()) return *forcedLanguage();
    // The first variable that is set and not empty decides, even if a later one differs:
    // LC_ALL=en_US with LANG=zh_CN gives English.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return languageOfLocale(v);
    }
    return Language::English;
}

void Services::forceLanguage(const Language* lang) {
    if (lang) {
        forcedLanguage() = *lang;
    } else {
        forcedLanguage().reset();
    }
}

}  // namespace eng
