#include "shell/GlobalSchedule.h"

#include "data/GameDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"

GlobalSchedule* GlobalSchedule::m_pSchedule = nullptr;

namespace {
constexpr const char* kTimerKey = "globalUpdate";
}

GlobalSchedule::GlobalSchedule(float intervalSeconds, float delaySeconds) {
    eng::logDebug("GlobalSchedule()");
    eng::Director::getInstance()->getScheduler()->schedule(
        [this](float dt) { globalUpdate(dt); }, this, kTimerKey, intervalSeconds,
        eng::Scheduler::kRepeatForever, delaySeconds, false);
}

GlobalSchedule::~GlobalSchedule() {
    eng::logDebug("GlobalSchedule().~()");
    // The director may already be gone (its timers with it); never make a new one here.
    if (eng::Director* d = eng::Director::existing()) d->getScheduler()->unschedule(kTimerKey, this);
}

void GlobalSchedule::start(float intervalSeconds, float delaySeconds) {
    if (m_pSchedule) {
        eng::log("以定义，不能重复定义");
        // Two refresh timers would advance the board twice as fast: the new one replaces the old.
        delete m_pSchedule;
        m_pSchedule = nullptr;
    }
    m_pSchedule = new GlobalSchedule(intervalSeconds, delaySeconds);
}

void GlobalSchedule::stop() {
    if (!m_pSchedule) {
        eng::log("未定义");
        return;
    }
    eng::logDebug("GlobalSchedule().clean()");
    delete m_pSchedule;
    m_pSchedule = nullptr;
}

void GlobalSchedule::globalUpdate(float) {
    GameDataManager::getInstance()->update_mvp();
}
