#include "project/Sha256OfFiles.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

#include "project/Sha256.h"
#include "project/Sha256Lanes.h"

namespace ostrel {

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Files are read in step, this much of each at a time: whole blocks, so that only a file's
// last piece can leave bytes waiting in its Sha256, and small enough that eight pieces stay
// in the processor's larger caches.
constexpr std::size_t kPiece = 256 * 1024;
static_assert(kPiece % 64 == 0);

// Digests up to kSha256Lanes files read in step into out[0 ..). Each round reads the next
// piece of every file still open, folds the whole blocks the files have in common through the
// lanes, as long as two or more files share some, and feeds what is left to each file's own
// Sha256.
void DigestInStep(const std::string* paths, std::size_t files, FileSha256* out) {
    std::vector<File> file;
    std::vector<Sha256> digest(files);
    std::vector<char> open(files, 0);
    for (std::size_t f = 0; f < files; ++f) {
        file.emplace_back(std::fopen(paths[f].c_str(), "rb"), &std::fclose);
        open[f] = file[f] ? 1 : 0;
    }
    // Left uninitialised: the reads fill what is digested.
    const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(files * kPiece);
    std::vector<std::size_t> got(files, 0), done(files, 0);
    while (std::find(open.begin(), open.end(), 1) != open.end()) {
        for (std::size_t f = 0; f < files; ++f) {
            got[f] = done[f] = 0;
            if (!open[f]) continue;
            got[f] = std::fread(buffer.get() + f * kPiece, 1, kPiece, file[f].get());
            if (got[f] == kPiece) continue;
            // A short read is the file's end, or a failure.
            open[f] = 0;
            if (std::ferror(file[f].get())) {
                file[f].reset();
                got[f] = 0;
            }
        }
        for (;;) {
            std::size_t inLane[kSha256Lanes];
            int lanes = 0;
            std::size_t common = kPiece / 64;
            for (std::size_t f = 0; f < files; ++f) {
                const std::size_t whole = (got[f] - done[f]) / 64;
                if (whole == 0) continue;
                inLane[lanes++] = f;
                common = std::min(common, whole);
            }
            // A file alone goes faster through its own Sha256.
            if (lanes < 2) break;
            std::uint32_t* states[kSha256Lanes];
            const unsigned char* blocks[kSha256Lanes];
            for (int lane = 0; lane < lanes; ++lane) {
                const std::size_t f = inLane[lane];
                states[lane] = digest[f].StateForBlocks(common);
                blocks[lane] = buffer.get() + f * kPiece + done[f];
                done[f] += common * 64;
            }
            Sha256CompressLanes(states, blocks, lanes, common);
        }
        for (std::size_t f = 0; f < files; ++f)
            digest[f].Update(buffer.get() + f * kPiece + done[f], got[f] - done[f]);
    }
    for (std::size_t f = 0; f < files; ++f) {
        out[f] = {};
        if (!file[f]) continue;
        out[f].read = true;
        out[f].size = digest[f].Size();
        out[f].hex = digest[f].HexDigest();
    }
}

bool HasLanes() { return Sha256CompressLanes(nullptr, nullptr, 0, 0); }

bool HasShaInstructions() {
    std::uint32_t state[8] = {};
    return Sha256CompressWithShaInstructions(state, nullptr, 0);
}

}  // namespace

int Sha256FilesDigestedTogether() {
    // With the SHA instructions one file at a time is faster still.
    static const int together = !HasShaInstructions() && HasLanes() ? kSha256Lanes : 1;
    return together;
}

bool Sha256OfFilesInLanes(const std::vector<std::string>& paths, std::vector<FileSha256>& out) {
    if (!HasLanes()) return false;
    out.assign(paths.size(), {});
    for (std::size_t first = 0; first < paths.size(); first += kSha256Lanes)
        DigestInStep(paths.data() + first,
                     std::min<std::size_t>(kSha256Lanes, paths.size() - first), out.data() + first);
    return true;
}

std::vector<FileSha256> Sha256OfFiles(const std::vector<std::string>& paths) {
    std::vector<FileSha256> out;
    if (Sha256FilesDigestedTogether() > 1 && Sha256OfFilesInLanes(paths, out)) return out;
    out.resize(paths.size());
    for (std::size_t f = 0; f < paths.size(); ++f)
        out[f].read = Sha256OfFile(paths[f], out[f].hex, out[f].size);
    return out;
}

}  // namespace ostrel
