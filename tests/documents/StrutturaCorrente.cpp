// The current-structure template of the database tests, built into this test program too.
#include "tests/schema/StrutturaCorrente.cpp"  // NOLINT(bugprone-suspicious-include)
