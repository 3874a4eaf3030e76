#pragma once
// Process services the game asks the engine for: the program's name, wall-clock time, the local
// calendar day and the device language. Each is replaceable (tests fake the clock; the command line
// forces a language; the program names itself at start-up).
#include <cstdint>
#include <functional>
#include <string>

namespace eng {

/// A local calendar day.
struct CalendarDay {
    int year = 1970;
    int month = 1;  ///< 1..12
    int day = 1;    ///< 1..31
    bool operator==(const CalendarDay&) const = default;
};

/// Languages the game distinguishes.
enum class Language { English = 0, Chinese = 1 };

class Services {
  public:
    /// The name the program gave itself: its data folder, its screenshots' names and its window title
    /// are made from it. "eng" until the program sets one.
    [[nodiscard]] static std::string programName();
    /// Names the program (once, at start-up). A name must be usable as one folder name: not empty,
    /// not "." or "..", no '/' and no control character. Anything else is refused with a log line
    /// and the name stays as it was (false).
    static bool setProgramName(const std::string& name);

    /// Wall-clock time in whole seconds since the epoch.
    [[nodiscard]] static int64_t nowSeconds();
    /// The local calendar day of a time in seconds since the epoch.
    [[nodiscard]] static CalendarDay localDay(int64_t epochSeconds);
    /// Replaces the clock (null restores the system clock).
    static void setClock(std::function<int64_t()> clock);
    /// Replaces the local-day function (null restores the system's local time).
    static void setLocalDayFunction(std::function<CalendarDay(int64_t)> fn);

    /// Device language: forced if set, else from the locale (LC_ALL, LC_MESSAGES, LANG; "zh" is Chinese).
    [[nodiscard]] static Language language();
    /// Forces the language; null restores the locale's.
    static void forceLanguage(const Language* lang);
    /// Language of a locale name such as "zh_CN.UTF-8" or "en_US".
    [[nodiscard]] static Language languageOfLocale(const std::string& locale);
};

}  // namespace eng
