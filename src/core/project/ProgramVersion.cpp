/*
 * Both return build-time macro strings; nothing is looked up while running.
 */
#include "project/ProgramVersion.h"

#include "BuildCommit.h"

namespace ostrel {

const char* ProgramVersion() { return OSTREL_VERSION; }
const char* ProgramCommit() { return OSTREL_BUILD_COMMIT; }

}  // namespace ostrel
