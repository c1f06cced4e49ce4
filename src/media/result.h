// The outcome of an operation at a library's boundary: success, or the text that says why it failed.
// Inside a library failures travel as exceptions; where a caller outside it gets the outcome, they
// become a Result.
#pragma once

#include <string>
#include <utility>

namespace varno {

class [[nodiscard]] Result
{
public:
    Result() = default; // success
    static Result Failure(std::string error) { return Result(std::move(error)); }

    bool Ok() const { return !failed_; }
    explicit operator bool() const { return Ok(); }
    // Why the operation failed; empty on success.
    const std::string& Error() const { return error_; }

private:
    explicit Result(std::string error) : error_(std::move(error)), failed_(true) {}

    std::string error_;
    bool failed_ = false;
};

} // namespace varno
