#pragma once

#include <optional>
#include <string>

#include "engine/raster24.h"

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

// The extension tests search the whole path, folders included, for a text anywhere in it,
// ignoring the case of ASCII letters.
// True when the path contains ".jpg" or ".jpeg".
bool PassesJpegOpenTest(const std::string& path);
// True when the path contains ".bmp" (asked only when the JPEG test failed).
bool PassesBitmapOpenTest(const std::string& path);

// The path with ".jpg", ".bmp" or ".wmf" appended unless it already contains that text:
// "a.jpeg" as Jpeg gives "a.jpeg.jpg", "a.JPG" stays as it is, "x.bmp/scan" as Bitmap too.
std::string PathWithSaveExtension(const std::string& path, PictureFileType type);

// Reads the picture as JPEG when the path passes the JPEG test, else as a bitmap when it passes
// the bitmap test, else reads nothing (std::nullopt). Errors are PictureFileError.
std::optional<Raster24> ReadPicture(const std::string& path);
// Raises PictureFileError "not a JPEG or bitmap file name" when the path passes neither the
// JPEG nor the bitmap test; reads nothing.
void CheckPictureFileName(const std::string& path);
// ReadPicture for callers where a name that passes neither test is an error: it raises
// PictureFileError "not a JPEG or bitmap file name".
Raster24 ReadPictureByName(const std::string& path);

// Before a photograph is decoded: raises the error saving its sketch as `type` at `outputPath`
// would give for the sketch's size (one pixel wider and taller than the photograph), reading
// only the photograph's header. Only JPEG limits the size beyond the decoders' limits. A JPEG
// photograph whose header cannot be read raises what reading it would; a bitmap's problems are
// left for its reading to report.
void CheckSketchWritable(const std::string& photoPath, const std::string& outputPath,
                         PictureFileType type);

// Writes the sketch as `type` to the path with its save extension and returns that path. A
// metafile's frame is the source picture's size, sourceWidth x sourceHeight pixels.
std::string WritePicture(const std::string& path, const Raster24& sketch, PictureFileType type,
                         int sourceWidth, int sourceHeight);

}  // namespace vellumine
