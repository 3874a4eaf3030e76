#include "app/DesktopHost.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "app/BonusScreen.h"
#include "app/HostTexts.h"
#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/core/Touch.h"
#include "engine/render/Label.h"
#include "engine/ui/Menu.h"
#include "shell/NativeBridge.h"

namespace app {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

constexpr const char* kTickKey = "desktop_host";
constexpr const char* kFont = "fzy4jw.ttf";
constexpr const char* kModeNames[] = {"time", "infinite", "challenge"};
constexpr int kModes = kHostModes;
// Height of the banner strip in design units (a phone banner is 50 points high).
constexpr float kBannerHeight = 50.f;

bool validMode(int mode) {
    return mode >= 0 && mode < kModes;
}

// What an entry of the board may hold: a length of 0 to INT_MAX, made between the epoch and the end
// of year 9999 (UTC), so that its date always has a calendar day of four-digit year.
constexpr int64_t kLatestTime = 253402300799;  // 9999-12-31T23:59:59Z

// The whole number of a JSON value when it lies in [low, high].
std::optional<int64_t> wholeIn(const json& v, int64_t low, int64_t high) {
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(high)) return std::nullopt;
        const auto n = static_cast<int64_t>(u);
        return n >= low ? std::optional<int64_t>(n) : std::nullopt;
    }
    if (v.is_number_integer()) {
        const int64_t n = v.get<int64_t>();
        return n >= low && n <= high ? std::optional<int64_t>(n) : std::nullopt;
    }
    return std::nullopt;
}

// "2026-01-02T03:04:05Z"; a time the calendar cannot hold (or that does not fit the 20 characters)
// is written as its seconds instead, "@<seconds>".
std::string isoTime(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    char buf[32];
    if (gmtime_r(&t, &utc) && std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc) > 0) return buf;
    return "@" + std::to_string(seconds);
}

// "2026-03-04": the local day of a time, by the game's own calendar (which tests may replace).
std::string localDate(int64_t seconds) {
    const eng::CalendarDay d = eng::Services::localDay(seconds);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

// Puts a menu of an overlay ahead of the overlay itself in the touch order.
void askFirst(eng::Menu* menu) {
    if (menu) menu->setTouchPriority(DesktopHost::kTouchPriority - 1);
}

// A label centred at p, or null (logged by the engine) when the font is missing.
eng::RefPtr<eng::Label> text(const std::string& s, float size, eng::Vec2 p,
                             eng::Color4B color = {255, 255, 255, 255}) {
    auto label = eng::Label::create(s, kFont, size, eng::Size(), eng::TextHAlignment::Center);
    if (!label) return nullptr;
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    label->setPosition(p);
    label->setTextColor(color);
    return label;
}

// Moves a file aside to "<path>.corrupt-<n>" with the smallest free n; the name, or empty on failure.
std::string moveAside(const fs::path& path) {
    for (int n = 1; n < 10000; ++n) {
        fs::path to = path;
        to += ".corrupt-" + std::to_string(n);
        std::error_code ec;
        if (fs::exists(to, ec)) continue;
        fs::rename(path, to, ec);
        return ec ? std::string() : to.string();
    }
    return {};
}

}  // namespace

// ---- the overlay node ----

/// One overlay: a coloured layer over the visible area (or the banner strip) that takes touches
/// before the game does.
class HostOverlay : public eng::LayerColor {
  public:
    HostOverlay(DesktopHost* host, bool fullScreen) : host_(host), fullScreen_(fullScreen) {}

    static eng::RefPtr<HostOverlay> create(DesktopHost* host, bool fullScreen, eng::Color4B color,
                                           eng::Rect area) {
        eng::RefPtr<HostOverlay> o(new HostOverlay(host, fullScreen));
        if (!o->initWithColor(color, area.size.width, area.size.height)) return nullptr;
        o->setPosition(area.origin);
        return o;
    }

    void onEnter() override {
        LayerColor::onEnter();
        eng::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(
            this, DesktopHost::kTouchPriority, true);
    }
    void onExit() override {
        if (eng::Director* d = eng::Director::existing()) d->getTouchDispatcher()->removeDelegate(this);
        LayerColor::onExit();
    }
    // A full-screen overlay takes every touch; the banner those that land on it.
    bool onTouchBegan(eng::Touch* touch) override {
        if (!host_) return false;
        if (fullScreen_) return true;
        const eng::Vec2 p = convertToNodeSpace(touch->getLocation());
        return p.x >= 0.f && p.y >= 0.f && p.x <= getContentSize().width && p.y <= getContentSize().height;
    }
    void onTouchEnded(eng::Touch*) override {
        if (host_) host_->tapped(this);
    }
    [[nodiscard]] const char* getDescription() const override { return "HostOverlay"; }

    /// Its button was activated (a tap on it, or Enter / A through the host).
    void pressed() {
        if (host_) host_->buttonPressed(this);
    }
    /// The host is gone or has let go of this overlay: it reacts to nothing more.
    void detach() { host_ = nullptr; }
    [[nodiscard]] bool isFullScreen() const { return fullScreen_; }
    BonusScreen* bonus = nullptr;     ///< the video's picture, which counts down
    eng::MenuItem* button = nullptr;  ///< what Enter and A press (skip, close), or null

  private:
    DesktopHost* host_;
    bool fullScreen_;
};

namespace {

eng::Rect visibleArea() {
    const eng::Director* d = eng::Director::getInstance();
    const eng::Vec2 o = d->getVisibleOrigin();
    const eng::Size s = d->getVisibleSize();
    return {o.x, o.y, s.width, s.height};
}

// The dimmed full-screen overlay with a card in the middle; the card's children are placed by the
// caller in the overlay's own space.
eng::RefPtr<HostOverlay> fullScreenCard(DesktopHost* host, eng::Color4B dim, eng::Color4B card, float cardW,
                                        float cardH) {
    const eng::Rect area = visibleArea();
    auto o = HostOverlay::create(host, true, dim, area);
    if (!o) return nullptr;
    if (cardW > 0.f) {
        auto c = eng::LayerColor::create(card, cardW * area.size.width, cardH * area.size.height);
        if (c) {
            c->setPosition((1.f - cardW) * 0.5f * area.size.width, (1.f - cardH) * 0.5f * area.size.height);
            o->addChild(c.get(), 0);
        }
    }
    return o;
}

}  // namespace

// ---- the host ----

DesktopHost::DesktopHost(std::string dataFolder, bool showAds)
    : folder_(std::move(dataFolder)), showAds_(showAds) {
    loadBoard();
}

DesktopHost::~DesktopHost() {
    shutdown();
}

void DesktopHost::setAppHooks(std::function<void()> background, std::function<void()> foreground) {
    onBackground_ = std::move(background);
    onForeground_ = std::move(foreground);
}

void DesktopHost::setBoardSources(std::function<std::string()> playerName,
                                  std::function<std::optional<Score>(int mode)> dayHolder) {
    playerName_ = std::move(playerName);
    dayHolder_ = std::move(dayHolder);
}

std::string DesktopHost::playerName() const {
    // Kept as a name is kept (and so as it loads again); text that is not valid UTF-8 is no name.
    std::string name = GameDataManager::clean_name(playerName_ ? playerName_() : std::string()).value_or("");
    if (name.empty()) name = eng::Services::language() == eng::Language::Chinese ? "你" : "You";
    return name;
}

void DesktopHost::showRewardedVideoAd() {
    ++requests_.video;
    if (find(Kind::Video)) {
        eng::logInfo("host: a rewarded video is already playing; the second request is ignored");
        return;
    }
    eng::Director* d = eng::Director::existing();
    if (!d || d->isEnded()) {
        eng::log("host: no screen to play a rewarded video on; reported as failed (-1)");
        NativeBridge::onAdRewardDismissed(-1);
        return;
    }
    auto o = fullScreenCard(this, {0, 0, 0, 190}, {}, 0.f, 0.f);
    if (!o) return;
    HostOverlay* overlay = o.get();
    auto bonus = BonusScreen::create(visibleArea().size, kVideoTicks, [overlay] { overlay->pressed(); });
    if (!bonus) {
        eng::log("host: the bonus screen cannot be drawn; the rewarded video is reported as failed (-1)");
        NativeBridge::onAdRewardDismissed(-1);
        return;
    }
    askFirst(bonus->menu());
    o->bonus = bonus.get();
    o->button = bonus->skipButton();
    o->addChild(bonus.get(), 1);
    videoTicksLeft_ = kVideoTicks;
    eng::logInfo("host: rewarded video, a bonus screen of %d s (skip, Escape or B gives it up)",
                 kVideoTicks / 60);
    open(Kind::Video, o);
}

void DesktopHost::showBannerAd(bool show) {
    ++(show ? requests_.bannerShow : requests_.bannerHide);
    if (show == bannerWanted_) return;
    bannerWanted_ = show;
    eng::logInfo("host: banner %s%s", show ? "asked for" : "taken away",
                 showAds_ ? "" : " (not drawn; --show-ads draws it)");
    if (!show) {
        close(Kind::Banner);
        return;
    }
    if (!showAds_) return;
    const eng::Rect area = visibleArea();
    const eng::Rect strip(area.origin.x, area.origin.y, area.size.width, kBannerHeight);
    auto o = HostOverlay::create(this, false, {30, 30, 40, 220}, strip);
    if (!o) return;
    if (auto l = text(hostTexts().banner, 22.f, eng::Vec2(0.5f * strip.size.width, 0.5f * kBannerHeight),
                      {230, 230, 230, 255})) {
        o->addChild(l.get(), 1);
    }
    open(Kind::Banner, o);
}

bool DesktopHost::isBannerShown() const {
    return find(Kind::Banner) != nullptr;
}

void DesktopHost::showRectAd(bool show) {
    ++requests_.rectAd;
    eng::logInfo("host: rectangle ad %s (not drawn on the desktop)", show ? "shown" : "hidden");
}

void DesktopHost::showInterstitialAd() {
    ++requests_.interstitial;
    if (!showAds_) {
        eng::logInfo("host: interstitial asked for (not drawn; --show-ads draws it)");
        return;
    }
    if (find(Kind::Interstitial)) return;
    auto o = fullScreenCard(this, {0, 0, 0, 160}, {236, 236, 240, 255}, 0.7f, 0.6f);
    if (!o) return;
    const eng::Rect area = visibleArea();
    if (auto l = text(hostTexts().interstitial, 36.f,
                      eng::Vec2(0.5f * area.size.width, 0.5f * area.size.height), {40, 40, 50, 255})) {
        o->addChild(l.get(), 1);
    }
    interstitialTicksLeft_ = kInterstitialTicks;
    eng::logInfo("host: interstitial (closes after %d s, on a tap or on the back key)",
                 kInterstitialTicks / 60);
    open(Kind::Interstitial, o);
}

void DesktopHost::rateApp() {
    ++requests_.rate;
    eng::logInfo("host: rate the app (no store page to open on the desktop)");
}

void DesktopHost::submitScore(int mode, int score) {
    ++requests_.score;
    if (!validMode(mode)) {
        eng::log("host: score %d of unknown mode %d not put on the leaderboard", score, mode);
        return;
    }
    if (score < 0) {
        eng::log("host: negative score %d of mode %s not put on the leaderboard", score, kModeNames[mode]);
        return;
    }
    std::vector<Score>& b = boards_[static_cast<size_t>(mode)];
    // A clock outside the board's dates (set before 1970, or far ahead) dates the score at the nearest end.
    const Score entry{score, std::clamp<int64_t>(eng::Services::nowSeconds(), 0, kLatestTime), playerName()};
    // Best first; an equal score keeps the older one ahead.
    auto at = std::upper_bound(b.begin(), b.end(), entry,
                               [](const Score& a, const Score& x) { return a.score > x.score; });
    const size_t rank = static_cast<size_t>(at - b.begin()) + 1;
    if (rank > kBoardSize) {
        eng::logInfo("host: score %d of mode %s is below the local leaderboard's %zu", score,
                     kModeNames[mode], kBoardSize);
        return;
    }
    b.insert(at, entry);
    if (b.size() > kBoardSize) b.resize(kBoardSize);
    eng::logInfo("host: score %d of mode %s is number %zu on the local leaderboard", score, kModeNames[mode],
                 rank);
    saveBoard();
}

void DesktopHost::showLeaderboard(int mode) {
    ++requests_.leaderboard;
    if (!validMode(mode)) {
        eng::log("host: no leaderboard of mode %d", mode);
        return;
    }
    close(Kind::Leaderboard);
    if (auto o = makeLeaderboard(mode)) {
        eng::logInfo("host: leaderboard of mode %s", kModeNames[mode]);
        open(Kind::Leaderboard, o);
    }
}

eng::RefPtr<HostOverlay> DesktopHost::makeLeaderboard(int mode) const {
    auto o = fullScreenCard(const_cast<DesktopHost*>(this), {0, 0, 0, 170}, {}, 0.f, 0.f);
    if (!o) return nullptr;
    HostOverlay* overlay = o.get();
    auto panel =
        LeaderboardPanel::create(visibleArea().size, mode, rows(mode), [overlay] { overlay->pressed(); });
    if (!panel) return nullptr;
    askFirst(panel->menu());
    o->button = panel->closeButton();
    o->addChild(panel.get(), 1);
    return o;
}

std::vector<BoardRow> DesktopHost::rows(int mode) const {
    if (!validMode(mode)) return {};
    std::vector<BoardRow> out;
    for (const Score& s : boards_[static_cast<size_t>(mode)]) {
        out.push_back({0, s.name.empty() ? playerName() : s.name, s.score, localDate(s.time), true});
    }
    if (dayHolder_) {
        if (std::optional<Score> holder = dayHolder_(mode)) {
            out.push_back({0, holder->name, holder->score, localDate(holder->time), false});
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const BoardRow& a, const BoardRow& b) { return a.score > b.score; });
    if (out.size() > kBoardSize) out.resize(kBoardSize);
    for (size_t i = 0; i < out.size(); ++i) out[i].rank = static_cast<int>(i) + 1;
    return out;
}

void DesktopHost::postMessage(const std::string& channel, const std::string& data) {
    json line;
    line["time"] = isoTime(eng::Services::nowSeconds());
    line["channel"] = channel;
    line["text"] = data;
    const fs::path path = fs::path(folder_) / kAnalyticsFile;
    std::ofstream f(path, std::ios::binary | std::ios::app);
    f << line.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
    f.flush();
    if (!f) eng::log("host: analytics message not written to %s", path.string().c_str());
    eng::logInfo("host: analytics [%s] %s", channel.c_str(), data.c_str());
}

// ---- the program's side ----

bool DesktopHost::backKey() {
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
        switch (it->kind) {
            case Kind::Video:
                eng::logInfo("host: rewarded video cancelled");
                closeVideo(-1);
                return true;
            case Kind::Interstitial:
            case Kind::Leaderboard:
                close(it->kind);
                return true;
            case Kind::Banner:
                break;
        }
    }
    return false;
}

HostOverlay* DesktopHost::topCovering() const {
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
        if (it->kind != Kind::Banner) return it->node.get();
    }
    return nullptr;
}

bool DesktopHost::pressKey(eng::KeyCode key) {
    HostOverlay* top = topCovering();
    if (!top) return false;
    if (key == eng::KeyCode::Enter) {
        if (top->button) {
            top->button->activate();
        } else {
            tapped(top);
        }
    }
    return true;
}

bool DesktopHost::pressButton(eng::GamepadButton button) {
    HostOverlay* top = topCovering();
    if (!top) return false;
    if (button == eng::GamepadButton::B) {
        (void)backKey();
    } else if (button == eng::GamepadButton::A) {
        if (top->button) {
            top->button->activate();
        } else {
            tapped(top);
        }
    }
    return true;
}

bool DesktopHost::isCovering() const {
    return std::any_of(shown_.begin(), shown_.end(), [](const Shown& s) { return s.kind != Kind::Banner; });
}

void DesktopHost::shutdown() {
    std::vector<Shown> all = std::move(shown_);
    shown_.clear();
    for (Shown& s : all) {
        s.node->detach();
        s.node->removeFromParent();
    }
    thaw();
    videoTicksLeft_ = 0;
    interstitialTicksLeft_ = 0;
    covered_ = false;
    if (eng::Director* d = eng::Director::existing()) d->getScheduler()->unschedule(kTickKey, this);
}

std::vector<DesktopHost::Score> DesktopHost::board(int mode) const {
    return validMode(mode) ? boards_[static_cast<size_t>(mode)] : std::vector<Score>{};
}

json DesktopHost::describe() const {
    json j;
    json up = json::array();
    for (const Shown& s : shown_) {
        static constexpr const char* kNames[] = {"video", "interstitial", "leaderboard", "banner"};
        up.push_back(kNames[static_cast<int>(s.kind)]);
    }
    j["overlays"] = std::move(up);
    j["showAds"] = showAds_;
    j["bannerWanted"] = bannerWanted_;
    j["requests"] = {{"video", requests_.video},           {"interstitial", requests_.interstitial},
                     {"bannerShow", requests_.bannerShow}, {"bannerHide", requests_.bannerHide},
                     {"rectAd", requests_.rectAd},         {"leaderboard", requests_.leaderboard},
                     {"score", requests_.score},           {"rate", requests_.rate}};
    j["videoTicksLeft"] = videoTicksLeft_;
    json boards;
    for (int m = 0; m < kModes; ++m) {
        json list = json::array();
        for (const Score& s : boards_[static_cast<size_t>(m)]) list.push_back(s.score);
        boards[kModeNames[m]] = std::move(list);
    }
    j["leaderboard"] = std::move(boards);
    return j;
}

// ---- overlays ----

HostOverlay* DesktopHost::find(Kind kind) const {
    for (const Shown& s : shown_) {
        if (s.kind == kind) return s.node.get();
    }
    return nullptr;
}

void DesktopHost::open(Kind kind, eng::RefPtr<HostOverlay> node) {
    static constexpr int kTags[] = {kVideoTag, kInterstitialTag, kLeaderboardTag, kBannerTag};
    node->setTag(kTags[static_cast<int>(kind)]);
    // The banner sits under the full-screen overlays; a later full-screen one over an earlier one.
    node->setLocalZOrder(kind == Kind::Banner ? kOverlayZ : kOverlayZ + 1 + static_cast<int>(shown_.size()));
    shown_.push_back({kind, node});
    if (node->isFullScreen() && !covered_) {
        covered_ = true;
        if (onBackground_) onBackground_();
    }
    keepOnStage();
    startTicking();
}

void DesktopHost::close(Kind kind) {
    auto it = std::find_if(shown_.begin(), shown_.end(), [kind](const Shown& s) { return s.kind == kind; });
    if (it == shown_.end()) return;
    eng::RefPtr<HostOverlay> node = it->node;
    shown_.erase(it);
    node->detach();
    node->removeFromParent();
    if (kind == Kind::Video) videoTicksLeft_ = 0;
    if (kind == Kind::Interstitial) interstitialTicksLeft_ = 0;
    if (covered_ && !isCovering()) {
        thaw();
        covered_ = false;
        if (onForeground_) onForeground_();
    }
    if (shown_.empty()) {
        if (eng::Director* d = eng::Director::existing()) d->getScheduler()->unschedule(kTickKey, this);
    }
}

void DesktopHost::closeVideo(int result) {
    close(Kind::Video);
    eng::logInfo("host: rewarded video over, reward entry with %d", result);
    NativeBridge::onAdRewardDismissed(result);
}

void DesktopHost::buttonPressed(HostOverlay* overlay) {
    if (overlay == find(Kind::Video)) {
        eng::logInfo("host: bonus screen skipped");
        closeVideo(-1);
    } else {
        tapped(overlay);
    }
}

void DesktopHost::tapped(HostOverlay* overlay) {
    if (overlay == find(Kind::Interstitial))
        close(Kind::Interstitial);
    else if (overlay == find(Kind::Leaderboard))
        close(Kind::Leaderboard);
}

void DesktopHost::startTicking() {
    eng::Scheduler* s = eng::Director::getInstance()->getScheduler();
    if (!s->isScheduled(kTickKey, this)) s->schedule([this](float) { everyTick(); }, this, kTickKey, 0.f);
}

void DesktopHost::everyTick() {
    keepOnStage();
    if (HostOverlay* video = find(Kind::Video)) {
        if (--videoTicksLeft_ <= 0) {
            closeVideo(0);
        } else if (video->bonus) {
            video->bonus->setTicksLeft(videoTicksLeft_);
        }
    }
    if (find(Kind::Interstitial) && --interstitialTicksLeft_ <= 0) close(Kind::Interstitial);
}

// Overlays stay on top of whatever scene runs: a scene that replaces the one they were put on gets
// them (a fade in progress keeps them where they are until it is done).
void DesktopHost::keepOnStage() {
    eng::Director* d = eng::Director::existing();
    if (!d || d->isEnded() || d->isTransitioning()) return;
    eng::Scene* scene = d->getRunningScene();
    if (!scene) return;
    for (const Shown& s : shown_) {
        if (s.node->getParent() == scene) continue;
        s.node->removeFromParent();
        scene->addChild(s.node.get(), s.node->getLocalZOrder(), s.node->getTag());
    }
    if (covered_) freeze(scene);
}

// Pauses every node of the scene that runs and is not paused already (the game may have paused
// some itself: those stay as they are when the overlay closes). Walked on every tick while
// covered, so nodes added meanwhile stand still too.
void DesktopHost::freeze(eng::Scene* scene) {
    eng::Scheduler* s = eng::Director::getInstance()->getScheduler();
    std::vector<eng::Node*> todo{scene};
    while (!todo.empty()) {
        eng::Node* n = todo.back();
        todo.pop_back();
        if (dynamic_cast<HostOverlay*>(n)) continue;
        if (n->isRunning() && !s->isTargetPaused(n)) {
            n->pause();
            frozen_.emplace_back(n);
        }
        for (const auto& c : n->getChildren()) todo.push_back(c.get());
    }
}

void DesktopHost::thaw() {
    std::vector<eng::RefPtr<eng::Node>> nodes = std::move(frozen_);
    frozen_.clear();
    // A node that left the stage meanwhile was paused by its exit and resumes when it enters again.
    for (auto& n : nodes) {
        if (n->isRunning()) n->resume();
    }
}

// ---- the board file ----

void DesktopHost::loadBoard() {
    const fs::path path = fs::path(folder_) / kBoardFile;
    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    std::ifstream f(path, std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    json j = json::parse(text.str(), nullptr, false);
    std::vector<std::vector<Score>> boards(kModes);
    bool good = f.good() || f.eof();
    good = good && j.is_object();
    for (int m = 0; good && m < kModes; ++m) {
        auto it = j.find(kModeNames[m]);
        if (it == j.end()) continue;
        if (!it->is_array()) {
            good = false;
            break;
        }
        size_t index = 1;
        for (const json& e : *it) {
            if (!e.is_object() || !e.contains("score") || !e["score"].is_number_integer() ||
                !e.contains("time") || !e["time"].is_number_integer()) {
                good = false;
                break;
            }
            auto name = e.find("name");
            if (name != e.end() && !name->is_string()) {
                good = false;
                break;
            }
            // A score or a time out of range drops its entry alone; the rest of the board is good.
            const std::optional<int64_t> score = wholeIn(e["score"], 0, INT_MAX);
            const std::optional<int64_t> time = wholeIn(e["time"], 0, kLatestTime);
            if (!score || !time) {
                eng::log("host: %s: entry %zu of %s mode has its %s out of range (%s); dropped",
                         path.string().c_str(), index, kModeNames[m], score ? "time" : "score",
                         (score ? e["time"] : e["score"]).dump().c_str());
                ++index;
                continue;
            }
            // A name is held as the name field holds it: control characters left out, 17 at most.
            const std::string given = name != e.end() ? name->get<std::string>() : "";
            std::string kept = GameDataManager::clean_name(given).value_or("");
            if (kept != given)
                eng::log(
                    "host: %s: entry %zu of %s mode has a name with characters a name cannot hold; kept as "
                    "\"%s\"",
                    path.string().c_str(), index, kModeNames[m], kept.c_str());
            ++index;
            boards[static_cast<size_t>(m)].push_back({static_cast<int>(*score), *time, std::move(kept)});
        }
        auto& b = boards[static_cast<size_t>(m)];
        std::stable_sort(b.begin(), b.end(),
                         [](const Score& a, const Score& x) { return a.score > x.score; });
        if (b.size() > kBoardSize) b.resize(kBoardSize);
    }
    if (good) {
        boards_ = std::move(boards);
        return;
    }
    std::string aside = moveAside(path);
    if (aside.empty()) {
        eng::log(
            "host: %s is not a leaderboard and cannot be moved aside; the board starts empty and is not "
            "saved",
            path.string().c_str());
        boardWritable_ = false;
    } else {
        eng::log("host: %s is not a leaderboard; moved to %s, the board starts empty", path.string().c_str(),
                 aside.c_str());
    }
}

void DesktopHost::saveBoard() const {
    if (!boardWritable_) return;
    json j;
    for (int m = 0; m < kModes; ++m) {
        json list = json::array();
        for (const Score& s : boards_[static_cast<size_t>(m)])
            list.push_back({{"score", s.score}, {"time", s.time}, {"name", s.name}});
        j[kModeNames[m]] = std::move(list);
    }
    // Written beside, then renamed over: a crash leaves the old board or the new one, never half.
    const fs::path path = fs::path(folder_) / kBoardFile;
    fs::path tmp = path;
    tmp += ".new";
    // A write that fails (a full disk) takes its half-written file away and leaves the old board.
    std::error_code ec;
    bool written = false;
    int writeError = 0;
    {
        errno = 0;
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << j.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
        f.close();
        written = !f.fail();
        writeError = errno;
    }
    if (written) {
        fs::rename(tmp, path, ec);
        if (!ec) return;
    }
    const std::string why = written      ? ec.message()
                            : writeError ? std::string(std::strerror(writeError))
                                         : "write failed";
    fs::remove(tmp, ec);
    eng::log("host: the leaderboard could not be saved as %s (%s); the board on disk is the one before",
             path.string().c_str(), why.c_str());
}

}  // namespace app
