// Writing behind the computation: raster writers hand full buffers to one background thread
// that writes them at their file offsets while the caller goes on filling the next buffer.
// A run then pays for its writes on another core (the kernel's copy into the page cache is
// most of their cost) instead of between its lines.
//
// A block is owned by its writer. Between Submit and the end of Wait the background thread
// alone touches the block's bytes; the writer waits for a block before filling it again, so
// a writer has at most one block in flight while it fills the other, and the blocks of one
// file are written in the order they were submitted.
#pragma once

#include <cstddef>
#include <memory>
#include <sys/types.h>

namespace ostrel {

struct WriteBlock {
    int fd = -1;
    off_t offset = 0;       // where the first byte goes
    std::size_t size = 0;   // bytes filled
    std::unique_ptr<char[]> data;
    // Set by the background thread: 0, or the errno of a failed or short write (ENOSPC when a
    // write made no progress without saying why).
    int error = 0;
    bool inFlight = false;   // guarded by the background thread's lock
    bool submitted = false;  // the writer's own: submitted and not yet awaited
};

// Hands `block` (fd, offset, size and bytes set) to the background thread, which starts on
// first use and stops at the end of the process.
void SubmitWrite(WriteBlock& block);

// Waits until `block` is written; returns its error (0 when written or not submitted since
// the last wait).
int AwaitWrite(WriteBlock& block);

}  // namespace ostrel
