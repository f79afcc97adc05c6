/*
 * Chooses how a picture file is read or written from its file name and the save dialog's type.
 * Reading tests the name's ending for JPEG, then bitmap, and hands the path to that decoder.
 * Writing first appends the type's save extension, then calls the matching writer.
 * CheckSketchWritable reads only a photograph's header, so a sketch too large for JPEG is refused
 * before the photograph is decoded.
 */
#include "formats/picture_files.h"

#include <string_view>

#include "formats/ascii.h"
#include "formats/bmp.h"
#include "formats/emf.h"
#include "formats/jpeg.h"
#include "formats/limits.h"
#include "formats/picture_error.h"

namespace vellumine {
namespace {

// Whether `path` ends with `lowerText` (lower-case), ignoring ASCII letter case.
bool EndsWithIgnoringCase(const std::string& path, std::string_view lowerText) {
  // LowerAscii lowers the whole path before the test, so "A.JPG" matches ".jpg".
  return LowerAscii(path).ends_with(lowerText);
}

std::string_view SaveExtension(PictureFileType type) {
  switch (type) {
    case PictureFileType::Jpeg:
      return ".jpg";
    case PictureFileType::Bitmap:
      return ".bmp";
    case PictureFileType::Metafile:
      break;
  }
  // Metafile, and any value outside the enumeration, leaves the switch and gets ".wmf".
  return ".wmf";
}

}  // namespace

PictureFileType PictureFileTypeFromIndex(int index) {
  if (index == int(PictureFileType::Jpeg)) return PictureFileType::Jpeg;
  if (index == int(PictureFileType::Bitmap)) return PictureFileType::Bitmap;
  return PictureFileType::Metafile;
}

bool PassesJpegOpenTest(const std::string& path) {
  return EndsWithIgnoringCase(path, ".jpg") || EndsWithIgnoringCase(path, ".jpeg");
}

bool PassesBitmapOpenTest(const std::string& path) {
  return EndsWithIgnoringCase(path, ".bmp");
}

std::string PathWithSaveExtension(const std::string& path, PictureFileType type) {
  const std::string_view extension = SaveExtension(type);
  if (EndsWithIgnoringCase(path, extension)) return path;
  return path + std::string(extension);
}

std::optional<Raster24> ReadPicture(const std::string& path, PictureReadNotes* notes) {
  // The notes are cleared first, so a bitmap read (which takes no notes) or an unrecognised name
  // leaves no flag from an earlier read.
  if (notes != nullptr) *notes = {};
  if (PassesJpegOpenTest(path)) return ReadJpeg(path, notes);
  if (PassesBitmapOpenTest(path)) return ReadBmp(path);
  return std::nullopt;
}

void CheckPictureFileName(const std::string& path) {
  if (!PassesJpegOpenTest(path) && !PassesBitmapOpenTest(path))
    ThrowPictureFileError(PictureFileError::Access::Read, path,
                          "not a JPEG or bitmap file name (.jpg, .jpeg or .bmp)");
}

Raster24 ReadPictureByName(const std::string& path, PictureReadNotes* notes) {
  CheckPictureFileName(path);
  // CheckPictureFileName has thrown unless one test passes, so the optional holds a picture here.
  return std::move(*ReadPicture(path, notes));
}

void CheckSketchWritable(const std::string& photoPath, const std::string& outputPath,
                         PictureFileType type) {
  if (type != PictureFileType::Jpeg) return;
  std::optional<PictureSize> size;
  // For example, a photograph 65,500 pixels wide makes a sketch 65,501 wide, over kMaxJpegSide,
  // and is refused here. A name passing neither test leaves `size` empty, and nothing is checked.
  if (PassesJpegOpenTest(photoPath))
    size = ReadJpegSize(photoPath);
  else if (PassesBitmapOpenTest(photoPath))
    size = ReadBmpSize(photoPath);
  // A photograph the decoders refuse is reported by its own read, naming the photograph.
  if (size && !PictureSizeProblem(size->width, size->height))
    CheckJpegWritableSize(outputPath, size->width + 1, size->height + 1);
}

std::string WritePicture(const WriteTarget& target, const Raster24& sketch, PictureFileType type,
                         int sourceWidth, int sourceHeight) {
  // Only the path gains the extension; the free-name chooser is passed on unchanged.
  const WriteTarget withExtension{PathWithSaveExtension(target.path, type), target.freeName};
  switch (type) {
    case PictureFileType::Jpeg:
      return WriteJpeg(withExtension, sketch);
    case PictureFileType::Bitmap:
      return WriteBmp(withExtension, sketch);
    case PictureFileType::Metafile:
      break;
  }
  return WriteEmf(withExtension, sketch, sourceWidth, sourceHeight);
}

}  // namespace vellumine
