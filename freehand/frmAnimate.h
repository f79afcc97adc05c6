#pragma once

#include <QImage>
#include <QWidget>
#include <exception>
#include <string>

#include "document/sketch_choices.h"
#include "engine/pixel_rect.h"
#include "engine/raster24.h"
#include "freehand/frame_store.h"
#include "mail/send_sketch.h"
#include "platform/picture_dialog.h"
#include "platform/theme_manager.h"
#include "ui_frmAnimate.h"

class QTimer;

namespace vellumine {

class TOldForm;

// What the frames window needs from the program around it.
struct AnimateFormSetup {
  TOldForm* mainWindow = nullptr;               // not owned; outlives the frames window
  PictureDialogRunner* dialogRunner = nullptr;  // not owned, not null; outlives the window
  ComposerOpener openComposer;                  // empty: the mail composer
};

// The largest size within boxWidth x boxHeight with the proportions of a frameWidth x
// frameHeight picture (rounded, at least 1 x 1); 0 x 0 for an empty frame.
QSize FittedSize(int frameWidth, int frameHeight, int boxWidth, int boxHeight);

// `frame` as a thumbnail or preview: scaled by nearest pixel (column x * frameWidth / width, row
// y * frameHeight / height) to its FittedSize in the box, opaque, white where the sketch is
// white, so that it shows as drawn on white whatever lies around it. Null for an empty frame.
QImage FramePicture(const Raster24& frame, int boxWidth, int boxHeight);

// Why the frames cannot be written as a GIF of width x height, told before any dialog: no frame
// (kNoFramesToSave) or a zero side (kGifSizeIsZero); nullptr when they can.
inline constexpr const char* kNoFramesToSave = "There are no frames to save.";
inline constexpr const char* kGifSizeIsZero = "The GIF size is 0: move the size slider up.";
const char* WhyNoGif(int frameCount, int width, int height);

// Thrown out of WriteAnimatedGif when the user cancels the progress dialog: the command ends
// quietly, with no file written.
struct GifWriteCancelled : std::exception {
  const char* what() const noexcept override { return "the GIF was cancelled"; }
};

// The frames window: the frames recorded while "Record  Animate" is ticked, listed with
// thumbnails, played back in the preview every 500 ms, and written as an animated GIF by
// "&Save Animate" and "&Mail to" at the size chosen with TrackBar1.
//
// Frames are kept in a FrameStore (compressed tiles shared between frames); each row also holds
// its thumbnail and its preview picture, made when the frame was captured, so that painting
// never rebuilds a frame. Boxes raised by the window's commands belong to it, so that it never
// covers them. A GIF is written from a snapshot of the store, read on a worker thread behind a
// progress dialog. The controls are the form frmAnimate.ui, each the member of its given name;
// the list's width and the preview's size there are kListWidth and kPreviewWidth x kPreviewHeight.
class TAnimateForm : public QWidget, private Ui::TAnimateForm {
  Q_OBJECT

 public:
  static constexpr const char* kSaveFilter = "Gif Image File (*.gif)|*.gif";
  static constexpr int kListWidth = 113;
  static constexpr int kRowHeight = 82;
  static constexpr int kThumbnailLeft = 20;  // from the row's left; 5 from its top
  static constexpr int kThumbnailTop = 5;
  static constexpr int kThumbnailWidth = kListWidth - 40;   // 73
  static constexpr int kThumbnailHeight = kRowHeight - 10;  // 72
  static constexpr int kPreviewWidth = 193;
  static constexpr int kPreviewHeight = 153;
  static constexpr int kPreviewInterval = 500;  // ms
  static constexpr int kSizeMaximum = GifSize::kMaxPosition;

  explicit TAnimateForm(const AnimateFormSetup& setup);
  ~TAnimateForm() override;  // releases the frames (FormDestroy)

  // Appends the sketch as a new frame, selects it, scrolls it to the top and recomputes the GIF
  // size. `changed` is what was drawn since the previous capture (the main window's account).
  void CaptureFrame(const Raster24& sketch, const PixelRect& changed);
  // Releases every frame and empties the list; the preview and the size labels stay.
  void ClearFrames();
  // Writes the frames in list order as an animated GIF of the size TrackBar1 chose (held in the
  // main window's choices, shown by Label1 x Label3) to `path`, showing the progress; each GIF
  // frame shows its recorded frame. GifError, PictureFileError or GifWriteCancelled reach the
  // caller; the frames and labels are unchanged and no file is left.
  void WriteAnimatedGif(const std::string& path);

  // Handlers, by the names of the window's form.
  void SpeedButton2Click();  // "&Save Animate"
  void suiButton1Click();    // "&Mail to"
  // The GIF size at `position` tenths of the sketch view's size, or of the last recorded frame's
  // while the sketch view is empty; kept in the main window's choices.
  void suitempTrackBar1Change(int position);
  void FormShow();
  void FormHide();
  void Timer1Timer();
  void suitempListBox1KeyDown(int key);
  void Deletetheselection1Click();
  // Follows the main window's interface style.
  void SetStyle(UiStyle style);

  const FrameStore& Frames() const { return frames_; }
  int PreviewIndex() const { return previewIndex_; }
  // What the preview Image1 shows (null before the first tick with frames).
  const QImage& PreviewPicture() const { return previewShown_; }
  QImage Thumbnail(int row) const;
  QImage Preview(int row) const;
  UiStyle Style() const { return suiThemeManager1.Style(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What the form leaves to the code, after setupUi: the list's rows, font and keys, the size
  // slider's range, the handlers and the preview's timer, started.
  void SetUpFrameList();
  void SetSizeRange();
  void ConnectHandlers();
  void StartPreview();
  void RemoveFrame(int row);
  // Shows why no GIF can be written now, if so, and says whether one can.
  bool CanWriteGif();
  void SetCommandsEnabled(bool enabled);

  AnimateFormSetup setup_;
  FrameStore frames_;
  // Whether the store's last frame is the sketch as it was at the previous capture, so that
  // the main window's account of what changed since then holds for it.
  bool lastIsPreviousCapture_ = false;
  bool FirstShow = true;
  int previewIndex_ = 0;
  QImage previewShown_;

  QTimer* Timer1 = nullptr;
  PictureDialog SavePictureDialog1;
  ThemeManager suiThemeManager1;
};

// Wires the frames window to the main window: "Record  Animate" shows and hides it, each stroke
// ended while recording captures a frame, Clear while recording clears them, and the window
// follows the main window's style.
void ConnectFramesWindow(TOldForm& mainWindow, TAnimateForm& frames);

}  // namespace vellumine
