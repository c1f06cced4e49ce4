#include "convert/spare_workers.h"

#include <condition_variable>
#include <mutex>
#include <sys/wait.h>
#include <thread>

namespace varno {

namespace {

class SpareKeeper
{
public:
    std::optional<StartedWorker> Take(const std::string& program)
    {
        std::optional<StartedWorker> taken;
        std::optional<StartedWorker> stale;
        {
            std::lock_guard<std::mutex> lock(lock_);
            if (spare_ && ::waitpid(spare_->Pid, nullptr, WNOHANG) != 0)
                spare_->Pid = -1; // it died waiting (and is reaped now)
            if (spare_ && (spare_->Pid < 0 || spare_->Program != program ||
                           spare_->Environment != CurrentEnvironment()))
                stale.swap(spare_);
            taken.swap(spare_);
            wanted_ = program;
            if (!thread_.joinable())
                thread_ = std::thread([this] { Keep(); });
        }
        changed_.notify_all();
        if (stale)
            EndUnusedWorker(*stale);
        return taken;
    }

    void Drop()
    {
        std::optional<StartedWorker> spare;
        {
            std::lock_guard<std::mutex> lock(lock_);
            wanted_.clear();
            spare.swap(spare_);
        }
        if (spare)
            EndUnusedWorker(*spare);
    }

private:
    // Lives as long as the process: the spares it starts die with it.
    void Keep()
    {
        std::unique_lock<std::mutex> lock(lock_);
        while (true) {
            changed_.wait(lock, [this] { return !spare_ && !wanted_.empty(); });
            const std::string program = wanted_;
            lock.unlock();
            std::string error;
            std::optional<StartedWorker> started = StartWorker(program, error);
            lock.lock();
            if (started && wanted_ != program) { // dropped meanwhile
                lock.unlock();
                EndUnusedWorker(*started);
                lock.lock();
                continue;
            }
            if (!started) {
                wanted_.clear(); // asked again by the next take
                continue;
            }
            spare_ = std::move(started);
        }
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::optional<StartedWorker> spare_;
    std::string wanted_;
    std::thread thread_;
};

SpareKeeper& Keeper()
{
    // Never destroyed: its thread waits to the end of the process.
    static SpareKeeper* keeper = new SpareKeeper;
    return *keeper;
}

} // namespace

std::optional<StartedWorker> TakeSpareWorker(const std::string& program)
{
    return Keeper().Take(program);
}

void DropSpareWorker()
{
    Keeper().Drop();
}

} // namespace varno
