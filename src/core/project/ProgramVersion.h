// The program's version and the commit it was built from, as a run record states them.
#pragma once

namespace ostrel {

const char* ProgramVersion();  // "2.0.0"
const char* ProgramCommit();   // "54c352d1a2b3", "...-dirty", or "unknown"

}  // namespace ostrel
