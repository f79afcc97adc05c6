#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

namespace vellumine {

// The programs tried, in order, to edit and print a saved sketch; the last opens the file in
// whatever the desktop associates with it.
inline const QStringList kPaintPrograms = {"kolourpaint", "pinta", "gimp", "xdg-open"};

// How long after its start a program's failure still counts as "it could not be started" (a
// desktop opener that finds no application for the file ends at once with an error).
inline constexpr std::chrono::milliseconds kQuickFailure{5000};

// Called once, on the user-interface thread: true when the program ended with a failure within
// the watched time, false when it ended well or was still running at its end.
using StartOutcome = std::function<void(bool failed)>;

// Starts `program` (a path) with `arguments`, without waiting for it; false when it cannot be
// started at all. The program runs in a process of its own that is not this program's child,
// so it goes on when this program ends. A small watcher process waits up to `watchFor` for it
// and reports the outcome.
bool StartWatchedProgram(const QString& program, const QStringList& arguments, StartOutcome outcome,
                         std::chrono::milliseconds watchFor = kQuickFailure);

// Starts programs for the program: StartWatchedProgram's shape. Tests install their own.
using ProgramStarter =
    std::function<bool(const QString& program, const QStringList& arguments, StartOutcome outcome)>;
// Installs `starter`; an empty one restores StartWatchedProgram.
void SetProgramStarter(ProgramStarter starter);

// Starts the first of kPaintPrograms found on PATH with `file` as its only argument. False when
// none could be started; `failedSoon` runs later if the started one fails within kQuickFailure.
bool StartPaintProgram(const QString& file, const std::function<void()>& failedSoon);

}  // namespace vellumine
