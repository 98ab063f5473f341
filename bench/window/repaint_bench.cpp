// Whether the window stays alive during "Paste, Beautify, Copy" and "Beautify" of a large page:
// the longest time the window goes without a repaint, and the whole command's time beside
// Qt's editor alone taking and showing the result. A ticker at the menu bar's end asks for a
// repaint every 20 ms; its paints are timed from the click until the result is shown. On a display
// (xvfb-run) the ticker shows the milliseconds, so that screen grabs show a frozen window as
// frames that do not change.
//
//   window_repaint_bench [MiB...]     (default 10 50; each the best of 2 runs, the worst gap)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include "app/mainform.h"
#include "app/startup.h"
#include "bench/corpus.h"
#include "commands/beautify_bytes.h"
#include "commands/encoding.h"
#include "engine/progress.h"
#include "engine/settings.h"
#include "engine/staged_driver.h"

namespace quillmark {

namespace {

constexpr int kRuns = 2;
constexpr int kTickMilliseconds = 20;

// Every pending event handled: repaints, the editor's layout of what it shows.
void Settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

// A label that shows the time and asks for a repaint every tick, and remembers when its
// paints came.
class Ticker : public QLabel {
 public:
  Ticker(QWidget* parent, const QLabel* status) : QLabel(parent), status_(status) {
    clock_.start();
    connect(&timer_, &QTimer::timeout, this,
            [this] { setText(QString::number(clock_.elapsed()) + " ms"); });
    timer_.start(kTickMilliseconds);
  }

  void Watch() {
    paints_.clear();
    watching_ = true;
  }
  // The longest stretch without a paint between `start` and `end`, in milliseconds, and the
  // status text when it ended.
  [[nodiscard]] std::pair<double, QString> LongestGap(qint64 start, qint64 end) {
    watching_ = false;
    paints_.insert(paints_.begin(), {start, QString()});
    paints_.push_back({end, status_->text()});
    qint64 longest = 0;
    QString ended_in;
    for (std::size_t i = 1; i < paints_.size(); ++i) {
      if (paints_[i].first - paints_[i - 1].first > longest) {
        longest = paints_[i].first - paints_[i - 1].first;
        ended_in = paints_[i].second;
      }
    }
    return {static_cast<double>(longest), ended_in};
  }
  [[nodiscard]] qint64 Now() const { return clock_.elapsed(); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (watching_) paints_.push_back({clock_.elapsed(), status_->text()});
    QLabel::paintEvent(event);
  }

 private:
  const QLabel* status_;
  QElapsedTimer clock_;
  QTimer timer_;
  std::vector<std::pair<qint64, QString>> paints_;  // when, and the status then
  bool watching_ = false;
};

struct Figures {
  double whole = 1e300;  // the best run
  double gap = 0;        // the worst run
  QString gap_ended_in;  // the status when that gap ended
};

// `command` run `kRuns` times after `prepare`, from the call until the result is shown.
Figures Measure(Ticker& ticker, const std::function<void()>& prepare,
                const std::function<void()>& command) {
  Figures figures;
  for (int run = 0; run < kRuns; ++run) {
    prepare();
    Settle();
    ticker.Watch();
    const qint64 start = ticker.Now();
    command();
    Settle();
    const qint64 end = ticker.Now();
    figures.whole = std::min(figures.whole, static_cast<double>(end - start));
    const auto [gap, ended_in] = ticker.LongestGap(start, end);
    if (gap > figures.gap) {
      figures.gap = gap;
      figures.gap_ended_in = ended_in;
    }
  }
  return figures;
}

// A page that stays its size when beautified: generated pages, beautified once.
std::string Page(int mib) {
  SilentProgress silent;
  WorkingText working = ToWorkingText(MakeAspCorpus(static_cast<std::size_t>(mib) << 20));
  BeautifyLines(working.lines, TBeautifySettings(), silent);
  return StampResult(working, std::nullopt);
}

void Row(const char* what, double ms) { std::printf("  %-52s %9.1f ms\n", what, ms); }

void GapRow(const char* what, const Figures& figures) {
  std::printf("  %-52s %9.1f ms   (ended at \"%s\")\n", what, figures.gap,
              qPrintable(figures.gap_ended_in));
}

}  // namespace

int Main(int argc, char** argv) {
  SetApplicationTitle();
  QApplication app(argc, argv);
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10, 50};

  TForm1 form;
  auto* ticker = new Ticker(form.menuBar(), form.findChild<QLabel*>("info"));
  ticker->setMinimumWidth(120);
  ticker->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  form.menuBar()->setCornerWidget(ticker);
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  auto* memo = form.findChild<QPlainTextEdit*>("Memo1");
  QClipboard* clipboard = QGuiApplication::clipboard();

  for (const int mib : sizes) {
    const std::string page = Page(mib);
    const QString page_text = QString::fromStdU16String(DecodeCp1252(page));
    std::printf("page: %.1f MiB, %lld lines (best of %d runs; the longest gap of any)\n",
                static_cast<double>(page.size()) / (1 << 20),
                static_cast<long long>(std::count(page.begin(), page.end(), '\n')), kRuns);

    const Figures paste = Measure(
        *ticker,
        [&] {
          form.Memo1Lines().Clear();
          clipboard->setText(page_text);
        },
        [&] { form.BitBtn1Click(); });
    const Figures beautify = Measure(
        *ticker, [&] { form.Memo1Lines().SetText(page); }, [&] { form.dobeautify(); });

    // Qt's editor alone: the result taken and shown once.
    const QString result = form.Memo1Lines().ShownText();
    QPlainTextEdit bare;
    bare.setFont(memo->font());
    bare.setLineWrapMode(QPlainTextEdit::NoWrap);
    bare.resize(memo->size());
    bare.show();
    if (!QTest::qWaitForWindowExposed(&bare)) return 1;
    const Figures alone = Measure(
        *ticker, [&] { bare.clear(); },
        [&] {
          bare.setPlainText(result);
          Settle();
        });

    Row("\"Paste, Beautify, Copy\": whole command", paste.whole);
    GapRow("\"Paste, Beautify, Copy\": longest time without a repaint", paste);
    Row("\"Beautify\": whole command", beautify.whole);
    GapRow("\"Beautify\": longest time without a repaint", beautify);
    Row("Qt's editor alone, the result set and shown", alone.whole);
    GapRow("Qt's editor alone: longest time without a repaint", alone);
    std::printf("  \"Paste, Beautify, Copy\" / editor alone %6.2f; longest gaps %s 500 ms\n",
                paste.whole / alone.whole,
                std::max(paste.gap, beautify.gap) <= 500 ? "within" : "OVER");
  }
  return 0;
}

}  // namespace quillmark

int main(int argc, char** argv) { return quillmark::Main(argc, argv); }
