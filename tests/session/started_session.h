#pragma once

// A session started in temporary application and writable folders, with a few generated photos
// and every core message recorded: what the opening and recovery tests stand on.

#include "core/notifier.h"
#include "model_fixtures.h"
#include "session/project_session.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pictavo::test {

// A one-second PCM WAV file of silence (8 kHz, mono, 16-bit): music any prober accepts.
inline bool writeSilentWav(const std::string& path)
{
    auto little = [](std::string& out, unsigned value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    constexpr unsigned kRate = 8000;
    constexpr unsigned kDataBytes = kRate * 2;
    std::string wav = "RIFF";
    little(wav, 36 + kDataBytes, 4);
    wav += "WAVEfmt ";
    little(wav, 16, 4);
    little(wav, 1, 2); // PCM
    little(wav, 1, 2); // mono
    little(wav, kRate, 4);
    little(wav, kRate * 2, 4);
    little(wav, 2, 2);
    little(wav, 16, 2);
    wav += "data";
    little(wav, kDataBytes, 4);
    wav.append(kDataBytes, '\0');
    return writeFile(path, wav);
}

class StartedSession : public ::testing::Test {
protected:
    explicit StartedSession(int photos) : photos_(photos) {}
    void SetUp() override
    {
        previous_ = installNotifier(&notifier_);
        ASSERT_TRUE(writeCatalogue(app_.path(), 4000, 224));
        session_.startUp(app_.path(), writable_.path());
        for (int i = 0; i < photos_; ++i) {
            const std::string path = pictures_.file(std::string(1, char('a' + i)) + ".png");
            ASSERT_TRUE(writePicture(path, QSize(32, 24)));
            files_.push_back(path);
        }
    }
    void TearDown() override { installNotifier(previous_); }

    ProjectSession session_;
    RecordingNotifier notifier_;
    Notifier* previous_ = nullptr;
    TempDir app_;
    TempDir writable_;
    TempDir pictures_;
    std::vector<std::string> files_;

private:
    int photos_;
};

} // namespace pictavo::test
