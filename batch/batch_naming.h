#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "formats/picture_files.h"

namespace vellumine {

// The sketch of a source ending in "jpg" (any letter case) is a JPEG, any other a bitmap.
PictureFileType BatchOutputType(const std::string& source);

// Where the batch run writes the sketch of list entry `index`: the out folder text as typed,
// followed by the source's tail from its last "/" (the whole source when it has none), with the
// save rule's extension. When that name is taken, the index's digits go before the name's last
// "." (in front of the name when it has none); when that is taken too, "-1", "-2", ... go before
// the extension until a name is free: beach.jpg, beach3.jpg, beach3-1.jpg. `taken` answers
// whether a path exists; it is asked only about names inside the out folder.
std::string BatchOutputPath(const std::string& source, const std::string& outFolder,
                            std::size_t index,
                            const std::function<bool(const std::string&)>& taken);

}  // namespace vellumine
