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
            // One being started now is waited for, so that none is left once this returns.
            std::unique_lock<std::mutex> lock(lock_);
            wanted_.clear();
            changed_.wait(lock, [this] { return !starting_; });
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
            starting_ = true;
            lock.unlock();
            std::string error;
            std::optional<StartedWorker> started = StartWorker(program, error);
            lock.lock();
            // Kept even when a drop came meanwhile: the drop waits for it and ends it.
            starting_ = false;
            if (started)
                spare_ = std::move(started);
            else
                wanted_.clear(); // asked again by the next take
            changed_.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::optional<StartedWorker> spare_;
    std::string wanted_;
    bool starting_ = false;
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
