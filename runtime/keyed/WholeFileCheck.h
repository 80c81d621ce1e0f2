#pragma once

namespace kw::keyed {

// When opening a keyed file runs the check that reads every page of it (SQLite's quick_check), which
// grows with the file. A file left by a writer cut short (a journal or a write-ahead log beside it) is
// always checked at the open, whatever is chosen here.
enum class WholeFileCheck {
    AtOpen,
    // Later, in the background on a connection of its own: every write waits for its verdict.
    Deferred,
    // Only after a writer was cut short: for readers that write nothing and end soon, where a damaged
    // page they come upon is reported by the read itself.
    AfterUncleanEnd,
};

} // namespace kw::keyed
