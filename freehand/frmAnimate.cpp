/*
 * Records sketch frames for an animation, shows them as a numbered list of thumbnails with a
 * looping preview, and writes them as an animated GIF, either to a chosen file or to a mail
 * folder. Captures from the main window arrive through ConnectFramesWindow at CaptureFrame, which
 * appends to the FrameStore and stores a thumbnail and a preview picture in the new list row. The
 * preview timer and the row delegate read only those stored pictures and never rebuild frames from
 * the store. Writing takes a snapshot of the store and encodes it on a worker thread behind a
 * modal progress dialog. lastIsPreviousCapture_ decides whether the main window's changed
 * rectangle can be trusted; it is cleared by a failed capture, a clear, or removing the last
 * frame.
 */
#include "freehand/frmAnimate.h"

#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include "app/frmOld.h"
#include "formats/gif.h"
#include "platform/application.h"
#include "platform/form_helpers.h"
#include "platform/message_box.h"
#include "platform/window_placement.h"

namespace vellumine {
namespace {

// What each row of ListBox1 holds besides its (never shown) text.
constexpr int kThumbnailRole = Qt::UserRole;
// The larger picture that the preview timer shows. Both pictures are made once, at capture time.
constexpr int kPreviewRole = Qt::UserRole + 1;

constexpr char kListFontFamily[] = "宋体";
constexpr int kListFontPixels = 19;
constexpr int kNumberLeft = 2;  // the row number at (left + 2, top + 20)
constexpr int kNumberTop = 20;
constexpr int kDeleteKey = Qt::Key_Delete;

// Draws one row of the frame list: the background (the selection colour when selected), the
// thumbnail centred in its box, and the row number over it in the list's text colour.
class FrameRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    const QRect row = option.rect;
    // save and restore undo the fill, font and pen changes, so the next row starts from the
    // painter as it was handed over.
    painter->save();
    painter->fillRect(row, selected ? option.palette.highlight() : option.palette.base());
    const QImage thumbnail = index.data(kThumbnailRole).value<QImage>();
    if (!thumbnail.isNull()) {
      const QRect box(row.left() + TAnimateForm::kThumbnailLeft,
                      row.top() + TAnimateForm::kThumbnailTop, TAnimateForm::kThumbnailWidth,
                      TAnimateForm::kThumbnailHeight);
      // Centres the thumbnail in its box. For example, a 60-wide thumbnail in an 80-wide box
      // starts 10 pixels in.
      painter->drawImage(box.left() + (box.width() - thumbnail.width()) / 2,
                         box.top() + (box.height() - thumbnail.height()) / 2, thumbnail);
    }
    painter->setFont(option.font);
    painter->setPen(selected ? option.palette.highlightedText().color()
                             : option.palette.text().color());
    // The number is the model row plus 1, not the item's text, so rows after a deleted one
    // renumber themselves on repaint.
    painter->drawText(QRect(row.left() + kNumberLeft, row.top() + kNumberTop, row.width(),
                            row.height() - kNumberTop),
                      Qt::AlignLeft | Qt::AlignTop, QString::number(index.row() + 1));
    painter->restore();
  }

  // Every row is kRowHeight tall, whatever it holds.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), TAnimateForm::kRowHeight};
  }
};

// Runs `write` on a worker thread behind an application-modal progress dialog that counts the
// frames written, so that every window keeps painting and none takes input meanwhile. Cancel
// makes the next progress report throw GifWriteCancelled. What `write` throws reaches the caller.
void WriteWithProgress(QWidget* parent, int frameCount,
                       const std::function<void(const GifProgress&)>& write) {
  QProgressDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("GifProgress"));
  KeepAboveWindowsOnTop(dialog);
  dialog.setWindowTitle(QApplication::applicationName());
  dialog.setWindowModality(Qt::ApplicationModal);
  // The range counts frames, so the writer's `done` count can be passed straight to setValue.
  dialog.setRange(0, frameCount);
  dialog.setMinimumDuration(0);
  // Without these two settings, reaching the maximum would hide or reset the dialog before the
  // worker returns.
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  const auto label = [frameCount](int done) {
    return QStringLiteral("Writing the animated GIF: frame %1 of %2").arg(done).arg(frameCount);
  };
  dialog.setLabelText(label(0));
  std::atomic<bool> cancelled{false};
  // The flag is atomic because the worker thread reads it while the dialog sets it on this thread.
  QObject::connect(&dialog, &QProgressDialog::canceled, [&cancelled] { cancelled = true; });
  dialog.show();

  QEventLoop loop;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      // The progress callback runs on the worker, so the dialog is updated by a queued call on its
      // own thread. `done` is captured by value because the call runs later.
      write([&](int done, int) {
        QMetaObject::invokeMethod(
            &dialog,
            [&dialog, &label, done] {
              dialog.setValue(done);
              dialog.setLabelText(label(done));
            },
            Qt::QueuedConnection);
        // The count is posted first, so the dialog shows the last frame reached before the
        // cancellation unwinds the writer.
        if (cancelled) throw GifWriteCancelled{};
      });
    } catch (...) {
      // An exception cannot leave the thread. It is stored here and rethrown on the caller's
      // thread after the join.
      failure = std::current_exception();
    }
    // The quit is queued, so it still ends the loop when the worker finishes before loop.exec has
    // started.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  // The loop keeps every window painting; the application-modal dialog keeps them from taking
  // input.
  loop.exec();
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

// Returns the largest size with the frame's proportions that fits the box. The products are taken
// in 64 bits so that large sides cannot overflow. Example: 1000 x 3 into 100 x 100 gives 300 <=
// 100000, so the width fills the box, and the height (600 + 1000) / 2000 = 0 is raised to 1.
QSize FittedSize(int frameWidth, int frameHeight, int boxWidth, int boxHeight) {
  // A frame with no area gives an empty size, which FramePicture turns into a null image.
  if (frameWidth <= 0 || frameHeight <= 0) return {0, 0};
  // The side that fills its box decides the scale; the other is rounded, never below 1.
  if (std::int64_t(boxWidth) * frameHeight <= std::int64_t(boxHeight) * frameWidth)
    return {boxWidth, std::max(1, int((2 * std::int64_t(boxWidth) * frameHeight + frameWidth) /
                                      (2 * std::int64_t(frameWidth))))};
  return {std::max(1, int((2 * std::int64_t(boxHeight) * frameWidth + frameHeight) /
                          (2 * std::int64_t(frameHeight)))),
          boxHeight};
}

// Scales by nearest neighbour: picture row y reads frame row y * frameHeight / height, rounded
// down. For example, row 74 of a 75-row picture taken from a 640-row frame reads row 631.
QImage FramePicture(const Raster24& frame, int boxWidth, int boxHeight) {
  const QSize size = FittedSize(frame.Width(), frame.Height(), boxWidth, boxHeight);
  // The empty raster gives a null image, which the delegate draws no thumbnail for.
  if (size.isEmpty()) return {};
  const int width = size.width(), height = size.height();
  QImage picture(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* from = frame.Row(int(std::int64_t(y) * frame.Height() / height));
    auto* to = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* pixel =
          from + Raster24::kBytesPerPixel * std::size_t(std::int64_t(x) * frame.Width() / width);
      to[x] = qRgb(pixel[2], pixel[1], pixel[0]);  // stored blue, green, red
    }
  }
  return picture;
}

// Returns the first reason a GIF cannot be written: no frames is checked before a zero size.
// nullptr means the GIF can be written.
const char* WhyNoGif(int frameCount, int width, int height) {
  if (frameCount == 0) return kNoFramesToSave;
  if (width <= 0 || height <= 0) return kGifSizeIsZero;
  return nullptr;
}

// The window stays on top and has only a title, a system menu and a close button.
TAnimateForm::TAnimateForm(const AnimateFormSetup& setup)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::WindowStaysOnTopHint),
      setup_(setup),
      SavePictureDialog1(PictureDialog::Kind::Save, QString::fromLatin1(kSaveFilter), 1,
                         *setup.dialogRunner),
      suiThemeManager1(this, setup.mainWindow ? setup.mainWindow->CurrentStyle() : UiStyle::MacOS) {
  setupUi(this);
  // The program ends when the main window closes, whether or not this window is shown.
  setAttribute(Qt::WA_QuitOnClose, false);
  SavePictureDialog1.SetDefaultExtension(QStringLiteral("gif"));
  if (setup_.mainWindow != nullptr)
    SavePictureDialog1.RememberFoldersIn(setup_.mainWindow->Folders(), DialogPlace::SaveAnimation);
  SetUpFrameList();
  // The range is set before the saved position is restored, so that position is not clamped.
  // Without a main window, the slider stays at the maximum.
  SetSizeRange();
  if (setup_.mainWindow != nullptr) {
    // The blocker keeps the restored position from emitting valueChanged to whatever is connected
    // at this point.
    const QSignalBlocker quiet(TrackBar1);
    TrackBar1->setValue(setup_.mainWindow->Choices().Gif().position);
  }
  ConnectHandlers();
  StartPreview();
}

TAnimateForm::~TAnimateForm() {
  ClearFrames();
}

void TAnimateForm::SetUpFrameList() {
  // The delegate is parented to the list, so it is deleted with the list.
  ListBox1->setItemDelegate(new FrameRowDelegate(ListBox1));
  ListBox1->verticalScrollBar()->setObjectName(QStringLiteral("suiScrollBar1"));
  QFont listFont(QString::fromUtf8(kListFontFamily));
  listFont.setPixelSize(kListFontPixels);
  ListBox1->setFont(listFont);
  // Key presses are filtered on the list and right clicks on its viewport; see eventFilter.
  ListBox1->installEventFilter(this);
  ListBox1->viewport()->installEventFilter(this);
  // Clicks on the preview image pass through to the widget under it.
  Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TAnimateForm::SetSizeRange() {
  TrackBar1->setRange(0, kSizeMaximum);
  TrackBar1->setValue(kSizeMaximum);
}

void TAnimateForm::ConnectHandlers() {
  // Failures are told in a box on this window: the main window's would be under it.
  connect(TrackBar1, &QSlider::valueChanged, this,
          Guarded([this](int position) { suitempTrackBar1Change(position); }, this));
  connect(Button2, &QPushButton::clicked, this, Guarded([this] { SpeedButton2Click(); }, this));
  connect(suiButton1, &QPushButton::clicked, this, Guarded([this] { suiButton1Click(); }, this));
  connect(Deletetheselection1, &QAction::triggered, this,
          Guarded([this] { Deletetheselection1Click(); }, this));
  // The position is in viewport coordinates, so it is mapped from the viewport. This handler is
  // not wrapped by Guarded.
  connect(ListBox1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(at)); });
}

void TAnimateForm::StartPreview() {
  // The timer ticks even while the window is hidden; Timer1Timer does nothing then.
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(kPreviewInterval);
  connect(Timer1, &QTimer::timeout, this, Guarded([this] { Timer1Timer(); }, this));
  Timer1->start();
}

void TAnimateForm::SetStyle(UiStyle style) {
  suiThemeManager1.SetStyle(style);
}

// `changed` describes the difference from the main window's previous capture, so it holds only
// while the store's last frame is that capture.
void TAnimateForm::CaptureFrame(const Raster24& sketch, const PixelRect& changed) {
  const int count = frames_.Count();
  const bool changedHolds = lastIsPreviousCapture_;
  // A capture that fails has taken the main window's account of the changes with it: the next
  // one takes the whole sketch.
  lastIsPreviousCapture_ = false;
  // The flag was cleared just before this, so if Append throws it stays false and the next capture
  // copies the whole sketch.
  if (changedHolds)
    frames_.Append(sketch, changed);
  else
    frames_.Append(sketch);
  lastIsPreviousCapture_ = true;
  // The row number is the item's text, which is never shown; the delegate draws its own number.
  auto* row = new QListWidgetItem(QString::number(count + 1));
  row->setData(kThumbnailRole, FramePicture(sketch, kThumbnailWidth, kThumbnailHeight));
  row->setData(kPreviewRole, FramePicture(sketch, kPreviewWidth, kPreviewHeight));
  ListBox1->addItem(row);
  ListBox1->setCurrentItem(row);
  ListBox1->scrollToItem(row, QAbstractItemView::PositionAtTop);
  // The GIF size is recomputed at the saved position, because an empty sketch takes its size from
  // the last frame.
  suitempTrackBar1Change(setup_.mainWindow->Choices().Gif().position);
}

void TAnimateForm::ClearFrames() {
  ListBox1->clear();
  frames_.Clear();
  lastIsPreviousCapture_ = false;
}

// The store refuses a bad row before the list changes, so the list and the store keep the same
// count.
void TAnimateForm::RemoveFrame(int row) {
  frames_.Remove(row);
  // The last frame is now an earlier one: the next capture compares the whole sketch.
  if (row == frames_.Count()) lastIsPreviousCapture_ = false;
  delete ListBox1->takeItem(row);
}

void TAnimateForm::suitempListBox1KeyDown(int key) {
  if (key == kDeleteKey) Deletetheselection1Click();
}

// Removes only the first item that selectedItems returns.
void TAnimateForm::Deletetheselection1Click() {
  const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
  if (!selected.isEmpty()) RemoveFrame(ListBox1->row(selected.front()));
}

// The GIF size follows the sketch. When the sketch is empty but frames exist, it follows the last
// frame instead.
void TAnimateForm::suitempTrackBar1Change(int position) {
  const Raster24& sketch = setup_.mainWindow->Document().Sketch();
  const bool followFrames = sketch.Empty() && !frames_.Empty();
  const int width = followFrames ? frames_.Width(frames_.Count() - 1) : sketch.Width();
  const int height = followFrames ? frames_.Height(frames_.Count() - 1) : sketch.Height();
  GifSize gif;
  gif.position = position;
  gif.width = GifSide(width, position, kSizeMaximum);
  gif.height = GifSide(height, position, kSizeMaximum);
  setup_.mainWindow->SetGifSize(gif);
  Label3->setText(QString::number(gif.height));
  Label1->setText(QString::number(gif.width));
}

// The index moves before the picture is shown, and the modulo keeps it in range after deletions.
// For example, index 5 with 3 frames gives (5 + 1) % 3 = 0.
void TAnimateForm::Timer1Timer() {
  if (!isVisible() || frames_.Empty()) return;
  previewIndex_ = (previewIndex_ + 1) % frames_.Count();
  previewShown_ = Preview(previewIndex_);
  Image1->setPixmap(QPixmap::fromImage(previewShown_));
  // repaint paints at once instead of waiting for the event loop.
  Image1->repaint();
}

QImage TAnimateForm::Thumbnail(int row) const {
  return ListBox1->item(row)->data(kThumbnailRole).value<QImage>();
}

QImage TAnimateForm::Preview(int row) const {
  return ListBox1->item(row)->data(kPreviewRole).value<QImage>();
}

void TAnimateForm::SetCommandsEnabled(bool enabled) {
  // These controls are disabled while a GIF is written, so captures, deletions and clears can
  // still come from the main window.
  for (QWidget* command : {static_cast<QWidget*>(ListBox1), static_cast<QWidget*>(TrackBar1),
                           static_cast<QWidget*>(Button2), static_cast<QWidget*>(suiButton1)})
    command->setEnabled(enabled);
}

// Tells the user the reason and returns false when no GIF can be written.
bool TAnimateForm::CanWriteGif() {
  const GifSize& gif = setup_.mainWindow->Choices().Gif();
  const char* why = WhyNoGif(frames_.Count(), gif.width, gif.height);
  if (why != nullptr) ShowMessage(this, QString::fromUtf8(why));
  return why == nullptr;
}

void TAnimateForm::WriteAnimatedGif(const std::string& path) {
  const GifSize gif = setup_.mainWindow->Choices().Gif();
  const int width = gif.width, height = gif.height;
  // The same checks as CanWriteGif, thrown this time, because the size or count may have changed
  // since.
  if (const char* why = WhyNoGif(frames_.Count(), width, height)) throw GifError(why);
  // The writer reads a snapshot: captures, deletions and clears may go on meanwhile. The frames
  // are rebuilt in order, each from the one before by its changed tiles, and encoded on the
  // writer's workers: rebuilding each frame whole on a worker costs more than it saves.
  const FrameSnapshot snapshot = frames_.Snapshot();
  // The lambda holds its own copy of the snapshot, which shares the frames, so the writer keeps
  // them whatever the store does meanwhile.
  const GifFrames frames{
      snapshot.Count(), [snapshot](const GifFrameVisitor& visit) { snapshot.ForEachFrame(visit); }};
  SetCommandsEnabled(false);
  try {
    WriteWithProgress(this, frames.count, [&](const GifProgress& progress) {
      vellumine::WriteAnimatedGif(path, frames, width, height, progress);
    });
  } catch (...) {
    SetCommandsEnabled(true);
    throw;
  }
  SetCommandsEnabled(true);
}

// Cancelling is silent. Other errors pass out to the Guarded wrapper, which shows them in a box on
// this window.
void TAnimateForm::SpeedButton2Click() {
  if (!CanWriteGif() || !SavePictureDialog1.Execute(this)) return;
  try {
    WriteAnimatedGif(ToPath(SavePictureDialog1.FileName()));
  } catch (const GifWriteCancelled&) {
  }
}

void TAnimateForm::suiButton1Click() {
  if (!CanWriteGif()) return;
  const std::string folder = setup_.mainWindow->WritableFolder();
  try {
    WriteAnimatedGif(MailFilePath(folder, kSketchGifName));
  } catch (const GifWriteCancelled&) {
    return;
  }
  // The composer is passed on only when the setup provides one.
  if (setup_.openComposer)
    MailAnimation(folder, this, setup_.mainWindow, setup_.openComposer);
  else
    MailAnimation(folder, this, setup_.mainWindow);
}

void TAnimateForm::FormShow() {
  // The window is placed next to the main window on its first showing only.
  if (FirstShow) {
    PlaceWindowFrameOn(this, *setup_.mainWindow);
    FirstShow = false;
  }
  // Recording starts: when its first capture is to copy the whole sketch, memory for the copy is
  // made ready meanwhile.
  const Raster24& sketch = setup_.mainWindow->Document().Sketch();
  // The condition matches the cases in which the next capture copies the whole sketch: the last
  // frame is not the previous capture, or it has another size (or there is none).
  if (!lastIsPreviousCapture_ || !frames_.LastHasSize(sketch.Width(), sketch.Height()))
    frames_.Prepare(sketch.Width(), sketch.Height());
}

void TAnimateForm::FormHide() {
  // Hiding the window turns recording off in the main window.
  setup_.mainWindow->SetRecordAnimate(false);
}

void TAnimateForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous show and hide events, which come from the system, are ignored; only showing and
  // hiding by the program count.
  if (!event->spontaneous()) FormShow();
}

void TAnimateForm::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (!event->spontaneous()) FormHide();
}

bool TAnimateForm::eventFilter(QObject* watched, QEvent* event) {
  // Every key reaches the handler, but only Delete is consumed; the others go on to the list.
  if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    suitempListBox1KeyDown(key);
    if (key == kDeleteKey) return true;
  }
  // A right click opens the popup menu without selecting the row under the pointer: the menu
  // deletes the selected row.
  if (watched == ListBox1->viewport() &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
    return true;
  return QWidget::eventFilter(watched, event);
}

// The connections use `frames` as their context, so they are dropped when it is destroyed. Only
// the capture handler is wrapped by Guarded.
void ConnectFramesWindow(TOldForm& mainWindow, TAnimateForm& frames) {
  QObject::connect(&mainWindow, &TOldForm::recordAnimateToggled, &frames,
                   [&frames](bool ticked) { frames.setVisible(ticked); });
  QObject::connect(&mainWindow, &TOldForm::captureFrameRequested, &frames,
                   Guarded([&frames](const Raster24& sketch, PixelRect changed) {
                     frames.CaptureFrame(sketch, changed);
                   }));
  QObject::connect(&mainWindow, &TOldForm::clearFramesRequested, &frames,
                   [&frames] { frames.ClearFrames(); });
  QObject::connect(&mainWindow, &TOldForm::styleChanged, &frames,
                   [&frames](UiStyle style) { frames.SetStyle(style); });
}

}  // namespace vellumine
