// Fuzzes the command line: the input, split at newlines, is the words after the program's name. It
// must never crash, throw or hang, and:
//  - a refusal exits with the usage status and a message on stderr that starts "quorla: " and holds
//    nothing a terminal would obey (no raw control characters); help and version print and exit 0;
//  - what it accepts is in range: the window's sides 64..16384, ticks from 1, a level 1..200 only
//    with the challenge mode, known modes and languages, no demo with a mode, no headless fullscreen;
//  - --ticks, --seed and --level hold what the last one given says, read in decimal.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/Options.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fputs(what, stderr);
        std::fputs("\n", stderr);
        __builtin_trap();
    }
}

bool hasRawControl(const std::string& text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\n') || u == 0x7f) return true;
    }
    return false;
}

// The value the last `flag` in `words` gives ("--ticks 5" or "--ticks=5"), if any.
std::optional<std::string> lastValue(const std::vector<std::string>& words, const std::string& flag) {
    std::optional<std::string> value;
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] == flag && i + 1 < words.size()) {
            value = words[i + 1];
        } else if (words[i].rfind(flag + "=", 0) == 0) {
            value = words[i].substr(flag.size() + 1);
        }
    }
    return value;
}

// The decimal text of a number as the program should have read it: leading zeros dropped.
std::string decimal(std::string text) {
    const size_t first = text.find_first_not_of('0');
    return first == std::string::npos ? "0" : text.substr(first);
}

// Points std::cout and std::cerr into strings for as long as it lives.
class Captured {
  public:
    Captured() : out_(std::cout.rdbuf(outText_.rdbuf())), err_(std::cerr.rdbuf(errText_.rdbuf())) {}
    ~Captured() {
        std::cout.rdbuf(out_);
        std::cerr.rdbuf(err_);
    }
    std::string out() const { return outText_.str(); }
    std::string err() const { return errText_.str(); }

  private:
    std::ostringstream outText_, errText_;
    std::streambuf* out_;
    std::streambuf* err_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    std::vector<std::string> words;
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n') {
            words.push_back(word);
            word.clear();
        } else if (c != '\0') {  // argv words end at a NUL: none can hold one
            word.push_back(c);
        }
    }
    if (size > 0) words.push_back(word);
    if (words.size() > 64) return 0;
    std::vector<const char*> argv{"quorla"};
    for (const std::string& w : words) argv.push_back(w.c_str());

    int code = -1;
    std::optional<app::Options> o;
    std::string out, err;
    {
        Captured captured;
        try {
            o = app::parseOptions(static_cast<int>(argv.size()), argv.data(), code);
        } catch (...) {
            check(false, "parseOptions threw");
        }
        out = captured.out();
        err = captured.err();
    }
    if (!o) {
        if (code == 0) {
            check(!out.empty() && err.empty(), "help or version printed nothing, or complained");
            return 0;
        }
        check(code == app::kUsageError, "a refusal with another status than 2");
        check(err.rfind("quorla: ", 0) == 0, "a refusal without a message");
        check(err.size() > 8 && err.back() == '\n', "a refusal with an empty or unfinished message");
        check(!hasRawControl(err), "a refusal's message holds raw control characters");
        return 0;
    }
    check(code == 0, "accepted with a status other than 0");
    check(err.empty() && out.empty(), "accepted, and yet printed");
    check(o->windowWidth >= app::kMinFrameSidePx && o->windowWidth <= app::kMaxFrameSidePx &&
              o->windowHeight >= app::kMinFrameSidePx && o->windowHeight <= app::kMaxFrameSidePx,
          "a window size out of range");
    check(!o->ticks || *o->ticks >= 1, "zero ticks accepted");
    check(!o->level || (*o->level >= 1 && *o->level <= 200 && o->mode == "challenge"),
          "a level out of range");
    check(o->mode.empty() || o->mode == "time" || o->mode == "infinite" || o->mode == "challenge",
          "an unknown mode");
    check(o->lang.empty() || o->lang == "zh" || o->lang == "en", "an unknown language");
    check(!(o->demo && (!o->mode.empty() || o->level || o->mouseSteer)), "the demo with a mode");
    check(!(o->headless && o->fullscreen), "headless and fullscreen");
    if (const std::optional<std::string> t = lastValue(words, "--ticks")) {
        check(o->ticks && std::to_string(*o->ticks) == decimal(*t), "--ticks read as another number");
    }
    if (const std::optional<std::string> s = lastValue(words, "--seed")) {
        check(o->seed && std::to_string(*o->seed) == decimal(*s), "--seed read as another number");
    }
    if (const std::optional<std::string> l = lastValue(words, "--level")) {
        check(o->level && std::to_string(*o->level) == decimal(*l), "--level read as another number");
    }
    if (const std::optional<std::string> w = lastValue(words, "--window")) {
        const size_t x = w->find_first_of("xX");
        check(x != std::string::npos &&
                  std::to_string(o->windowWidth) + "x" + std::to_string(o->windowHeight) ==
                      decimal(w->substr(0, x)) + "x" + decimal(w->substr(x + 1)),
              "--window read as another size");
    }
    return 0;
}
