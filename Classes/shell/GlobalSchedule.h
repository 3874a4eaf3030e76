#pragma once
// The one repeating refresh of the record-holder board, on the engine's global scheduler: started
// by the start-up load, stopped on quit.
class GlobalSchedule {
  public:
    /// Makes the instance and schedules globalUpdate every intervalSeconds, forever, after
    /// delaySeconds. A running instance is replaced (its timer stops), after the log line
    /// "以定义，不能重复定义".
    static void start(float intervalSeconds, float delaySeconds);
    /// Destroys the instance and its timer. Without one: the log line "未定义" and nothing else.
    static void stop();
    /// One refresh: GameDataManager::update_mvp.
    void globalUpdate(float dtSeconds);

    /// The running instance, or null.
    static GlobalSchedule* m_pSchedule;

  private:
    GlobalSchedule(float intervalSeconds, float delaySeconds);
    ~GlobalSchedule();
    GlobalSchedule(const GlobalSchedule&) = delete;
    GlobalSchedule& operator=(const GlobalSchedule&) = delete;
};
