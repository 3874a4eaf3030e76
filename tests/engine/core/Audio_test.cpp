#include "engine/core/Audio.h"

#include <gtest/gtest.h>

using eng::RecordingAudio;

// Without its call list the backend still knows what the music is doing, and however many sounds a
// long run plays, it holds none of them.
TEST(RecordingAudio, WithoutItsCallsItKeepsOnlyTheMusicsState) {
    RecordingAudio kept;
    RecordingAudio silent(false);
    for (RecordingAudio* a : {&kept, &silent}) {
        a->playMusic("bg_music.mp3", true);
        EXPECT_TRUE(a->isMusicPlaying());
        a->pauseMusic();
        EXPECT_FALSE(a->isMusicPlaying());
        a->resumeMusic();
        EXPECT_TRUE(a->isMusicPlaying());
        for (int i = 0; i < 10000; ++i) EXPECT_NE(a->playEffect("eat.wav"), 0u);
        a->stopMusic();
        EXPECT_FALSE(a->isMusicPlaying());
    }
    EXPECT_EQ(kept.effectCount("eat.wav"), 10000);
    EXPECT_EQ(kept.events().size(), 10004u);
    EXPECT_TRUE(silent.events().empty());
    EXPECT_EQ(silent.effectCount("eat.wav"), 0);
}
