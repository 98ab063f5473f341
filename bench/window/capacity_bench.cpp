// Beautify in the real window of a page that fits the editor but whose result with two tabs
// a level is far larger (a 10 MB page of deep blocks, a result of about 500 MB): the run
// must stop with "Text exceeds memo capacity" at a few times the page's size in memory.
// Prints the outcome, the process's peak memory with the page in the editor, and after the
// command, in MiB.
//
//   window_capacity_bench [MB]     (default 10; QT_QPA_PLATFORM=offscreen or a display)
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QAction>
#include <QApplication>

#include "app/error_display.h"
#include "app/mainform.h"

namespace {

// Levels of each block: every line of its first half opens one, the second half closes them.
constexpr int kDepth = 490;

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::string DeepPage(std::size_t bytes) {
  std::string block;
  for (int i = 0; i < kDepth; ++i) block += "If a Then\r\n";
  for (int i = 0; i < kDepth; ++i) block += "End If\r\n";
  std::string page;
  while (page.size() < bytes) page += block;
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10;
  QString outcome = "the result went into the editor";
  const quillmark::ScopedErrorSink sink([&](const QString& message) { outcome = message; });
  quillmark::TForm1 form;
  form.show();
  form.findChild<QAction*>("tab2")->trigger();
  {
    const std::string page = DeepPage(megabytes * 1000 * 1000);
    form.Memo1Lines().SetText(page);
    std::printf("page: %zu bytes\n", page.size());
  }
  const double held = PeakMiB();
  form.findChild<QAction*>("Beautify1")->trigger();
  std::printf("outcome: %s\n", qPrintable(outcome));
  std::printf("peak with the page in the editor: %.0f MiB\n", held);
  std::printf("peak after Beautify: %.0f MiB\n", PeakMiB());
  return 0;
}
