#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <string>
#include <vector>

#include "platform/paint_program.h"

namespace vellumine::widget_test {

// A PATH of its own holding fake programs, while it lives.
class FakePath {
 public:
  FakePath() : saved_(qgetenv("PATH")) { qputenv("PATH", folder_.path().toLocal8Bit()); }
  ~FakePath() { qputenv("PATH", saved_); }

  // A program `name` on the fake PATH: a shell script with `body`; returns its path.
  QString AddProgram(const QString& name, const QString& body) {
    const QString path = QDir(folder_.path()).filePath(name);
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(("#!/bin/sh\n" + body + "\n").toLocal8Bit());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  }

 private:
  QTemporaryDir folder_;
  QByteArray saved_;
};

// What the fake program recorded, waiting up to ten seconds for it to run.
inline std::string WaitForRecord(const QString& path) {
  QDeadlineTimer deadline(10000);
  while (!QFile::exists(path) && !deadline.hasExpired()) QThread::msleep(20);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<nothing recorded>";
  return file.readAll().toStdString();
}

// Records the programs the program asks to start, instead of starting them, while it lives.
class RecordedStarts {
 public:
  struct Start {
    QString program;
    QStringList arguments;
    StartOutcome outcome;  // call it to play the started program's fate
  };

  RecordedStarts() {
    SetProgramStarter(
        [this](const QString& program, const QStringList& arguments, StartOutcome outcome) {
          if (!accept) return false;
          starts.push_back({program, arguments, std::move(outcome)});
          return true;
        });
  }
  ~RecordedStarts() { SetProgramStarter({}); }
  RecordedStarts(const RecordedStarts&) = delete;
  RecordedStarts& operator=(const RecordedStarts&) = delete;

  // The file names of the programs started, each followed by its arguments.
  std::vector<QStringList> Commands() const {
    std::vector<QStringList> commands;
    for (const Start& start : starts)
      commands.push_back(QStringList{QFileInfo(start.program).fileName()} + start.arguments);
    return commands;
  }

  bool accept = true;  // false: every start fails, as for a program that cannot be run
  std::vector<Start> starts;
};

}  // namespace vellumine::widget_test
