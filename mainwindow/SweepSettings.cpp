/*
 * Turns two environment variables into a thread count and a kernel. A refused value falls back to
 * the default, and NotTold keeps its warning from being repeated. Each function holds its own last
 * told value, so one warning does not silence the other.
 */
#include "mainwindow/SweepSettings.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstdio>
#include <string>

#include "platform/core/OneLine.h"
#include "renderer/KernelChoice.h"
#include "renderer/SweepThreads.h"

namespace quendrel {

namespace {

// Whether the value has not been told yet: the one told last is not told again.
bool NotTold(const std::string& value, std::string& told) {
  if (value == told)
    return false;
  told = value;
  return true;
}

}  // namespace

int SweepThreads() {
  if (qEnvironmentVariableIsEmpty("QUENDREL_THREADS"))
    return DefaultSweepThreads();
  const std::string text = qgetenv("QUENDREL_THREADS").toStdString();
  if (const auto threads = ParseSweepThreads(text))
    return *threads;
  // Starts empty, which a refused value cannot be here, so the first refusal is told.
  static std::string told;
  if (NotTold(text, told))
    qWarning("QUENDREL_THREADS='%s' is not a number of threads from 1 to %d; %d are used",
             OneLine(text).c_str(), MostSweepThreads, DefaultSweepThreads());
  return DefaultSweepThreads();
}

TEscapeKernel SweepKernel() {
  const QByteArray setting = qgetenv(KernelSetting);
  try {
    return ChosenKernel(setting.constData());
  } catch (const TKernelRefused& refusal) {
    static std::string told;
    if (NotTold(setting.toStdString(), told))
      std::fprintf(stderr, "%s; %s is used\n", refusal.what(), KernelName(FastestKernel()));
    return FastestKernel();
  }
}

}  // namespace quendrel
