// Reading ahead of and writing behind the computation: raster readers and writers hand
// blocks of their own to one background thread, which reads or writes them at their file
// offsets while the caller goes on with the block it holds. A run then pays for most of its
// file traffic (the kernel's copies between the page cache and the blocks) on another core
// instead of between its lines.
//
// A block is owned by its reader or writer. Between SubmitIo and the end of AwaitIo the
// background thread alone touches the block's bytes; the owner waits for a block before it
// uses it again, so an owner has at most one block in flight while it works on the other, and
// the blocks of one file are read or written in the order they were submitted.
#pragma once

#include <cstddef>
#include <memory>
#include <sys/types.h>

namespace ostrel {

struct IoBlock {
    int fd = -1;
    bool read = false;      // read `size` bytes into the block, else write them out
    off_t offset = 0;       // file offset of the block's first byte
    std::size_t size = 0;   // bytes to write, or to read (fewer come back at the end of a file)
    std::unique_ptr<char[]> data;
    // Set by the background thread: bytes read, and 0 or the errno of a failed operation
    // (ENOSPC for a write that made no progress without saying why).
    std::size_t transferred = 0;
    int error = 0;
    bool inFlight = false;   // submitted and not done; guarded by the background thread's lock
    bool running = false;    // being read or written by the background thread; same lock
    bool submitted = false;  // the owner's own: submitted and not yet awaited
};

// Hands `block` (every field above `data` set, and the bytes of a write) to the background
// thread, which starts on first use and stops at the end of the process.
void SubmitIo(IoBlock& block);

// Waits until `block` is done, doing it on the calling thread when the background thread has
// not started it; returns its error (0 when done, or not submitted since the last wait).
int AwaitIo(IoBlock& block);

}  // namespace ostrel
