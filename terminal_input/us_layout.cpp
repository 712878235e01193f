/*
 * Finds a character's key by walking the layout table and returns a pointer into it.
 */
#include "us_layout.h"

const TypingKey* find_typing_key(char32_t character)
{
    for (const TypingKey& key : typing_keys)
        if (static_cast<char32_t>(key.unshifted) == character ||
            static_cast<char32_t>(key.shifted) == character)
            return &key;
    return nullptr;
}
