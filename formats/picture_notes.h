#pragma once

namespace vellumine {

// What reading a picture noticed without failing.
struct PictureReadNotes {
  // The data ended early (a JPEG cut inside its scan data): the picture was read as viewers
  // show it, the missing part grey.
  bool incomplete = false;
};

// How the tools and the window word an incomplete picture, after its file name.
inline constexpr const char* kIncompletePictureWarning =
    "incomplete picture: its data ends early, the missing part is grey";

}  // namespace vellumine
