#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace vellumine {

// Puts a folder chooser in front of the user. The program uses FolderDialogRunner; tests script
// their own answers.
class FolderChooser {
 public:
  virtual ~FolderChooser() = default;
  // Shows a modal chooser titled `title`, opening at `start`; the chosen folder's path as the
  // system gives it ("/" for the root, no trailing "/" otherwise), nullopt when cancelled.
  virtual std::optional<QString> Run(QWidget* parent, const QString& title,
                                     const QString& start) = 0;
};

// Qt's own folder dialog (not the desktop's): folders only, any folder can be chosen.
class FolderDialogRunner : public FolderChooser {
 public:
  std::optional<QString> Run(QWidget* parent, const QString& title, const QString& start) override;
};

}  // namespace vellumine
