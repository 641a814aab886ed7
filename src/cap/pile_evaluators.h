// The workers that evaluate the pile groups of one assembly at the same time, each in a
// workspace of its own. Worker 0 is the thread of the analysis, which works in the analysis's
// own workspace; the others are threads of the standard library, made once per analysis and
// waiting between assemblies.
#pragma once

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "cap/cap_state.h"

namespace terva {

// An evaluation made ahead of its turn, from the chain as it stood before the first
// evaluation of its window, and where its messages are held.
struct PileSpeculation {
    int group = 0;
    PileGroupResult result;
    LayerDepths given_depths{};  // the equivalent depths of its group that it started from
    int held_worker = -1;        // -1: it left no messages
    int held_index = -1;
};

class PileEvaluators {
public:
    PileEvaluators() = default;
    ~PileEvaluators();
    PileEvaluators(const PileEvaluators&) = delete;
    PileEvaluators& operator=(const PileEvaluators&) = delete;

    // Workers for `threads` evaluations at a time (1 or less: the analysis's thread alone).
    // Threads that the system refuses leave fewer workers. Called once, before the analysis.
    void start(int threads);
    [[nodiscard]] int count() const { return 1 + static_cast<int>(helpers_.size()); }

    // The workspace of worker w >= 1 (worker 0 works in the analysis's own).
    [[nodiscard]] PileWorkspace& workspace(int w) { return *workspaces_[static_cast<std::size_t>(w) - 1]; }

    // Calls task(w) on the calling thread (worker 0) and on every helper w that is free to
    // join before the caller's own call returns; returns when every call has returned.
    // `task` must take its work from a shared counter until none is left, so that the
    // caller's call alone would do it all. Whatever a call throws is thrown here again.
    template <typename Task>
    void run(Task& task) {
        run_each([](void* t, int w) { (*static_cast<Task*>(t))(w); }, &task);
    }

    // The messages that the evaluations of an assembly leave, held per worker until the
    // assembly writes them out in group order; sized as they are needed and kept.
    struct Held {
        std::vector<MessageBuffers> buffers;
        int used = 0;
    };
    [[nodiscard]] Held& held(int w) { return held_[static_cast<std::size_t>(w)]; }
    MessageBuffers& no_messages() { return no_messages_; }
    // The evaluations made ahead of their turn, sized as they are needed and kept.
    [[nodiscard]] std::vector<PileSpeculation>& ahead() { return ahead_; }

private:
    void run_each(void (*task)(void*, int), void* data);
    void serve(int w);

    std::vector<std::thread> helpers_;
    std::vector<std::unique_ptr<PileWorkspace>> workspaces_;
    std::vector<Held> held_ = std::vector<Held>(1);
    MessageBuffers no_messages_;
    std::vector<PileSpeculation> ahead_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    void (*task_)(void*, int) = nullptr;
    void* data_ = nullptr;
    long long round_ = 0;   // rounds handed out; a helper serves each once
    bool open_ = false;     // the current round still takes helpers
    int in_task_ = 0;       // helpers inside the current round's task
    bool stop_ = false;
    std::exception_ptr fault_;
};

}  // namespace terva
