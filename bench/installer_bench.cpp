// The installer's readability pass and its copy of both payloads, with the progress bar of its window
// updated after every block, beside the floor of plain 512-byte read/write loops over the same bytes:
// once through stdio (the same buffering as the installer) and once through read(2)/write(2).
//
// The installer file holds a 1 MiB image, the built Kilometerwart and a template of 877 bytes.

#include "BenchSupport.h"
#include "installer/core/InstallerFile.h"
#include "installer/core/InstallerTrailer.h"
#include "installer/core/Progress.h"
#include "installer/window/InstallerWindow.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

namespace {

using kw::bench::Fail;
using kw::installer::InstallerFile;
using kw::installer::InstallerTrailer;

// Built once by SetUp and deleted by the teardown lambda in main. Members are destroyed in reverse
// order, so the window goes first and the temporary folder, with the files in it, goes last.
struct Shared {
    kw::bench::TempFolder folder{"kw-installer-bench"};
    std::string installer;
    InstallerTrailer trailer;
    std::unique_ptr<kw::installer::InstallerWindow> window;
};

// Stays null until SetUp runs, and every benchmark dereferences it, so the benchmarks can only run
// between SetUp and teardown.
Shared* shared = nullptr;

void SetUp() {
    shared = new Shared;
    // Reads the whole built program into memory. An unreadable or missing file yields an empty
    // string, and that is treated as failure.
    std::ifstream in(KW_PROGRAM_FILE, std::ios::binary);
    const std::string program{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (program.empty()) {
        Fail("no program file " KW_PROGRAM_FILE);
    }
    // The image fills the first 1,048,576 bytes (1 << 20), so the first payload begins at that
    // offset.
    const std::string image(1 << 20, 'i');
    const std::string uninstall(877, 'u');
    InstallerTrailer& trailer = shared->trailer;
    trailer.FooterLine.fill(' ');
    // Slot 0 is the program, right after the image. Slot 1 is the 877-byte template, right after
    // the program: for a 200,000-byte program the starts are 1,048,576 and 1,248,576. The other
    // three slots stay zero. The int32 casts need the whole file to stay below 2^31 bytes.
    trailer.PayloadStart = {static_cast<std::int32_t>(image.size()),
                            static_cast<std::int32_t>(image.size() + program.size()), 0, 0, 0};
    trailer.PayloadSize = {static_cast<std::int32_t>(program.size()),
                           static_cast<std::int32_t>(uninstall.size()), 0, 0, 0};
    const auto bytes = kw::installer::EncodeTrailer(trailer);
    shared->installer = shared->folder.File("install_kilometerwart");
    // The file is laid out as image, program, template and then the encoded trailer at the very
    // end. The temporary stream is flushed and closed at the end of this statement, before any
    // benchmark opens the file.
    std::ofstream(shared->installer, std::ios::binary)
        << image << program << uninstall << std::string(bytes.begin(), bytes.end());
    // The window can only be built here because main creates the QApplication before RunBenchmarks
    // calls SetUp.
    shared->window = std::make_unique<kw::installer::InstallerWindow>();
    shared->window->show();
}

// Slots 1 and 2 map to the files "ziel1" and "ziel2" in the temporary folder, and each iteration
// overwrites them.
std::string Target(std::size_t slot) {
    return shared->folder.File("ziel" + std::to_string(slot));
}

void BM_InstallerCheckAndCopy(benchmark::State& state) {
    kw::installer::InstallerWindow& window = *shared->window;
    for (auto _ : state) {
        window.SetProgress(0);
        InstallerFile file;
        if (file.Open(shared->installer) != 0) {
            Fail("installer file");
        }
        if (file.CheckReadable(
                [&window](int value) { window.SetProgress(kw::installer::ShownProgress(value)); }) != 0) {
            Fail("readability pass");
        }
        const std::int64_t total = kw::installer::TotalPayloadSize(file.Trailer());
        // The `shown` lambda captures blocks by reference, so each progress update works out
        // CopyProgress from its current value against total. The same counter carries on from the
        // first slot into the second.
        std::int64_t blocks = 0;
        for (std::size_t slot = 1; slot <= 2; ++slot) {
            const auto shown = [&] {
                window.SetProgress(kw::installer::ShownProgress(kw::installer::CopyProgress(blocks, total)));
            };
            if (file.CopyPayload(slot, Target(slot), blocks, shown) != kw::installer::CopyResult::Copied) {
                Fail("copy");
            }
        }
        benchmark::DoNotOptimize(blocks);
    }
    // Each iteration counts the payload bytes twice, once for the readability pass and once for
    // the copy. The two floors use the same figure, so their throughputs compare directly.
    state.SetBytesProcessed(state.iterations() * (2 * kw::installer::TotalPayloadSize(shared->trailer)));
}
BENCHMARK(BM_InstallerCheckAndCopy)->Unit(benchmark::kMillisecond);

// The same bytes read and written in 512-byte blocks through stdio, without any progress.
void BM_PlainStdioLoopFloor(benchmark::State& state) {
    const InstallerTrailer& trailer = shared->trailer;
    char block[512];
    for (auto _ : state) {
        std::FILE* in = std::fopen(shared->installer.c_str(), "rb");
        // This first loop reads from the first payload start to end of file, including the
        // template and the trailer, and discards the bytes. It mirrors the installer's readability
        // pass.
        std::fseek(in, trailer.PayloadStart[0], SEEK_SET);
        while (std::fread(block, 1, sizeof block, in) > 0) {
        }
        for (std::size_t slot = 0; slot < 2; ++slot) {
            std::FILE* out = std::fopen(Target(slot + 1).c_str(), "wb");
            // Seeks back for each slot, because the read pass left the position at end of file.
            std::fseek(in, trailer.PayloadStart[slot], SEEK_SET);
            // The last block is shorter. For the 877-byte template, the reads are 512 and then 365
            // bytes.
            for (std::int64_t left = trailer.PayloadSize[slot]; left > 0; left -= 512) {
                const auto length = static_cast<std::size_t>(std::min<std::int64_t>(left, 512));
                // A short read or write ends the whole benchmark through Fail.
                if (std::fread(block, 1, length, in) != length ||
                    std::fwrite(block, 1, length, out) != length) {
                    Fail("plain stdio copy");
                }
            }
            std::fclose(out);
        }
        std::fclose(in);
    }
    state.SetBytesProcessed(state.iterations() * (2 * kw::installer::TotalPayloadSize(trailer)));
}
BENCHMARK(BM_PlainStdioLoopFloor)->Unit(benchmark::kMillisecond);

// The same bytes with one read(2) or write(2) per 512-byte block.
void BM_PlainSyscallLoopFloor(benchmark::State& state) {
    const InstallerTrailer& trailer = shared->trailer;
    char block[512];
    for (auto _ : state) {
        const int in = ::open(shared->installer.c_str(), O_RDONLY);
        ::lseek(in, trailer.PayloadStart[0], SEEK_SET);
        // The loop ends both at end of file (0) and on an error (-1).
        while (::read(in, block, sizeof block) > 0) {
        }
        for (std::size_t slot = 0; slot < 2; ++slot) {
            // O_TRUNC empties the target on every iteration. The mode 0644 applies only when the
            // file is newly created.
            const int out = ::open(Target(slot + 1).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::lseek(in, trailer.PayloadStart[slot], SEEK_SET);
            for (std::int64_t left = trailer.PayloadSize[slot]; left > 0; left -= 512) {
                const auto length = static_cast<std::size_t>(std::min<std::int64_t>(left, 512));
                if (::read(in, block, length) != static_cast<ssize_t>(length) ||
                    ::write(out, block, length) != static_cast<ssize_t>(length)) {
                    Fail("plain syscall copy");
                }
            }
            ::close(out);
        }
        ::close(in);
    }
    state.SetBytesProcessed(state.iterations() * (2 * kw::installer::TotalPayloadSize(trailer)));
}
BENCHMARK(BM_PlainSyscallLoopFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Switches to the offscreen platform only when the caller has not set one, so the window can
    // exist without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The application must outlive both SetUp, which builds the window, and the teardown, which
    // destroys it inside delete.
    QApplication app(argc, argv);
    return kw::bench::RunBenchmarks(argc, argv, SetUp, [] {
        delete shared;
        shared = nullptr;
    });
}
