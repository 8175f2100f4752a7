// The program's end that every backend shares, left through the headless backend, which throws
// the code it is handed back to the test.
#include "backends/backend.h"
#include "backends/headless/headless.h"
#include "platform/recording.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#ifdef _WIN32
#include <io.h>
#define dup2 _dup2
#else
#include <unistd.h>
#endif

namespace {

std::vector<std::vector<std::uint8_t>> Written;
bool SinkKeeps = true;

bool Sink(const std::vector<std::uint8_t>& bytes) {
    Written.push_back(bytes);
    return SinkKeeps;
}

struct ProgramEnd : testing::Test {
    ProgramEnd() {
        HeadlessStart({});
        Written.clear();
        SinkKeeps = true;
    }
    ~ProgramEnd() override { ResetRecording(); }

    static int EndWith(int exitCode) {
        try {
            BackendExit(exitCode);
        } catch (const ProgramEnded& ended) {
            return ended.ExitCode;
        }
    }
};

TEST_F(ProgramEnd, WritesTheRecordingBeforeTheBackendLeaves) {
    StartRecording(Sink);
    EXPECT_EQ(EndWith(3), 3);
    ASSERT_EQ(Written.size(), 1u) << "a recorded game ended without its recording";
    Recording kept;
    ASSERT_EQ(DecodeRecording(Written[0].data(), Written[0].size(), kept), RecordingProblem::None);
    EXPECT_EQ(kept.ExitCode, 3);
}

TEST_F(ProgramEnd, TheBackendLeavesWithTheCodeTheRecordingsEndGives) {
    const struct {
        const char* What;
        bool Recording;
        bool Kept;
        int ExitCode;
        int Leaves;
    } cases[] = {
        {"plain play", false, true, 0, 0},
        {"plain play, an error", false, true, 106, 106},
        {"recorded and kept", true, true, 0, 0},
        {"a good game whose recording was lost fails", true, false, 0, 1},
        {"an error stays the error", true, false, 2, 2},
    };
    for (const auto& c : cases) {
        ResetRecording();
        Written.clear();
        SinkKeeps = c.Kept;
        if (c.Recording) StartRecording(Sink);
        EXPECT_EQ(EndWith(c.ExitCode), c.Leaves) << c.What;
        EXPECT_EQ(Written.size(), c.Recording ? 1u : 0u) << c.What;
    }
}

#if GTEST_HAS_DEATH_TEST
// A backend may leave without the C library's flush (the window does): whatever the game wrote
// must be out by then. Both streams are made fully buffered, and standard output is sent where
// the death test reads standard error.
void WriteBufferedThenEnd(FILE* stream, const char* text) {
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(2, 1);
    std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
    std::setvbuf(stderr, nullptr, _IOFBF, BUFSIZ);
    std::fputs(text, stream);
    HeadlessStart({});
    try {
        BackendExit(5);
    } catch (const ProgramEnded& ended) {
        std::_Exit(ended.ExitCode);
    }
    std::_Exit(99);
}

TEST(ProgramEndDeathTest, BothStreamsAreFlushedBeforeTheBackendLeaves) {
    EXPECT_EXIT(WriteBufferedThenEnd(stdout, "the output line"), testing::ExitedWithCode(5),
                "the output line");
    EXPECT_EXIT(WriteBufferedThenEnd(stderr, "the diagnostic line"), testing::ExitedWithCode(5),
                "the diagnostic line");
}
#endif

} // namespace
