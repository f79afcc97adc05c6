#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vellumine {

// Appends the image data of a GIF frame of `count` 8-bit indices (count > 0) to `out`: the LZW
// minimum code size 8, the LZW codes in sub-blocks of 255 bytes (the last one shorter), and the
// empty block that ends them. The codes are those giflib writes, bit for bit: a clear code first,
// the code width growing from 9 bits once the next code to be made needs it, and a clear code
// instead of making code 4095, after which the table starts again.
void AppendGifLzw(const std::uint8_t* indices, std::size_t count, std::vector<std::uint8_t>& out);

}  // namespace vellumine
