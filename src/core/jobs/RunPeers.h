// The other processes of a distributed job. A model run or a climate interpolation started on
// several machines at once (one process per rank, the raster files on a shared file system)
// splits the grid's lines between the ranks; the ranks meet between the steps where one of
// them needs what the others have written. The core knows only this interface; a front end
// implements it over its message-passing library. A job without peers runs alone.
#pragma once

#include <string>

namespace ostrel {

class RunPeers {
public:
    virtual ~RunPeers() = default;
    virtual int Rank() const = 0;
    virtual int Size() const = 0;
    // Collective: every rank calls it, the same number of times. Returns true when `ok` was
    // true on every rank. Otherwise returns false on every rank and sets `reason` to the reason
    // of the lowest failing rank R, as "rank R: <its reason>".
    virtual bool Meet(bool ok, std::string& reason) = 0;
};

}  // namespace ostrel
