#pragma once
// The game's music and sound effects, synthesised here and written as WAV or (through the lame
// encoder) MP3.
#include <string>
#include <vector>

#include "Output.h"

namespace assetgen {

/// Mono or stereo 16-bit PCM at 44.1 kHz.
struct Pcm {
    int channels = 1;
    std::vector<float> samples;  // interleaved, -1 .. 1
    bool loops = false;          // played over and over: its end runs on into its start
};

/// Names of the sound files and how each is made.
std::vector<std::string> soundNames();

/// Synthesises one named sound (deterministic).
Pcm synthesise(const std::string& name);

/// A RIFF WAVE file of the samples.
std::vector<uint8_t> encodeWav(const Pcm& pcm);

/// Synthesises and writes the named sound (".wav" directly, ".mp3" through lame).
void writeSound(Output& out, const std::string& name);

/// Fails with a message naming the package when the MP3 encoder is missing.
void checkEncoder();

}  // namespace assetgen
