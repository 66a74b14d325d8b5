#pragma once

#include <cstddef>
#include <functional>

namespace fwtest {

// The largest single operator new request made while body runs.
size_t LargestAllocation(const std::function<void()>& body);

}  // namespace fwtest
