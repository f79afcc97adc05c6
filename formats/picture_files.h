#pragma once

#include <optional>
#include <string>

#include "engine/raster24.h"
#include "formats/atomic_file.h"
#include "formats/picture_notes.h"

namespace vellumine {

// The file types of the save dialog, by the 1-based index of its filter.
enum class PictureFileType { Jpeg = 1, Bitmap = 2, Metafile = 3 };

// The filters of the open and save picture dialogs ("Name|patterns|Name|patterns..."). The save
// filters are in PictureFileType order, so the chosen filter's index is the type.
inline constexpr const char* kOpenPictureFilter =
    "All (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp|JPEG Image File (*.jpg)|*.jpg|"
    "JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp";
inline constexpr const char* kSavePictureFilter =
    "JPEG Image File (*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp|Metafiles (*.wmf)|*.wmf";

// 1 is Jpeg, 2 Bitmap, any other value Metafile.
PictureFileType PictureFileTypeFromIndex(int index);

// The extension tests look at the end of the name (its last extension) alone, ignoring the case
// of ASCII letters: a folder named "Holiday.jpg" does not make its bitmaps JPEG files.
// True when the path ends with ".jpg" or ".jpeg".
bool PassesJpegOpenTest(const std::string& path);
// True when the path ends with ".bmp".
bool PassesBitmapOpenTest(const std::string& path);

// The path with ".jpg", ".bmp" or ".wmf" appended unless it already ends so: "a.jpeg" as Jpeg
// gives "a.jpeg.jpg", "a.JPG" stays as it is, "x.bmp/scan" as Bitmap gives "x.bmp/scan.bmp", so
// that the file written opens again as the type it holds.
std::string PathWithSaveExtension(const std::string& path, PictureFileType type);

// Reads the picture as JPEG when the path passes the JPEG test, else as a bitmap when it passes
// the bitmap test, else reads nothing (std::nullopt). What the read noticed goes to `notes`, when
// given. Only regular files are read. Errors are PictureFileError.
std::optional<Raster24> ReadPicture(const std::string& path, PictureReadNotes* notes = nullptr);
// Raises PictureFileError "not a JPEG or bitmap file name" when the path passes neither the
// JPEG nor the bitmap test; reads nothing.
void CheckPictureFileName(const std::string& path);
// ReadPicture for callers where a name that passes neither test is an error: it raises
// PictureFileError "not a JPEG or bitmap file name".
Raster24 ReadPictureByName(const std::string& path, PictureReadNotes* notes = nullptr);

// Before a photograph is decoded: raises the error saving its sketch as `type` at `outputPath`
// would give for the sketch's size (one pixel wider and taller than the photograph), reading
// only the photograph's header. Only JPEG limits the size beyond the decoders' limits. A JPEG
// photograph whose header cannot be read raises what reading it would; a bitmap's problems are
// left for its reading to report.
void CheckSketchWritable(const std::string& photoPath, const std::string& outputPath,
                         PictureFileType type);

// Writes the sketch as `type` to the target's path with its save extension (or under the free name
// its chooser gives) and returns the name written. A metafile's frame is the source picture's
// size, sourceWidth x sourceHeight pixels.
std::string WritePicture(const WriteTarget& target, const Raster24& sketch, PictureFileType type,
                         int sourceWidth, int sourceHeight);

}  // namespace vellumine
