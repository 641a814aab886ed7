// Input data files that the run reads from a file: a run of the engine on a file list that
// names any input, and a named pipe whose writer never stops, for the tests of the bound on
// what is read.
//
// The pipe: an input that never ends. The writer waits for a reader without blocking, writes until that reader
// closes its end, then waits for the next one; it stops when the pipe is destroyed, so a test
// that never opens the pipe cannot hang.
#pragma once

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "run/run.h"

namespace terva::testing {

class EndlessPipe {
public:
    explicit EndlessPipe(std::filesystem::path path) : path_(std::move(path)) {
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        if (made_) writer_ = std::thread([this] { write_for_ever(); });
    }
    ~EndlessPipe() {
        stop_ = true;
        if (writer_.joinable()) writer_.join();
        if (made_) std::filesystem::remove(path_);
    }
    EndlessPipe(const EndlessPipe&) = delete;
    EndlessPipe& operator=(const EndlessPipe&) = delete;

    bool made() const { return made_; }
    const std::filesystem::path& path() const { return path_; }
    long long bytes_written() const { return written_; }

private:
    void write_for_ever() {
        // A reader that closes its end makes the next write fail with EPIPE, not kill the test.
        sigset_t pipe_signal;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
        const std::string block(1 << 16, '7');
        while (!stop_) {
            // Each reader in turn gets an endless text, until it closes its end.
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            while (!stop_) {
                const ssize_t n = ::write(fd, block.data(), block.size());
                if (n > 0) {
                    written_ += n;
                } else if (errno == EAGAIN) {
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                } else {
                    break;
                }
            }
            ::close(fd);
        }
    }

    std::filesystem::path path_;
    bool made_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<long long> written_{0};
    std::thread writer_;
};

// The status with which the engine ends on the input data file `input` (line 4 of the file
// list); the file list and the outputs lie in `dir`, the one-line reasons go to `errors`.
inline int run_on_input(const std::filesystem::path& dir, const std::string& input, std::string& errors) {
    std::ofstream list(dir / "Names.dat");
    list << "TEST1.0 \n\n\n" << input << '\n';
    for (const char* name : {"e.out", "e.sum", "e.plt", "e.run", "e.sta", "e.res", "e.prg", "e.axl", "e.sf1", "e.sf2",
                             "e.ind"}) {
        list << name << '\n';
    }
    list.close();
    run::RunSettings settings;
    settings.folder = dir.string();
    settings.console = nullptr;
    settings.threads = 1;
    settings.error_text = &errors;
    return run::run_analysis(settings);
}

}  // namespace terva::testing
