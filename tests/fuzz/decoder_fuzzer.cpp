// libFuzzer entry: every input must keep the decoder's promises.
#include <cstdio>
#include <cstdlib>

#include "decoder_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string why = check_decoder_properties(data, size);
    if (!why.empty()) {
        std::fprintf(stderr, "decoder promise broken: %s\n", why.c_str());
        std::abort();
    }
    return 0;
}
