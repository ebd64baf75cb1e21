#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace tovana::bench {

// Busy-looping threads beside what a benchmark measures, at the benchmark's own (normal)
// priority, as another program keeping cores busy would be: started on construction, stopped and
// joined on destruction.
class CpuLoad {
public:
    explicit CpuLoad(int threads)
    {
        workers.reserve(threads);
        for (int i = 0; i < threads; ++i)
            workers.emplace_back([this] {
                spinning.fetch_add(1);
                volatile unsigned long long spins = 0;
                while (!stop.load(std::memory_order_relaxed))
                    spins = spins + 1;
            });
    }
    ~CpuLoad()
    {
        stop = true;
        for (std::thread &worker : workers)
            worker.join();
    }
    CpuLoad(const CpuLoad &) = delete;
    CpuLoad &operator=(const CpuLoad &) = delete;

    // The threads that have begun spinning.
    int running() const { return spinning.load(); }

private:
    std::atomic<bool> stop{false};
    std::atomic<int> spinning{0};
    std::vector<std::thread> workers;
};

} // namespace tovana::bench
