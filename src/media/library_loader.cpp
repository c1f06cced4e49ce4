/*
 * Tracks one status per table entry (Handle, Bound, an optional file name) under one mutex.
 * LoadLibrary first checks the runtime major version and sets Handle, then runs the after-loading
 * action with the lock released and sets Bound. A failure stores its text in lastError_. The set
 * operations walk the set's bits; LoadLibrarySet undoes the whole set when one member fails.
 * Unloading only clears flags, so a later load repeats both steps.
 */
#include "media/library_loader.h"

#include "media/base_component.h"
#include "media/logger.h"
#include "media/text_printf.h"

#include <stdexcept>

namespace varno {

namespace {

bool InSet(LibrarySet set, int index)
{
    // Bit i is library i: set 5 (binary 101) holds libraries 0 and 2.
    return (set >> index & 1u) != 0;
}

} // namespace

std::string VersionText(unsigned version)
{
    // (59 << 16) | (18 << 8) | 100 gives "59.18.100".
    return FormatText("%u.%u.%u", version >> 16, version >> 8 & 0xffu, version & 0xffu);
}

LibraryLoader::LibraryLoader(std::vector<LibraryItem> table) : table_(std::move(table))
{
    // status_ runs parallel to table_, and both are indexed by LibraryIndex, so the table must be
    // in enum order.
    for (const LibraryItem& item : table_)
        status_.push_back({item.LibType, {}, false, false});
}

std::string LibraryLoader::LastError() const
{
    std::lock_guard guard(lock_);
    return lastError_;
}

std::string LibraryLoader::LibraryFileName(LibraryType type) const
{
    const int index = LibraryIndex(type);
    std::lock_guard guard(lock_);
    // at() throws std::out_of_range for a type beyond the table.
    if (!status_.at(index).FileName.empty())
        return status_[index].FileName;
    const LibraryItem& item = table_.at(index);
    std::string name = "lib";
    name.append(item.Name).append(".so");
    // {"avcodec", 59} gives "libavcodec.so.59"; a negative Version leaves just "libavcodec.so".
    if (item.Version >= 0)
        name.append(".").append(std::to_string(item.Version));
    return name;
}

void LibraryLoader::SetLibraryFileName(LibraryType type, const std::string& fileName)
{
    const int index = LibraryIndex(type);
    std::lock_guard guard(lock_);
    status_.at(index).FileName = fileName;
}

bool LibraryLoader::LoadLibrary(LibraryType type)
{
    const int index = LibraryIndex(type);
    const LibraryItem& item = table_.at(index);
    // Called before the lock is taken, because LibraryFileName locks the same non-recursive mutex
    // itself.
    const std::string fileName = LibraryFileName(type);
    std::unique_lock guard(lock_);
    LibraryStatus& status = status_[index];

    // The version check is skipped once Handle is set.
    if (!status.Handle) {
        std::string problem;
        // An empty RuntimeVersion marks a library this build does not link.
        if (!item.RuntimeVersion) {
            problem = "the program is not built with this library";
        } else if (unsigned version = item.RuntimeVersion();
                   static_cast<int>(version >> 16) != item.BuildMajor) {
            problem = FormatText("version %s found, the program needs major version %d",
                                 VersionText(version).c_str(), item.BuildMajor);
        }
        if (!problem.empty()) {
            lastError_ = FormatText("Load library %s error: %s", fileName.c_str(), problem.c_str());
            return false;
        }
        status.Handle = true;
    }

    if (!status.Bound) {
        // The action runs without the lock, so it can call loader methods that take the lock.
        guard.unlock();
        std::string failure;
        try {
            if (item.AfterLoading)
                item.AfterLoading();
        } catch (const std::exception& error) {
            failure = FormatText("Load library %s error: %s", fileName.c_str(), error.what());
        }
        guard.lock();
        if (failure.empty()) {
            status.Bound = true;
        } else {
            lastError_ = failure;
            // Clearing Handle makes the next LoadLibrary repeat the version check as well.
            status.Handle = false;
            return false;
        }
    }
    guard.unlock();

    // This runs on every successful load of the utility library, not only the first.
    if (type == LibraryType::AVUtil && AutoHookLogger)
        LoggerInstance().HookLibraryLog();
    return true;
}

bool LibraryLoader::LoadLibrarySet(LibrarySet set)
{
    if (set == 0)
        throw AssertionFailure();
    // Bits at or above the table size are never visited.
    for (int index = 0; index < static_cast<int>(table_.size()); ++index) {
        if (InSet(set, index) && !LoadLibrary(static_cast<LibraryType>(index))) {
            // This clears every member of the set, including ones that were loaded before this
            // call.
            UnloadLibrarySet(set);
            return false;
        }
    }
    return true;
}

bool LibraryLoader::IsLibraryLoaded(LibraryType type) const
{
    const int index = LibraryIndex(type);
    std::lock_guard guard(lock_);
    const LibraryStatus& status = status_.at(index);
    // A library counts as loaded only when both steps have succeeded.
    return status.Handle && status.Bound;
}

bool LibraryLoader::AllLoaded(LibrarySet set) const
{
    if (set == 0)
        throw AssertionFailure();
    for (int index = 0; index < static_cast<int>(table_.size()); ++index) {
        if (InSet(set, index) && !IsLibraryLoaded(static_cast<LibraryType>(index)))
            return false;
    }
    return true;
}

void LibraryLoader::UnloadLibrary(LibraryType type)
{
    const int index = LibraryIndex(type);
    std::lock_guard guard(lock_);
    LibraryStatus& status = status_.at(index);
    // Nothing leaves the process; only the flags drop, so the next load repeats the check and the
    // action.
    status.Bound = false;
    status.Handle = false;
}

void LibraryLoader::UnloadLibrarySet(LibrarySet set)
{
    for (int index = 0; index < static_cast<int>(table_.size()); ++index) {
        if (InSet(set, index))
            UnloadLibrary(static_cast<LibraryType>(index));
    }
}

LibraryLoader& LoaderInstance()
{
    // Built on first use with DefaultLibraryTable.
    static LibraryLoader loader;
    return loader;
}

} // namespace varno
