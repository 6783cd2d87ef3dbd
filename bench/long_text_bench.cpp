// Speed of the help viewer on a 2 GiB help file of one line with no line end
// (the first 255 characters shown, the rest of the line skipped), on the
// headless backend in a folder under TMPDIR (or /tmp), written once per run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "shell/viewers.h"

namespace {

constexpr long long kHelpBytes = 2LL * 1024 * 1024 * 1024;

// A folder holding help.txt of kHelpBytes letters, made on the first call.
const std::string& LongHelpFolder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string name = std::string(tmp != nullptr ? tmp : "/tmp") + "/snake-long-text-XXXXXX";
        if (mkdtemp(name.data()) == nullptr) std::abort();
        FILE* help = std::fopen((name + "/help.txt").c_str(), "wb");
        if (help == nullptr) std::abort();
        const std::vector<char> block(1 << 20, 'x');
        for (long long done = 0; done < kHelpBytes; done += static_cast<long long>(block.size())) {
            if (std::fwrite(block.data(), 1, block.size(), help) != block.size()) std::abort();
        }
        std::fclose(help);
        return name;
    }();
    return folder;
}

// ShowHelp from its start to the wait for Esc, which a scripted Esc ends.
void BM_HelpOfOneTwoGigabyteLine(benchmark::State& state) {
    const std::string& folder = LongHelpFolder();
    if (chdir(folder.c_str()) != 0) std::abort();
    for (auto _ : state) {
        HeadlessReset();
        HeadlessKeys({Keystroke{27, 1}});
        ShowHelp();
    }
    state.SetBytesProcessed(state.iterations() * kHelpBytes);
    std::remove((folder + "/help.txt").c_str());
    rmdir(folder.c_str());
}
BENCHMARK(BM_HelpOfOneTwoGigabyteLine)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
