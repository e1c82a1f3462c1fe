// Flags and sounds are generated files that the screens load by name; a missing or malformed
// one shows as an empty toggle or a loud click, so their shape is checked here.

#include "AssetTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <regex>

namespace {

using namespace assets_test;

// --- Flags: one per language code, 3:2, corners rounded in the shapes themselves. ---

struct ViewBox { double x, y, width, height; };

std::optional<ViewBox> ReadViewBox(const std::string& svg) {
    static const std::regex viewBox(
        R"(<svg[^>]*\sviewBox="\s*([-\d.]+)[\s,]+([-\d.]+)[\s,]+([\d.]+)[\s,]+([\d.]+)\s*")");
    std::smatch m;
    if (!std::regex_search(svg, m, viewBox)) return std::nullopt;
    return ViewBox{std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
}

TEST(FlagFiles, EveryLanguageHasAThreeByTwoFlag) {
    for (const auto& code : kLanguageCodes) {
        const auto path = AssetsDir() / "sprites" / "flags" / (code + ".svg");
        const auto svg = ReadFile(path);
        ASSERT_FALSE(svg.empty()) << "no flag " << path;
        EXPECT_NE(svg.find("</svg>"), std::string::npos) << code << ": truncated";
        const auto box = ReadViewBox(svg);
        ASSERT_TRUE(box.has_value()) << code << ": no viewBox";
        EXPECT_NEAR(box->width / box->height, 1.5, 1e-9) << code;
        // Our SVG renderer (Qt 6.4, SVG Tiny) ignores clip paths and masks: a flag relying on
        // one would show square corners and shapes spilling over them.
        EXPECT_EQ(svg.find("clipPath"), std::string::npos) << code;
        EXPECT_EQ(svg.find("<mask"), std::string::npos) << code;
    }
}

TEST(FlagFiles, ViewBoxReaderNeedsAllFourNumbers) {
    EXPECT_TRUE(ReadViewBox(R"(<svg xmlns="x" viewBox="0 0 300 200">)").has_value());
    EXPECT_FALSE(ReadViewBox(R"(<svg viewBox="0 0 300">)").has_value());
    EXPECT_FALSE(ReadViewBox(R"(<g viewBox="0 0 300 200">)").has_value());
}

// --- Sounds: short, soft mono clips that start and end in silence. ---

struct Wav {
    int format = 0, channels = 0, sampleRate = 0, bits = 0;
    std::vector<int16_t> samples;
};

std::optional<Wav> ReadWav(const std::string& bytes, std::string& why) {
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    auto u16 = [&](size_t at) { return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        why = "not a RIFF/WAVE file";
        return std::nullopt;
    }
    Wav wav;
    bool haveFormat = false, haveData = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const auto id = bytes.substr(at, 4);
        const size_t size = u32(at + 4), body = at + 8;
        if (body + size > bytes.size()) {
            why = "chunk \"" + id + "\" runs past the end of the file";
            return std::nullopt;
        }
        if (id == "fmt " && size >= 16) {
            wav.format = u16(body);
            wav.channels = u16(body + 2);
            wav.sampleRate = int(u32(body + 4));
            wav.bits = u16(body + 14);
            haveFormat = true;
        } else if (id == "data") {
            for (size_t i = 0; i + 1 < size; i += 2) wav.samples.push_back(int16_t(u16(body + i)));
            haveData = true;
        }
        at = body + size + (size & 1);
    }
    if (!haveFormat || !haveData) {
        why = haveFormat ? "no data chunk" : "no fmt chunk";
        return std::nullopt;
    }
    return wav;
}

TEST(SoundFiles, ReaderRejectsBrokenFiles) {
    std::string why;
    EXPECT_FALSE(ReadWav("RIFX0000WAVE", why).has_value());
    EXPECT_FALSE(ReadWav(std::string("RIFF\0\0\0\0WAVEfmt \x10\0\0\0", 20), why).has_value());
    EXPECT_NE(why.find("past the end"), std::string::npos) << why;
}

class SoundFile : public ::testing::TestWithParam<const char*> {};

TEST_P(SoundFile, IsAShortSoftMonoClip) {
    const auto path = AssetsDir() / "sounds" / (std::string(GetParam()) + ".wav");
    const auto bytes = ReadFile(path);
    ASSERT_FALSE(bytes.empty()) << "no sound " << path;
    std::string why;
    const auto wav = ReadWav(bytes, why);
    ASSERT_TRUE(wav.has_value()) << path << ": " << why;
    EXPECT_EQ(wav->format, 1) << "PCM";
    EXPECT_EQ(wav->channels, 1);
    EXPECT_EQ(wav->sampleRate, 44100);
    EXPECT_EQ(wav->bits, 16);
    ASSERT_FALSE(wav->samples.empty());

    const double seconds = double(wav->samples.size()) / 44100.0;
    EXPECT_GT(seconds, 0.02);
    EXPECT_LE(seconds, 3.0) << "a cue, not music";

    int peak = 0;
    double sumSquares = 0;
    for (const auto s : wav->samples) {
        peak = std::max(peak, std::abs(int(s)));
        sumSquares += double(s) * s;
    }
    // Well below full scale (-6 dBFS) but clearly audible.
    EXPECT_LE(peak, 16384) << "peak " << peak;
    EXPECT_GE(peak, 1600) << "nearly silent";
    // A coarse loudness guard (tools/gensounds.py measures the real loudness): mean power under
    // -18 dBFS leaves room for the K-weighting's lift of the upper mids below -14 LUFS.
    const double rmsDb = 10 * std::log10(sumSquares / wav->samples.size() / (32768.0 * 32768.0));
    EXPECT_LT(rmsDb, -18.0);
    // A clip that starts or stops mid-wave clicks.
    EXPECT_LE(std::abs(int(wav->samples.front())), 328);
    EXPECT_LE(std::abs(int(wav->samples.back())), 328);
}

INSTANTIATE_TEST_SUITE_P(Cues, SoundFile,
                         ::testing::Values("tap", "join", "vote", "tick", "reveal", "win", "wrong"));

}  // namespace
