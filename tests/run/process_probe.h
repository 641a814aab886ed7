// What a run leaves in its process: the lines it wrote to standard error, the descriptors it
// left open, the memory it took.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace terva::testing {

// Descriptors open in this process.
inline int open_descriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// Largest resident memory of this process so far, in megabytes.
inline double peak_memory_mb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Standard error of a stretch of the test, caught in a file; standard output is discarded.
class CaptureOutput {
public:
    explicit CaptureOutput(std::filesystem::path file) : file_(std::move(file)) {
        std::fflush(stdout);
        std::fflush(stderr);
        saved_out_ = ::dup(1);
        saved_err_ = ::dup(2);
        const int null = ::open("/dev/null", O_WRONLY);
        const int err = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(null, 1);
        ::dup2(err, 2);
        ::close(null);
        ::close(err);
    }
    CaptureOutput(const CaptureOutput&) = delete;
    CaptureOutput& operator=(const CaptureOutput&) = delete;

    // Restores both streams and returns the lines written to standard error.
    std::vector<std::string> finish() {
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(saved_out_, 1);
        ::dup2(saved_err_, 2);
        ::close(saved_out_);
        ::close(saved_err_);
        std::vector<std::string> lines;
        std::ifstream in(file_);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        in.close();
        std::filesystem::remove(file_);
        return lines;
    }

private:
    std::filesystem::path file_;
    int saved_out_ = -1;
    int saved_err_ = -1;
};

}  // namespace terva::testing
