// "Paste, Beautify, Copy" of a 10 MiB page in the real window, on the offscreen platform or
// a real display: the whole command, each step of it alone, quillmark-cli on the same bytes,
// and Qt's editor alone taking and showing the text twice, the least any paste and result
// could cost. Prints the figures in milliseconds and the ratios beside their goals.
//
//   window_paste_bench [MiB] [runs]     (default 10 MiB, best of 3 runs)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/editor_lines.h"
#include "app/mainform.h"
#include "app/startup.h"
#include "bench/corpus.h"
#include "commands/banner.h"
#include "commands/beautify_bytes.h"
#include "commands/encoding.h"
#include "engine/progress.h"
#include "engine/settings.h"
#include "engine/staged_driver.h"

namespace quillmark {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds of the fastest of `runs` runs of `work`; `prepare` runs untimed before each.
double BestOf(int runs, const std::function<void()>& prepare, const std::function<void()>& work) {
  double best = 1e300;
  for (int run = 0; run < runs; ++run) {
    prepare();
    const Clock::time_point start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

// Every pending event handled: repaints, the editor's layout of what it shows.
void Settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

void Row(const char* what, double ms) { std::printf("  %-44s %9.1f ms\n", what, ms); }

std::string AfterBanner(const std::string& result) {
  const std::size_t end = result.find("\r\n");
  return end == std::string::npos ? std::string() : result.substr(end + 2);
}

}  // namespace

int Main(int argc, char** argv) {
  SetApplicationTitle();
  QApplication app(argc, argv);
  const int mib = argc > 1 ? std::atoi(argv[1]) : 10;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;

  // A page that stays its size when beautified: generated pages, beautified once.
  SilentProgress silent;
  const TBeautifySettings settings;
  const std::string page = AfterBanner(BeautifyStaged(
      MakeAspCorpus(static_cast<std::size_t>(mib) << 20), settings, silent, std::nullopt));
  const QString page_text = QString::fromStdU16String(DecodeCp1252(page));
  std::printf("page: %.1f MiB, %lld lines\n", static_cast<double>(page.size()) / (1 << 20),
              static_cast<long long>(std::count(page.begin(), page.end(), '\n')));

  QTemporaryDir dir;
  const QString page_file = dir.filePath("page.asp");
  {
    QFile file(page_file);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(page.data(), static_cast<qint64>(page.size()));
  }

  // quillmark-cli on the same bytes, its output read whole.
  QByteArray cli_result;
  const double cli = BestOf(
      runs, [] {},
      [&] {
        QProcess cli_process;
        cli_process.start(QStringLiteral(QUILLMARK_CLI), {page_file});
        cli_process.waitForFinished(-1);
        cli_result = cli_process.readAllStandardOutput();
      });

  TForm1 form;
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  auto* memo = form.findChild<QPlainTextEdit*>("Memo1");
  QClipboard* clipboard = QGuiApplication::clipboard();

  // The whole command, from the click to the result shown.
  const double whole = BestOf(
      runs,
      [&] {
        form.Memo1Lines().Clear();
        clipboard->setText(page_text);
        Settle();
      },
      [&] {
        form.BitBtn1Click();
        Settle();
      });
  const std::string window_result = form.Memo1Lines().Text();
  const bool copied_as_shown = clipboard->text() == form.Memo1Lines().ShownText();

  // Each step alone, as the command takes it.
  std::printf("steps of \"Paste, Beautify, Copy\" (best of %d):\n", runs);
  QString read;
  Row("clipboard read", BestOf(
                            runs, [&] { clipboard->setText(page_text); },
                            [&] { read = clipboard->mimeData()->text(); }));
  EncodedText bytes;
  Row("clipboard text as the editor's bytes (encode)",
      BestOf(
          runs, [] {}, [&] { bytes = EditorLines::PastedText(read); }));
  std::optional<WorkingText> working;
  Row("bytes into lines", BestOf(
                              runs, [] {}, [&] { working.emplace(ToWorkingText(bytes.bytes)); }));
  Row("engine", BestOf(
                    runs, [&] { working.emplace(ToWorkingText(bytes.bytes)); },
                    [&] { BeautifyLines(working->lines, settings, silent); }));
  std::string result;
  Row("lines and banner into bytes", BestOf(
                                         runs,
                                         [&] {
                                           working.emplace(ToWorkingText(bytes.bytes));
                                           BeautifyLines(working->lines, settings, silent);
                                         },
                                         [&] { result = StampResult(*working, LocalTimeNow()); }));
  Row("result decoded",
      BestOf(
          runs, [] {},
          [&] { read = QString::fromStdU16String(Decode(result, bytes.encoding).text); }));
  Row("result into the hidden editor (setPlainText)",
      BestOf(
          runs, [&] { memo->hide(); }, [&] { memo->setPlainText(read); }));
  Row("editor shown: layout and paint", BestOf(
                                            runs,
                                            [&] {
                                              memo->hide();
                                              memo->setPlainText(read);
                                            },
                                            [&] {
                                              memo->show();
                                              Settle();
                                            }));
  Row("clipboard write", BestOf(
                             runs, [] {},
                             [&] {
                               auto data = std::make_unique<QMimeData>();
                               data->setText(read);
                               clipboard->setMimeData(data.release());
                             }));
  Row("for comparison: a paste into the editor",
      BestOf(
          runs, [&] { form.Memo1Lines().Clear(); }, [&] { form.Memo1Lines().Paste(read); }));
  Row("for comparison: the editor's text as bytes",
      BestOf(
          runs, [] {}, [&] { result = form.Memo1Lines().Text(); }));

  // The floor: Qt's editor taking the text and showing it, twice, as paste and result.
  QPlainTextEdit bare;
  bare.setFont(memo->font());
  bare.setLineWrapMode(QPlainTextEdit::NoWrap);
  bare.resize(memo->size());
  bare.show();
  if (!QTest::qWaitForWindowExposed(&bare)) return 1;
  const double floor = BestOf(
      runs,
      [&] {
        bare.clear();
        Settle();
      },
      [&] {
        for (int i = 0; i < 2; ++i) {
          bare.setPlainText(page_text);
          Settle();
        }
      });

  std::printf("figures (best of %d):\n", runs);
  Row("\"Paste, Beautify, Copy\", click to result shown", whole);
  Row("quillmark-cli on the same bytes", cli);
  Row("Qt's editor alone, text set and shown twice", floor);
  std::printf("ratios:\n");
  std::printf("  command / quillmark-cli   %6.2f   (goal: at most 8)\n", whole / cli);
  std::printf("  command / editor alone    %6.2f   (goal: at most 2)\n", whole / floor);
  const bool same =
      AfterBanner(window_result) == AfterBanner(cli_result.toStdString()) && copied_as_shown;
  std::printf("result below the banner identical to quillmark-cli's, clipboard as the editor: %s\n",
              same ? "yes" : "NO");
  if (!same && qEnvironmentVariableIsSet("QUILLMARK_BENCH_DUMP")) {
    QFile window_file(qEnvironmentVariable("QUILLMARK_BENCH_DUMP") + ".window");
    QFile cli_file(qEnvironmentVariable("QUILLMARK_BENCH_DUMP") + ".cli");
    if (window_file.open(QIODevice::WriteOnly) && cli_file.open(QIODevice::WriteOnly)) {
      window_file.write(window_result.data(), static_cast<qint64>(window_result.size()));
      cli_file.write(cli_result);
    }
  }
  return same ? 0 : 1;
}

}  // namespace quillmark

int main(int argc, char** argv) { return quillmark::Main(argc, argv); }
