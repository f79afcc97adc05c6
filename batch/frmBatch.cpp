#include "batch/frmBatch.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <algorithm>

#include "app/frmOld.h"
#include "batch/do_conv.h"
#include "platform/application.h"
#include "platform/folder_dialog.h"
#include "platform/form_helpers.h"
#include "platform/message_box.h"
#include "platform/window_placement.h"

namespace vellumine {
namespace {

constexpr char kConvertCaption[] = "&Convert All";
constexpr char kStopCaption[] = "&Stop";

// The main window while it is whole. The batch window belongs to it, so it is destroyed (and
// may be hidden) inside the main window's destruction, when TOldForm is gone already.
TOldForm* WholeMainWindow(QWidget* parent) {
  return qobject_cast<TOldForm*>(parent);
}

}  // namespace

int ListHorizontalExtent(const QFontMetrics& metrics, const SourceList& list) {
  int widest = 0;
  for (const std::string& entry : list.Entries())
    widest = std::max(widest, metrics.horizontalAdvance(FromPath(entry)));
  return widest + 2;
}

BatchPictureSettings BatchSettingsOf(ConversionChoices choices) {
  BatchPictureSettings look;
  look.settings = choices.settings;
  // As the Automatic tab draws, whichever tab is in front: the Freehand tab's rules would draw
  // every sketch as a disc, and the Automatic tab turns Brush and Eraser into Pastel.
  look.settings.mode = SketchMode::Automatic;
  look.settings.tool = AutomaticTool(look.settings.tool);
  look.layout = choices.layout;
  // Shared with the main window, not copied: the texture is never changed once loaded.
  if (choices.texture != nullptr && !choices.texture->Empty())
    look.texturePicture = std::move(choices.texture);
  return look;
}

QString FailureText(const BatchFailure& failure) {
  QString text =
      QStringLiteral("Stopped at %1: ").arg(QFileInfo(FromPath(failure.source)).fileName());
  if (failure.file != failure.source) text += FromPath(failure.file) + QStringLiteral(": ");
  return text + QString::fromStdString(failure.reason);
}

// One run: the core's run, the hand-over it shares with this thread, and the worker. The worker
// reads only what its routine was given; results come back as posted copies.
struct TBatchForm::Run {
  std::shared_ptr<BatchHandOver> handOver;
  std::shared_ptr<BatchRun> batch;
  std::string outFolder;
  std::size_t first = 0;           // the first entry this run converts
  std::size_t count = 0;           // the pictures it converts
  std::unique_ptr<DoConv> worker;  // last: joined before the rest goes
};

TBatchForm::TBatchForm(TOldForm& mainWindow, FolderChooser* chooser)
    : QWidget(&mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                               Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      main_(mainWindow),
      chooser_(chooser),
      suiThemeManager1(this, UiStyle::MacOS) {
  setupUi(this);
  UseSmallPrint(Label1);
  ConnectHandlers();
}

TBatchForm::~TBatchForm() {
  if (run_ == nullptr) return;
  StopRunAndWait();
  if (TOldForm* main = WholeMainWindow(parentWidget())) main->Document().SetBusy(false);
}

void TBatchForm::ConnectHandlers() {
  ListBox1->installEventFilter(this);
  const auto on = [this](auto* sender, auto signal, void (TBatchForm::*handler)()) {
    connect(sender, signal, this, Guarded([this, handler] { (this->*handler)(); }));
  };
  on(Button2, &QPushButton::clicked, &TBatchForm::SpeedButton2Click);
  on(Button1, &QPushButton::clicked, &TBatchForm::Button1Click);
  on(Button3, &QPushButton::clicked, &TBatchForm::BitBtn1Click);
  // A mouse click sets the current entry before selecting it, a key selects before moving the
  // current entry: the handler acts once both agree.
  on(ListBox1, &QListWidget::itemSelectionChanged, &TBatchForm::ListBox1Click);
  on(ListBox1, &QListWidget::currentRowChanged, &TBatchForm::ListBox1Click);
  on(Deletetheselection1, &QAction::triggered, &TBatchForm::Deletetheselection1Click);
  connect(ListBox1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(at)); });
}

bool TBatchForm::RunWaitsForShowing() const {
  return run_ != nullptr && run_->handOver->RunWaits();
}

QString TBatchForm::LastRunText() const {
  return Label1->text();
}

std::optional<QString> TBatchForm::ChooseFolder(DialogPlace place) {
  RememberedFolders& folders = main_.Folders();
  const std::optional<QString> chosen =
      chooser_->Run(this, QString::fromLatin1(kChooserTitle),
                    FromPath(folders.StartFolder(place, ToPath(QDir::homePath()))));
  if (chosen) folders.Remember(place, ToPath(*chosen));
  return chosen;
}

void TBatchForm::SpeedButton2Click() {
  if (IsRunning()) return;
  if (const std::optional<QString> folder = ChooseFolder(DialogPlace::BatchSources)) {
    const std::vector<UnreadableFolder> unreadable = findall(ToPath(*folder), sources_);
    AddNewEntriesToListBox();
    ShowUnreadableFolders(unreadable);
  }
  ListBox1->SetHorizontalExtent(ListHorizontalExtent(ListBox1->fontMetrics(), sources_));
}

void TBatchForm::AddNewEntriesToListBox() {
  if (std::size_t(ListBox1->count()) == sources_.Size()) return;
  QStringList added;
  for (std::size_t i = std::size_t(ListBox1->count()); i < sources_.Size(); ++i)
    added << FromPath(sources_[i]);
  ListBox1->addItems(added);
  ListChanged();
}

void TBatchForm::ShowUnreadableFolders(const std::vector<UnreadableFolder>& unreadable) {
  if (unreadable.empty()) return;
  QStringList lines;
  for (const UnreadableFolder& folder : unreadable)
    lines << QString::fromStdString(UnreadableFolderText(folder));
  QString text = lines.front();
  if (lines.size() > 1) text += QStringLiteral(" (and %1 more)").arg(lines.size() - 1);
  Label1->setText(text);
  Label1->setToolTip(lines.join(QLatin1Char('\n')));
}

void TBatchForm::ListChanged() {
  // A changed list is converted from its first picture; what the label said was about the old one.
  continuation_.reset();
  SetBar(0, sources_.Size());
  Label1->clear();
  Label1->setToolTip({});
}

void TBatchForm::SetBar(std::size_t done, std::size_t total) {
  // A range of 0 to 0 would show a busy bar.
  ProgressBar1->setRange(0, int(std::max<std::size_t>(total, 1)));
  ProgressBar1->setValue(int(done));
  ProgressBar1->setFormat(total == 0 ? QStringLiteral("0 of 0") : QStringLiteral("%v of %m"));
}

void TBatchForm::Button1Click() {
  if (IsRunning()) return;
  if (const std::optional<QString> folder = ChooseFolder(DialogPlace::BatchOut))
    Edit1->setText(*folder);
}

void TBatchForm::ListBox1Click() {
  const int row = ListBox1->currentRow();
  if (row < 0 || std::size_t(row) >= sources_.Size() || row == lastOpened_) return;
  if (!ListBox1->item(row)->isSelected()) return;
  lastOpened_ = row;
  try {
    main_.OpenPicture(sources_[std::size_t(row)], FailedOpen::KeepsPictures);
  } catch (...) {
    ReportException(std::current_exception());
    // Back to the list after the box, so that the arrow keys go on through it.
    activateWindow();
    ListBox1->setFocus(Qt::OtherFocusReason);
  }
}

void TBatchForm::ListBox1KeyDown(int key) {
  if (key == Qt::Key_Delete) RemoveSelectedEntries();
}

void TBatchForm::Deletetheselection1Click() {
  RemoveSelectedEntries();
}

void TBatchForm::RemoveSelectedEntries() {
  if (IsRunning()) return;
  std::vector<std::size_t> rows;
  for (const QListWidgetItem* item : ListBox1->selectedItems())
    rows.push_back(std::size_t(ListBox1->row(item)));
  if (rows.empty()) return;
  std::sort(rows.rbegin(), rows.rend());
  {
    // Removing entries moves the current one: that is no click.
    const QSignalBlocker quiet(ListBox1);
    for (const std::size_t row : rows) delete ListBox1->takeItem(int(row));
  }
  sources_.RemoveAt(rows);
  lastOpened_ = -1;
  ListBox1->SetHorizontalExtent(ListHorizontalExtent(ListBox1->fontMetrics(), sources_));
  ListChanged();
}

void TBatchForm::BitBtn1Click() {
  if (IsRunning()) {
    run_->batch->Stop();
    Button3->setEnabled(false);
    Label1->setText(QStringLiteral("Stopping when the pictures in hand are done..."));
    return;
  }
  Label1->setToolTip({});
  if (sources_.Empty()) {
    Label1->setText(QStringLiteral("The list is empty."));
    return;
  }
  const std::string outFolder = ToPath(Edit1->text());
  if (!IsExistingFolder(outFolder)) {
    ShowMessage(this, QString::fromLatin1(kNoOutFolder));
    return;
  }
  StartRun(outFolder);
}

void TBatchForm::StartRun(const std::string& outFolder) {
  run_ = std::make_unique<Run>();
  run_->outFolder = outFolder;
  run_->first = FirstToConvert(outFolder);
  run_->count = sources_.Size() - run_->first;
  SetBar(0, run_->count);
  Label1->setText(run_->first == 0 ? QString()
                                   : QStringLiteral("Continuing with picture %1 of %2")
                                         .arg(run_->first + 1)
                                         .arg(sources_.Size()));

  run_->handOver = std::make_shared<BatchHandOver>(BatchSettingsOf(main_.CurrentConversion()));
  TBatchForm* const form = this;
  const std::shared_ptr<BatchHandOver> handOver = run_->handOver;
  // Each picture done is posted to this thread as a copy; the run waits until it is shown.
  const auto deliver = [form, handOver](const BatchPictureDone& done) {
    QMetaObject::invokeMethod(
        form,
        [form, handOver, done] {
          form->ShowPictureDone(done);
          handOver->Shown();
        },
        Qt::QueuedConnection);
  };
  run_->batch = std::make_shared<BatchRun>(
      sources_.Entries(), outFolder, HandOverCallbacks(handOver, deliver), BatchPictures::Keep);
  run_->batch->StartWith(run_->first);
  SetRunning(true);
  const std::shared_ptr<BatchRun> batch = run_->batch;
  run_->worker = std::make_unique<DoConv>(true, [form, batch] {
    const BatchResult result = batch->Run();
    QMetaObject::invokeMethod(
        form, [form, result] { form->RunEnded(result); }, Qt::QueuedConnection);
  });
  run_->worker->Resume();
}

std::size_t TBatchForm::FirstToConvert(const std::string& outFolder) const {
  if (!continuation_ || continuation_->outFolder != outFolder) return 0;
  return std::min(continuation_->next, sources_.Size());
}

void TBatchForm::ShowPictureDone(const BatchPictureDone& done) {
  if (run_ == nullptr) return;
  try {
    main_.ShowConversionResult(std::move(*done.photograph), std::move(*done.sketch), done.output);
    ProgressBar1->setValue(int(done.index + 1 - run_->first));
    // The next picture is drawn with what the main window's controls hold now.
    run_->handOver->SetSettings(BatchSettingsOf(main_.CurrentConversion()));
  } catch (...) {
    ReportException(std::current_exception());
  }
}

void TBatchForm::RunEnded(const BatchResult& result) {
  if (run_ == nullptr) return;
  run_->worker->WaitFor();
  const Run run = std::move(*run_);
  run_.reset();
  Label1->setToolTip({});
  if (result.outcome == BatchOutcome::Finished) {
    continuation_.reset();
    // The next run converts the whole list again.
    SetBar(0, sources_.Size());
    Label1->setText(QStringLiteral("%1 written.")
                        .arg(result.written == 1
                                 ? QStringLiteral("1 sketch")
                                 : QStringLiteral("%1 sketches").arg(result.written)));
  } else {
    // The next Convert All goes on with the first picture not converted, while the list and
    // the out folder stay as they are.
    continuation_ = Continuation{run.outFolder, run.first + result.written};
    if (result.outcome == BatchOutcome::Stopped) {
      Label1->setText(
          QStringLiteral("Stopped by you after %1 of %2.").arg(result.written).arg(run.count));
    } else {
      Label1->setText(FailureText(*result.failure));
      Label1->setToolTip(FromPath(result.failure->source));
    }
  }
  SetRunning(false);
  emit runEnded();
}

void TBatchForm::StopRunAndWait() {
  if (run_ == nullptr) return;
  run_->batch->Stop();
  run_->handOver->ReceiverGone();
  run_->worker->WaitFor();
}

void TBatchForm::SetRunning(bool running) {
  Button3->setText(QString::fromLatin1(running ? kStopCaption : kConvertCaption));
  Button3->setEnabled(true);
  Button2->setEnabled(!running);
  Button1->setEnabled(!running);
  Edit1->setReadOnly(running);
  Deletetheselection1->setEnabled(!running);
  main_.SetBatchRunning(running);
}

void TBatchForm::FormShow() {
  if (!FirstShow) return;
  PlaceWindowFrameOn(this, main_);
  FirstShow = false;
}

void TBatchForm::FormHide() {
  if (TOldForm* main = WholeMainWindow(parentWidget())) main->SetBatchBarShown(false);
}

void TBatchForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TBatchForm::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // The window manager's own hiding (the desktop minimised) is no close.
  if (!event->spontaneous()) FormHide();
}

bool TBatchForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    try {
      ListBox1KeyDown(key);
    } catch (...) {
      ReportException(std::current_exception());
    }
    if (key == Qt::Key_Delete) return true;
  }
  return QWidget::eventFilter(watched, event);
}

void ConnectBatchWindow(TOldForm& mainWindow, TBatchForm& batch) {
  batch.SetStyle(mainWindow.CurrentStyle());
  QObject::connect(&mainWindow, &TOldForm::batchBarToggled, &batch,
                   [&batch](bool shown) { batch.setVisible(shown); });
  QObject::connect(&mainWindow, &TOldForm::styleChanged, &batch, &TBatchForm::SetStyle);
  QObject::connect(&mainWindow, &TOldForm::closing, &batch, &TBatchForm::StopRunAndWait);
}

}  // namespace vellumine
