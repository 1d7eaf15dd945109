/*
 * Hands each fuzz input to DecodeOgg and ignores whether it was accepted.
 */
#include "Harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::SilenceLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::RunOgg(fuzzing::AsText(data, size));
  return 0;
}
