#pragma once

#include <QList>
#include <QWidget>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "document/live_sketch.h"
#include "document/picture_document.h"
#include "document/sketch_choices.h"
#include "document/sketch_history.h"
#include "engine/raster24.h"
#include "engine/sketch_settings.h"
#include "engine/texture_overlay.h"
#include "formats/picture_files.h"
#include "platform/picture_dialog.h"
#include "platform/remembered_folders.h"
#include "platform/theme_manager.h"
#include "ui_frmOld.h"

class QLabel;
class QTimer;

namespace vellumine {

// Where the main window finds its files and how it asks the user for them.
struct MainWindowSetup {
  std::string programFolder;  // with a trailing "/": the sample picture "4.jpg" lies here
  std::string settingsPath;   // the settings file ("Form", "UIStyle")
  PictureDialogRunner* dialogRunner = nullptr;  // not owned, not null; outlives the window
  std::string startPicture;  // opened at the first show in place of the sample when not empty
};

// The main window: the photograph and its sketch side by side above the bottom panel with the
// commands, the conversion controls and the style chooser. The pictures belong to its
// PictureDocument; the views show them without copies. The user's choices are its SketchChoices:
// each control's handler changes them from the control's signal and the controls show them;
// whatever draws reads them. Each handler is a thin call into the document or the choices plus
// the update of the views.
//
// How the feature windows meet it (app/ never includes them; the program's ProgramWindows creates
// them beside it and wires each with its Connect... function):
//   - signals tell them what happened: styleChanged (follow the style), batchBarToggled and
//     recordAnimateToggled (show or hide the batch and frames windows), captureFrameRequested (a
//     stroke ended while recording), clearFramesRequested (Clear while recording), sendRequested
//     ("&Send to"), closing (stop a batch run before the window goes);
//   - public methods answer them: Document(), OpenPicture, SavePicture, ShowConversionResult,
//     Choices, CurrentConversion, SetGifSize, CurrentStyle, WritableFolder, SetBatchBarShown,
//     SetRecordAnimate.
// Signals are delivered directly, on the user-interface thread, before the handler goes on.
//
// The controls, their captions and their layout are the form frmOld.ui; each control is the
// member of its given name.
class TOldForm : public QWidget, private Ui::TOldForm {
  Q_OBJECT

 public:
  explicit TOldForm(const MainWindowSetup& setup, QWidget* parent = nullptr);
  ~TOldForm() override;

  // Empties the sketch view, reads the photograph as JPEG or bitmap by the path's extension
  // tests and fits both views. Errors (PictureFileError) reach the caller: a name that passes
  // neither test ("not a JPEG or bitmap file name") before anything changed, a read error after
  // the sketch view has been emptied (or, with FailedOpen::KeepsPictures, with both unchanged).
  void OpenPicture(const std::string& path, FailedOpen failed = FailedOpen::EmptiesSketch);
  // Writes the sketch as `type` (the extension appended when missing) and remembers the path
  // written. An empty sketch writes nothing and says so in a message box. Write errors reach
  // the caller with the remembered name unchanged.
  void SavePicture(const std::string& path, PictureFileType type);
  // Shows a result converted elsewhere (a batch run): the photograph, its sketch and the path
  // the sketch was written to, which becomes the remembered file name; fits the views.
  void ShowConversionResult(Raster24 photograph, Raster24 sketch, std::string writtenPath);

  const PictureDocument& Document() const { return document_; }
  const SketchHistory& History() const { return history_; }
  PictureDocument& Document() { return document_; }
  const Raster24& SourcePicture() const { return document_.Source(); }
  const Raster24& SketchPicture() const { return document_.Sketch(); }
  // The file name the save dialog proposes and "&Edit&&Print" opens.
  QString RememberedFileName() const;
  // The user's choices as they are now; a copy shares the paper.
  const SketchChoices& Choices() const { return choices_; }
  // Makes `choices` the user's choices and shows them in the controls, as if the user had made
  // them: the style is applied, the tab and the tool buttons follow the mode, and with "Live"
  // the sketch is redrawn. The GIF size is left as it is: the frames window sets it.
  void SetChoices(const SketchChoices& choices);
  // The frames window's size slider: the GIF size it chose.
  void SetGifSize(const GifSize& size) { choices_.SetGif(size); }
  // The settings, texture and layout a Convert would use now.
  ConversionChoices CurrentConversion() const { return choices_.Conversion(); }
  // The folder the program may write its files into ("sketch.jpg", "sketch.gif"), with a
  // trailing "/": the program's folder, else $XDG_CONFIG_HOME/vellumine/ (where the settings
  // file lies).
  std::string WritableFolder() const;
  // Ticks or unticks "Show " (CheckBox1) or "Record  Animate" (suiCheckBox1) without running
  // their handlers: for the batch or frames window that the user hid.
  void SetBatchBarShown(bool shown);
  void SetRecordAnimate(bool ticked);
  // A batch run starts or ends: strokes are refused while it runs, and once it has ended the
  // status bar no longer says that they are.
  void SetBatchRunning(bool running);
  bool IsPenDown() const { return PenDown; }
  int CurrentMoveCount() const { return MoveCount; }
  // The folder each of the program's dialogs starts in, kept in the settings file.
  RememberedFolders& Folders() { return folders_; }
  // The style of the main window's theme manager.
  UiStyle CurrentStyle() const { return suiThemeManager1.Style(); }
  QString StatusText() const;

  // Commands and handlers, by the names of the window's form.
  void BitBtn4Click();  // "&Edit&&Print"
  void BitBtn5Click();  // "&Open"
  void BitBtn6Click();  // " &Convert"
  void BitBtn7Click();  // "&Save"
  void BitBtn9Click();  // "&Clear"
  void BitBtn2Click();  // "&Send to"
  void FormShow();
  void FormResize();
  void FormClose();
  // The texture list: `entry` chosen ("NULL", "Custom" or a paper of the texture folder).
  void suiComboBox1Change(int entry);
  // The style chooser: `entry` chosen (-1 for none).
  void suiComboBox2Change(int entry);
  void suitempCheckBox1Click();  // "Show "
  void suiCheckBox1Click();      // "Record  Animate"
  // "Tile" or "Stretch" clicked.
  void suiRadioButton1Click(TextureLayout layout);
  // A tool button ("Pen", "Pencil", "Pastel", "Brush", "Eraser") chosen.
  void RadioButtonToolClick(DrawingTool tool);
  void suitempTrackBar1Change(int precision);
  void suitempTrackBar2Change();
  // The "Brush:" box left or confirmed with Enter: a radius from 1 to 62 becomes the brush;
  // anything else is replaced by the brush's own number.
  void Edit3Exit();
  void suitempTrackBar3Change(int lineStep);
  // The mode tab `tab` in front: 0 Automatic, 1 Freehand.
  void suitempPageControl1Change(int tab);
  void Image1DblClick();
  void Image2DblClick();
  // The mouse on the sketch view, attached only while the "Freehand" tab is active. (X, Y) in
  // sketch-view pixels. A press starts a stroke (unless it is the second press of a
  // double-click) and draws at once; a move places the outline and draws as MoveDraws says.
  void Image2MouseDown(int X, int Y, Qt::KeyboardModifiers shift, bool secondPressOfDoubleClick);
  void Image2MouseMove(int X, int Y, Qt::KeyboardModifiers shift);
  // Ends a stroke on the sketch view: PenDown false and, while recording, a frame (none while a
  // batch run refuses strokes).
  void Image2MouseUp();
  // One freehand step (document/freehand_step.h) at (X, Y); repaints what it changed.
  void FreehandStep(int X, int Y);
  void Timer2Timer();
  // Ctrl+Z, and Ctrl+Shift+Z or Ctrl+Y: undo the last change to the sketch, redo the last one
  // undone. Refused during a stroke and while a batch run is busy.
  void UndoClick();
  void RedoClick();
  // "Live" on the Automatic tab: while it is ticked there, every change of precision, line,
  // tool or paper redraws the sketch on a worker; the newest finished sketch is shown.
  void LiveClick(bool ticked);
  void RedrawLive();
  // Live sketches shown so far.
  int LiveSketchesShown() const { return liveShown_; }

  // Shows `picture` in a real-scale viewer, modally; nothing for an empty picture.
  void ShowRealScale(const Raster24& picture);
  // Fits both views to the source picture and the picture area (FitPictureViews).
  void FitPictureViews();

 signals:
  void styleChanged(UiStyle style);
  void batchBarToggled(bool shown);
  void recordAnimateToggled(bool ticked);
  // The sketch as it is now and the part of it changed since the last capture.
  void captureFrameRequested(const Raster24& sketch, PixelRect changed);
  void clearFramesRequested();
  void sendRequested();
  void closing();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // What the form leaves to the code, after setupUi: the sliders' ranges and positions (and
  // their read-outs) from the settings' constants, the style names, the small print, the room
  // that centres " &Convert", the picture views, the status line and Timer2.
  void SetSliderRanges();
  void FillStyleChooser();
  void UseSmallPrintInTheLeftColumn();
  void CentreConvertButton();
  void SetUpPictureViews();
  void AddStatusLine();
  void CreateStrokeTimer();
  void ConnectHandlers();
  // The tool buttons and the tool each stands for.
  std::array<std::pair<QRadioButton*, DrawingTool>, 5> ToolButtons() const;
  std::string TextureFolder() const;
  // Makes `texture` the loaded texture, shown in the preview Image4.
  void SetTexture(Raster24 texture);
  // The controls show the choices (without running their handlers).
  void ShowChoices();
  void ShowTool();
  void ShowTexture();
  // The window follows the mode chosen: the freehand mouse handlers, the freehand-only tools and
  // the status text.
  void FollowMode();
  // Applies the chosen interface style and tells the feature windows.
  void FollowStyle();
  void SetStatusText(const QString& text);
  // What the status bar says in the mode chosen.
  QString ModeStatusText() const;
  // The brush radius, the slider, the box and the outline all set to `size` (1 to 62).
  void SetBrushSize(int size);
  void SourceChanged();
  // Undo or redo, unless a stroke is in progress; repaints what changed.
  void MoveInHistory(std::optional<PixelRect> (SketchHistory::*step)(PictureDocument&));
  // Puts a finished live sketch in place unless something overtook it.
  void ShowLiveSketch(std::uint64_t request, Raster24 sketch);
  // Abandons the live sketch being drawn, and those not shown yet.
  void StopLive();
  // Repaints the sketch view by what the document reports: the whole view for a replaced
  // sketch, the changed rectangle for a part.
  void RepaintSketch(const SketchChange& change);

  MainWindowSetup setup_;
  PictureDocument document_;
  SketchHistory history_;
  std::unique_ptr<LiveSketch> live_;
  std::uint64_t liveStopped_ = 0;  // live sketches of requests up to this one are not shown
  std::uint64_t liveRequested_ = 0;
  // How each live sketch asked for and not shown yet is drawn, oldest first.
  std::deque<std::pair<std::uint64_t, ConversionChoices>> liveRecipes_;
  int liveShown_ = 0;
  RememberedFolders folders_;
  // Freehand state: the brush radius, whether a stroke is in progress, moves since it began.
  int BrushSize = 0;
  bool PenDown = false;
  int MoveCount = 0;
  // Ticks of Timer2 (5 ms, never started), taken off each step's threshold.
  int TickCount = 0;
  QTimer* Timer2 = nullptr;
  // The three mouse handlers while they are attached to the sketch view.
  QList<QMetaObject::Connection> freehandMouse_;
  SketchChoices choices_;
  // The texture last loaded (kept while "NULL" is chosen after a cancelled "Custom"); Image4
  // shows it without a copy, and the choices share it unless "NULL" is chosen.
  std::shared_ptr<const Raster24> texture_;
  bool shown_ = false;

  QLabel* statusLabel_ = nullptr;
  QString incompleteWarning_;    // the status text said for the last incomplete picture
  QString statusBeforeWarning_;  // the status text it replaced

  PictureDialog OpenPictureDialog1;
  PictureDialog SavePictureDialog1;
  ThemeManager suiThemeManager1;
};

}  // namespace vellumine
