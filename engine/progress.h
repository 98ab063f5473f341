// The progress display the engine reports to while it runs.
#pragma once

#include <string_view>

namespace quillmark {

/// Implemented by the main window (status panel, progress bar, cursor); the engine calls
/// it between its stages.
class TBeautifyProgress {
 public:
  virtual ~TBeautifyProgress() = default;
  /// On: the busy cursor over the whole program; off: the normal cursor.
  virtual void SetBusy(bool on) = 0;
  /// Shows `text` as the status, repainted before the call returns.
  virtual void SetStatus(std::string_view text) = 0;
  virtual void SetBarVisible(bool visible) = 0;
  /// Advances the bar one step; past its end it starts over.
  virtual void StepBar() = 0;
  /// Lets every waiting window message be handled, then returns.
  virtual void Pump() = 0;
};

/// A progress display that shows nothing, for the command line and for tests.
class SilentProgress final : public TBeautifyProgress {
 public:
  void SetBusy(bool) override {}
  void SetStatus(std::string_view) override {}
  void SetBarVisible(bool) override {}
  void StepBar() override {}
  void Pump() override {}
};

}  // namespace quillmark
