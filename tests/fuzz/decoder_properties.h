// The promises of the terminal byte decoder, checked on arbitrary input: by the fuzzer, and by
// the unit tests on the seed corpus and on every input the fuzzer ever found a fault with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Feeds `data` to decoders split at pseudo-random points, with pseudo-random pauses between
// the pieces (both derived from the data, so a run repeats exactly). Returns "" when every
// promise held, else what broke.
std::string check_decoder_properties(const std::uint8_t* data, std::size_t size);
