#include "batch/frmBatch.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "app/frmOld.h"
#include "batch/do_conv.h"
#include "platform/application.h"
#include "platform/folder_dialog.h"
#include "platform/message_box.h"
#include "platform/window_placement.h"

namespace vellumine {
namespace {

constexpr char kConvertCaption[] = "&Convert All";
constexpr char kStopCaption[] = "&Stop";
// The list's font where it is installed (by either of its names), else the default.
constexpr const char* kListFonts[] = {"SimSun", "\xe5\xae\x8b\xe4\xbd\x93"};

template <typename T>
T* Named(T* control, const char* name) {
  control->setObjectName(QString::fromLatin1(name));
  return control;
}

QString FromPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string ToPath(const QString& name) {
  return QFile::encodeName(name).toStdString();
}

class FixedHeightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), SourceListBox::kEntryHeight};
  }
};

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
  look.layout = choices.layout;
  if (!choices.texture.Empty())
    look.texturePicture = std::make_shared<const Raster24>(std::move(choices.texture));
  return look;
}

QString FailureText(const BatchFailure& failure) {
  QString text =
      QStringLiteral("Stopped at %1: ").arg(QFileInfo(FromPath(failure.source)).fileName());
  if (failure.file != failure.source) text += FromPath(failure.file) + QStringLiteral(": ");
  return text + QString::fromStdString(failure.reason);
}

SourceListBox::SourceListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setUniformItemSizes(true);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setItemDelegate(new FixedHeightDelegate(this));
  const QStringList installed = QFontDatabase::families();
  for (const char* family : kListFonts) {
    if (installed.contains(QString::fromUtf8(family))) {
      setFont(QFont(QString::fromUtf8(family)));
      break;
    }
  }
}

void SourceListBox::SetHorizontalExtent(int extent) {
  extent_ = extent;
  updateGeometries();
}

void SourceListBox::updateGeometries() {
  // The extent alone decides the scroll bar: left to the base class, which measures the entries
  // itself, the two disagreed (an extent kept after deletions, a narrow first entry) and hid and
  // showed the bar in turn without end. A shown bar only narrows the viewport's height, so this
  // settles.
  const Qt::ScrollBarPolicy policy =
      extent_ > viewport()->width() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  if (horizontalScrollBarPolicy() != policy) setHorizontalScrollBarPolicy(policy);
  QListWidget::updateGeometries();
  QScrollBar* bar = horizontalScrollBar();
  bar->setPageStep(viewport()->width());
  bar->setRange(0, std::max(0, extent_ - viewport()->width()));
}

// One run: the core's run, the worker, and what the two threads share.
struct TBatchForm::Run {
  Run(TBatchForm* form, std::vector<std::string> sources, std::string outFolder)
      : batch(std::move(sources), std::move(outFolder), Callbacks(form), BatchPictures::Keep) {}

  BatchCallbacks Callbacks(TBatchForm* form) {
    BatchCallbacks callbacks;
    callbacks.settingsFor = [this](std::size_t) {
      const std::lock_guard lock(mutex);
      return settings;
    };
    callbacks.pictureDone = [this, form](const BatchPictureDone& done) {
      {
        const std::lock_guard lock(mutex);
        ++unshown;
      }
      QMetaObject::invokeMethod(
          form, [form, done] { form->ShowPictureDone(done); }, Qt::QueuedConnection);
      // Each result holds two full-size rasters: the run starts no further picture until this
      // one is on the screen, so besides it only the pictures being drawn are in memory.
      std::unique_lock lock(mutex);
      shown.wait(lock, [this] { return unshown == 0 || windowGoing; });
    };
    return callbacks;
  }

  BatchRun batch;
  std::mutex mutex;
  std::condition_variable shown;
  BatchPictureSettings settings;   // guarded by mutex
  int unshown = 0;                 // guarded by mutex: results handed over, not shown yet
  bool windowGoing = false;        // guarded by mutex: nobody will show the results any more
  BatchResult result;              // written by the worker, read after WaitFor
  std::unique_ptr<DoConv> worker;  // last: joined before the rest goes
};

TBatchForm::TBatchForm(TOldForm& mainWindow, FolderChooser* chooser)
    : QWidget(&mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                               Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      main_(mainWindow),
      chooser_(chooser),
      suiThemeManager1(this, UiStyle::MacOS) {
  setObjectName(QStringLiteral("BatchForm"));
  setWindowTitle(QString::fromLatin1(kCaption));
  setFixedSize(kClientWidth, kClientHeight);
  CreateControls();
}

TBatchForm::~TBatchForm() {
  if (run_ == nullptr) return;
  StopRunAndWait();
  if (TOldForm* main = WholeMainWindow(parentWidget())) main->Document().SetBusy(false);
}

void TBatchForm::CreateControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(4);
  Button2 = Named(new QPushButton(QStringLiteral("&Add source directory"), this), "Button2");
  ListBox1 = Named(new SourceListBox(this), "ListBox1");
  Button1 = Named(new QPushButton(QStringLiteral("&Select Out directory"), this), "Button1");
  Edit1 = Named(new QLineEdit(this), "Edit1");
  Button3 = Named(new QPushButton(QString::fromLatin1(kConvertCaption), this), "Button3");
  ProgressBar1 = Named(new QProgressBar(this), "ProgressBar1");
  ProgressBar1->setOrientation(Qt::Horizontal);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(true);
  ProgressBar1->setFormat(QStringLiteral("%v of %m"));
  ProgressBar1->setAlignment(Qt::AlignCenter);
  Label1 = Named(new QLabel(this), "Label1");
  Label1->setWordWrap(true);
  QFont small = Label1->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  Label1->setFont(small);
  // The captions fill the narrow window: the styles' side padding would clip the bold ones.
  for (QPushButton* button : {Button2, Button1, Button3})
    button->setStyleSheet(QStringLiteral("QPushButton { padding-left: 1px; padding-right: 1px; }"));
  for (QWidget* control : std::initializer_list<QWidget*>{Button2, ListBox1, Button1, Edit1,
                                                          Button3, ProgressBar1, Label1})
    layout->addWidget(control, control == ListBox1 ? 1 : 0);

  PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
  Deletetheselection1 =
      Named(PopupMenu1->addAction(QStringLiteral("&Delete the selection")), "Deletetheselection1");
  ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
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
    findall(ToPath(*folder), sources_);
    AddNewEntriesToListBox();
  }
  ListBox1->SetHorizontalExtent(ListHorizontalExtent(ListBox1->fontMetrics(), sources_));
}

void TBatchForm::AddNewEntriesToListBox() {
  QStringList added;
  for (std::size_t i = std::size_t(ListBox1->count()); i < sources_.Size(); ++i)
    added << FromPath(sources_[i]);
  ListBox1->addItems(added);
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
  main_.OpenPicture(sources_[std::size_t(row)]);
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
}

void TBatchForm::BitBtn1Click() {
  if (IsRunning()) {
    run_->batch.Stop();
    Button3->setEnabled(false);
    Label1->setText(QStringLiteral("Stopping when the pictures in hand are done..."));
    return;
  }
  const std::string outFolder = ToPath(Edit1->text());
  if (!IsExistingFolder(outFolder)) {
    ShowMessage(this, QString::fromLatin1(kNoOutFolder));
    return;
  }
  // The maximum is the list's size; the position goes on from where the last run left it.
  const int count = int(sources_.Size());
  const int position = std::clamp(ProgressBar1->value(), 0, count);
  ProgressBar1->setMaximum(count);
  ProgressBar1->setValue(position);

  run_ = std::make_unique<Run>(this, sources_.Entries(), outFolder);
  RefreshSettings();
  Label1->clear();
  SetRunning(true);
  run_->worker = std::make_unique<DoConv>(true, &TBatchForm::ConvertAll, this);
  run_->worker->Resume();
}

void TBatchForm::ConvertAll(void* context) {
  auto* form = static_cast<TBatchForm*>(context);
  Run& run = *form->run_;
  run.result = run.batch.Run();
  QMetaObject::invokeMethod(
      form, [form] { form->RunEnded(); }, Qt::QueuedConnection);
}

void TBatchForm::RefreshSettings() {
  BatchPictureSettings look = BatchSettingsOf(main_.CurrentConversion());
  const std::lock_guard lock(run_->mutex);
  run_->settings = std::move(look);
}

void TBatchForm::ShowPictureDone(const BatchPictureDone& done) {
  if (run_ == nullptr) return;
  try {
    main_.ShowConversionResult(std::move(*done.photograph), std::move(*done.sketch), done.output);
    ProgressBar1->setValue(std::min(ProgressBar1->value() + 1, ProgressBar1->maximum()));
    // The next picture is drawn with what the main window's controls hold now.
    RefreshSettings();
  } catch (...) {
    ReportException(std::current_exception());
  }
  {
    const std::lock_guard lock(run_->mutex);
    --run_->unshown;
  }
  run_->shown.notify_all();
}

void TBatchForm::RunEnded() {
  if (run_ == nullptr) return;
  run_->worker->WaitFor();
  const BatchResult result = std::move(run_->result);
  run_.reset();
  switch (result.outcome) {
    case BatchOutcome::Finished:
      ProgressBar1->setValue(0);
      Label1->setText(QStringLiteral("%1 written.")
                          .arg(result.written == 1
                                   ? QStringLiteral("1 sketch")
                                   : QStringLiteral("%1 sketches").arg(result.written)));
      Label1->setToolTip({});
      break;
    case BatchOutcome::Stopped:
      Label1->setText(QStringLiteral("Stopped by you after %1.").arg(result.written));
      Label1->setToolTip({});
      break;
    case BatchOutcome::Failed:
      Label1->setText(FailureText(*result.failure));
      Label1->setToolTip(FromPath(result.failure->source));
      break;
  }
  SetRunning(false);
  emit runEnded();
}

void TBatchForm::StopRunAndWait() {
  if (run_ == nullptr) return;
  run_->batch.Stop();
  {
    const std::lock_guard lock(run_->mutex);
    run_->windowGoing = true;
  }
  run_->shown.notify_all();
  run_->worker->WaitFor();
}

void TBatchForm::SetRunning(bool running) {
  Button3->setText(QString::fromLatin1(running ? kStopCaption : kConvertCaption));
  Button3->setEnabled(true);
  Button2->setEnabled(!running);
  Button1->setEnabled(!running);
  Edit1->setReadOnly(running);
  Deletetheselection1->setEnabled(!running);
  main_.Document().SetBusy(running);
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
