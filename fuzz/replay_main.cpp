// Runs a fuzz target's entry over every file of the given folders, as a plain test: the seed
// corpus first, which must hold at least one input, then the kept findings.
// Usage: replay <corpus folder> [regression folders...]
#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fs = std::filesystem;

namespace {

char Current[4096];

// The target aborts on a broken rule; say which input did it.
void OnAbort(int) {
    const char prefix[] = "replay: failed on ";
    [[maybe_unused]] auto ignored = write(2, prefix, sizeof prefix - 1);
    ignored = write(2, Current, std::char_traits<char>::length(Current));
    ignored = write(2, "\n", 1);
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

std::vector<fs::path> Inputs(const fs::path& folder) {
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename().string().rfind("README", 0) != 0)
            inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder> [regression folders...]\n", argv[0]);
        return 2;
    }
    std::signal(SIGABRT, OnAbort);
    for (int i = 1; i < argc; ++i) {
        // Absolute, as a target may change the current directory.
        const fs::path folder = fs::absolute(argv[i]);
        std::error_code error;
        if (!fs::is_directory(folder, error)) {
            std::fprintf(stderr, "replay: no folder %s\n", argv[i]);
            return 1;
        }
        const std::vector<fs::path> inputs = Inputs(folder);
        if (i == 1 && inputs.empty()) {
            std::fprintf(stderr, "replay: the corpus %s holds no input\n", argv[i]);
            return 1;
        }
        for (const fs::path& input : inputs) {
            std::snprintf(Current, sizeof Current, "%s", input.c_str());
            std::ifstream in(input, std::ios::binary);
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                                  std::istreambuf_iterator<char>()};
            if (!in.good() && !in.eof()) {
                std::fprintf(stderr, "replay: cannot read %s\n", input.c_str());
                return 1;
            }
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        }
        std::printf("replayed %zu inputs from %s\n", inputs.size(), argv[i]);
    }
    return 0;
}
