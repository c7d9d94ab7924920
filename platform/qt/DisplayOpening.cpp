#include "platform/qt/DisplayOpening.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace quendrel {

namespace {

// A message as Qt gave it, with copies of the names its context points to.
struct THeldMessage {
  QtMsgType type;
  QByteArray file;
  int line;
  QByteArray function;
  QByteArray category;
  QString text;
};

// What the one TDisplayOpening of the process holds; Qt's handler is a plain function.
struct THolding {
  std::string failureLine;
  QtMessageHandler passedOnTo = nullptr;
  bool active = false;
  std::mutex mutex;  // the plugin's own threads may report as well
  std::vector<THeldMessage> messages;
};

THolding& Holding() {
  static THolding holding;
  return holding;
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  THolding& holding = Holding();
  if (type == QtFatalMsg) {
    // Qt aborts as soon as this returns; exiting here also leaves out the destructors of an
    // application object half made.
    std::fputs(holding.failureLine.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
  }
  const std::lock_guard lock(holding.mutex);
  holding.messages.push_back(
      {type, context.file, context.line, context.function, context.category, text});
}

const char* NameOrNull(const QByteArray& name) {
  return name.isNull() ? nullptr : name.constData();
}

}  // namespace

TDisplayOpening::TDisplayOpening(std::string failureLine) {
  THolding& holding = Holding();
  holding.failureLine = std::move(failureLine);
  holding.active = true;
  holding.passedOnTo = qInstallMessageHandler(Hold);
}

TDisplayOpening::~TDisplayOpening() {
  Opened();
}

void TDisplayOpening::Opened() {
  THolding& holding = Holding();
  if (!std::exchange(holding.active, false))
    return;
  qInstallMessageHandler(holding.passedOnTo);
  std::vector<THeldMessage> messages;
  {
    const std::lock_guard lock(holding.mutex);
    messages.swap(holding.messages);
  }
  for (const THeldMessage& message : messages)
    holding.passedOnTo(
        message.type,
        QMessageLogContext(NameOrNull(message.file), message.line, NameOrNull(message.function),
                           NameOrNull(message.category)),
        message.text);
}

}  // namespace quendrel
