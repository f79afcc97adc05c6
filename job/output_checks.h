#pragma once

#include <optional>
#include <string>

namespace vellumine {

// The refusals every job makes before it reads anything, whatever it writes (a sketch, the GIF of
// a growing sketch, a batch run's sketches): `output` as given must not name a folder ("dir/",
// ".", "..", "dir/.."), which the save rule would turn into a hidden file such as "dir/.bmp"; and
// `outputPath`, the name the job writes (after the save rule), must not be the photograph or the
// texture it reads, under any spelling, hard or symbolic link (the same device and inode).
// Failures are PictureFileError(Write, ...). A symbolic link at the output is written through by
// the writers themselves (AtomicFile).
void CheckJobOutput(const std::string& output, const std::string& outputPath,
                    const std::string& photo, const std::optional<std::string>& texture);

}  // namespace vellumine
