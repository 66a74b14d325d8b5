#pragma once

#include <cstddef>
#include <functional>

namespace fwtest {

// The largest single operator new request made while body runs.
size_t LargestAllocation(const std::function<void()>& body);

// Runs body with its operator new request number `failing` (counted from 0) refused as memory
// exhausted; the other requests are served. True when body made that request, false when it
// made fewer.
bool RefusedAllocation(size_t failing, const std::function<void()>& body);

}  // namespace fwtest
