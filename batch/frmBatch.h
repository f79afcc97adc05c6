#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/picture_search.h"
#include "batch/source_list_box.h"
#include "platform/remembered_folders.h"
#include "platform/theme_manager.h"
#include "ui_frmBatch.h"

class QFontMetrics;

namespace vellumine {

class FolderChooser;
class TOldForm;
struct ConversionChoices;

// The width of the widest entry in `metrics`' font plus 2 pixels (2 for an empty list): the
// list box's horizontal scroll extent.
int ListHorizontalExtent(const QFontMetrics& metrics, const SourceList& list);

// The batch run's settings from the main window's choices, drawn as the Automatic tab draws
// (Brush and Eraser give Pastel) whichever tab is in front; an empty texture means none.
BatchPictureSettings BatchSettingsOf(ConversionChoices choices);

// What the batch window says when a run ends at a picture: the file and the reason.
QString FailureText(const BatchFailure& failure);

// The batch window: a source list filled from folders, the out folder, "&Convert All" and the
// progress of the run. A tool window of the main window, created hidden beside it, that
// meets it through TOldForm's public methods only.
//
// A run converts on the worker DoConv, off the user-interface thread: the settings are read
// from the main window on this thread (at the start and after each picture shown) into the
// run's BatchHandOver; each result is posted back as a copy and shown in the main window. No
// further picture is started until the last one handed back is on the screen, so besides it
// only the two pictures being drawn are in memory. While a run goes on, "&Convert All" stops
// it, the list and the out folder cannot be edited and the document is busy (no freehand
// strokes). The bar counts the pictures of the run; after a stop or a failure the next run
// goes on with the first picture not converted, unless the list or the out folder changed.
// The window may be made larger than it opens (long paths need a wider list). Its controls are
// the form frmBatch.ui, each the member of its given name.
class TBatchForm : public QWidget, private Ui::TBatchForm {
  Q_OBJECT

 public:
  static constexpr const char* kChooserTitle = "Please select the directory";
  static constexpr const char* kNoOutFolder = " Import the Out directory,Please!";

  // `chooser` (not owned, not null) asks for folders. The window is a tool window of
  // `mainWindow`, hidden until "Show " is ticked.
  TBatchForm(TOldForm& mainWindow, FolderChooser* chooser);
  ~TBatchForm() override;

  const SourceList& Sources() const { return sources_; }
  bool IsRunning() const { return run_ != nullptr; }
  // True while a run waits for the picture it handed over to be shown in the main window (the
  // event loop has not shown it yet): it starts no further picture meanwhile.
  bool RunWaitsForShowing() const;
  QString LastRunText() const;

  // Handlers, by the names of the window's form.
  void SpeedButton2Click();  // "&Add source directory"
  void Button1Click();       // "&Select Out directory"
  void BitBtn1Click();       // "&Convert All", or stop during a run
  void ListBox1Click();      // a click or a keyboard move in the list
  void ListBox1KeyDown(int key);
  void Deletetheselection1Click();
  void FormShow();
  void FormHide();

  // Asks a run to end after the pictures being drawn and waits for them (the program is
  // closing). Results already handed over are still shown if the event loop goes on.
  void StopRunAndWait();
  void SetStyle(UiStyle style) { suiThemeManager1.SetStyle(style); }
  UiStyle Style() const { return suiThemeManager1.Style(); }

 signals:
  // A run ended (finished, stopped or failed) and the window is editable again.
  void runEnded();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Run;

  // The handlers on the form's controls; the Delete key through the list's event filter.
  void ConnectHandlers();
  // The folder chooser, started where the user last chose in `place`, which remembers the choice.
  std::optional<QString> ChooseFolder(DialogPlace place);
  void AddNewEntriesToListBox();
  void RemoveSelectedEntries();
  void ShowUnreadableFolders(const std::vector<UnreadableFolder>& unreadable);
  // The list gained or lost entries: a new run starts from its first picture.
  void ListChanged();
  void SetBar(std::size_t done, std::size_t total);
  // Starts a run of the list into `outFolder` on the worker, from the first picture not yet
  // converted when the last run stopped or failed.
  void StartRun(const std::string& outFolder);
  // The first entry the next run converts into `outFolder`.
  std::size_t FirstToConvert(const std::string& outFolder) const;
  void SetRunning(bool running);
  void ShowPictureDone(const BatchPictureDone& done);
  void RunEnded(const BatchResult& result);

  TOldForm& main_;
  FolderChooser* chooser_;
  SourceList sources_;
  bool FirstShow = true;
  int lastOpened_ = -1;  // the entry the last click opened
  std::unique_ptr<Run> run_;
  // Where a stopped or failed run left off, for the next one.
  struct Continuation {
    std::string outFolder;
    std::size_t next = 0;  // the first entry not converted
  };
  std::optional<Continuation> continuation_;

  ThemeManager suiThemeManager1;
};

// Wires the batch window to the main window: shown and hidden by "Show " (placed at the main
// window's top-left when first shown), following its style; closing the main window stops a run.
void ConnectBatchWindow(TOldForm& mainWindow, TBatchForm& batch);

}  // namespace vellumine
