// The audio wrapper obeys the music and sound switches and the player-alive gate.
#include "shell/AudioManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "data/GameDataManager.h"

// Runs the audio wrapper against a recording audio backend and checks which requests get through.
// The tests flip the sound, music or living flags on GameDataManager, call the wrapper, then read
// the recorded events or the playing state. Set-up empties the record last, so a test starts
// without events left by loading.
class AudioManagerTest : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        data = GameDataManager::getInstance();
        data->LoadingData();
        audioManager = AudioManager::getInstance();
        audio().clear();
    }
    // Joins each event as "call file", so one comparison checks a whole sequence, order included.
    // The loop flag is dropped and has to be read from events() directly.
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        for (const auto& e : audio().events()) out.push_back(e.call + " " + e.file);
        return out;
    }
    GameDataManager* data = nullptr;
    AudioManager* audioManager = nullptr;
};

TEST_F(AudioManagerTest, PreloadsTheMusicAndFourEffectsButNotTheWinSound) {
    audioManager->loadingAudios();
    // The comparison is exact: an extra file, a missing one or a different order fails.
    EXPECT_EQ(calls(), (std::vector<std::string>{"preloadMusic bg_music.mp3", "preloadEffect shake.mp3",
                                                 "preloadEffect end.wav", "preloadEffect notice.mp3",
                                                 "preloadEffect button.mp3"}));
}

TEST_F(AudioManagerTest, EffectsPlayOnlyWithTheSoundSwitchOn) {
    for (const char* effect : {"button.mp3", "shake.mp3", "end.wav", "notice.mp3", "win.mp3"}) {
        audioManager->play_effect(effect);
        EXPECT_EQ(audio().effectCount(effect), 1) << effect;
    }
    data->set_isSoundOn(false);
    // Drops the five plays recorded above; without this the empty check below would fail even when
    // the switch works.
    audio().clear();
    for (const char* effect : {"button.mp3", "shake.mp3", "end.wav", "notice.mp3", "win.mp3"})
        audioManager->play_effect(effect);
    EXPECT_TRUE(audio().events().empty());
    // The music switch has nothing to say about effects.
    data->set_isSoundOn(true);
    data->set_isMusicOn(false);
    audioManager->play_effect("button.mp3");
    EXPECT_EQ(audio().effectCount("button.mp3"), 1);
}

TEST_F(AudioManagerTest, MusicStartsLoopingOnlyWithTheMusicSwitchOn) {
    data->set_isMusicOn(false);
    audioManager->playGameBgMusic();
    EXPECT_FALSE(audioManager->isPlayingBgMusic());
    EXPECT_TRUE(audio().events().empty());

    data->set_isMusicOn(true);
    audioManager->playGameBgMusic();
    ASSERT_EQ(audio().events().size(), 1u);
    EXPECT_EQ(audio().events()[0].call, "playMusic");
    EXPECT_EQ(audio().events()[0].file, "bg_music.mp3");
    EXPECT_TRUE(audio().events()[0].loop);
    EXPECT_TRUE(audioManager->isPlayingBgMusic());

    // Turning the switch off does not stop what plays; stop and pause always act.
    data->set_isMusicOn(false);
    EXPECT_TRUE(audioManager->isPlayingBgMusic());
    audioManager->pauseBgMusic();
    EXPECT_FALSE(audioManager->isPlayingBgMusic());
    audioManager->stopBgMusic();
    EXPECT_EQ(calls().back(), "stopMusic bg_music.mp3");
}

TEST_F(AudioManagerTest, ResumeNeedsALivingPlayerAndTheMusicSwitch) {
    struct Case {
        bool living, musicOn, resumes;
    };
    const Case cases[] = {
        {true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.living) + std::to_string(c.musicOn));
        // Each case starts and pauses the music with the switch on, because playing with it off
        // does nothing and would leave no music to resume. The case's own flags come afterwards,
        // and the clear then leaves only what the resume records: one event or none.
        data->set_isMusicOn(true);
        audioManager->playGameBgMusic();
        audioManager->pauseBgMusic();
        data->set_is_living(c.living);
        data->set_isMusicOn(c.musicOn);
        audio().clear();
        audioManager->resumeBgMusic();
        EXPECT_EQ(audioManager->isPlayingBgMusic(), c.resumes);
        EXPECT_EQ(audio().events().size(), c.resumes ? 1u : 0u);
    }
}

TEST_F(AudioManagerTest, DeleteSelfMakesAFreshInstanceNextTime) {
    // From here the pointer held by the fixture is stale, so the test goes through the new one.
    // The two addresses are not compared, since an allocator may reuse the old one.
    AudioManager::deleteSelf();
    AudioManager* again = AudioManager::getInstance();
    ASSERT_NE(again, nullptr);
    again->play_effect("button.mp3");
    EXPECT_EQ(audio().effectCount("button.mp3"), 1);
}
