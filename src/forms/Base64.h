// The base64 text in which form items keep their images (FORMITEM.DB ImageData): the standard
// alphabet with "=" fill, written as one line. Decoding skips every character outside the
// alphabet (fill, line breaks, blanks), so wrapped or padded text reads the same, and never
// reads past its input: a damaged text gives the bytes its whole groups hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace forms {

// Bytes read per encoder block (912 groups of three) and characters read per decoder block.
inline constexpr std::size_t kBase64EncodeBlock = 2736;
inline constexpr std::size_t kBase64DecodeBlock = 2736;

// Appends the base64 text of Source to Dest.
void EncodeBase64Stream(std::string_view Source, std::string &Dest);
// Appends the bytes of the base64 text Source to Dest.
void DecodeBase64Stream(std::string_view Source, std::string &Dest);

std::string EncodeBase64(std::string_view Source);
std::string DecodeBase64(std::string_view Source);

}  // namespace forms
