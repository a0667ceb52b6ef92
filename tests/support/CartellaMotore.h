#pragma once
// The run's embedded engine folder (its configuration and lock tables), made once per test
// process. It goes when the process ends, at the return from main or at exit(); when a test
// failed it is kept and named on the error stream, for the engine's files it holds.
#include <QString>

namespace orv::test {

// The folder this process uses: the parent's when a test runs this program again as its child
// (a death test, a second copy killed on purpose: a child that dies leaves nothing behind),
// else one of its own, made now. Empty when it cannot be made.
QString CartellaMotoreDelProcesso();

}  // namespace orv::test
