#pragma once

#include <cstdint>

namespace kw::keyed {

// Changes whenever the file's content may have changed: by this connection, by another once it has
// committed, or by opening the file anew.
struct ContentVersion {
    std::uint64_t opening = 0;
    std::int64_t others = 0;
    std::int64_t ours = 0;
    bool operator==(const ContentVersion&) const = default;
};

} // namespace kw::keyed
