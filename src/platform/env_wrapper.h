/*
 * Forwards each virtual Env call unchanged to one target Env, bound at construction and never
 * rebound, so a subclass replaces only the calls it overrides and inherits plain delegation for
 * the rest. The target is either borrowed, in which case the caller must keep it alive longer than
 * the wrapper, or owned through a unique_ptr and destroyed with the wrapper.
 */
#pragma once
// An Env that hands every call to another Env. A subclass overrides only the
// services it changes (as LevelDB's EnvWrapper): the automation variables,
// written once for every platform, and the power loss of the crash tests.

#include <cstdlib>
#include <memory>

#include "platform/env.h"

namespace platform {

class EnvWrapper : public Env {
 public:
  // Wraps an Env that the caller keeps alive.
  explicit EnvWrapper(Env& target) : target_(target) {}
  // Wraps an Env that it owns.
  explicit EnvWrapper(std::unique_ptr<Env> target) : owned_(std::move(target)), target_(*owned_) {}
  // Gives the wrapped Env itself, so a subclass can reach the target's behaviour directly and
  // bypass its own overrides.
  Env& target() { return target_; }

  char PathSeparator() const override { return target_.PathSeparator(); }
  std::string ResolvePath(std::string_view path) override { return target_.ResolvePath(path); }
  bool IsOrdinaryFile(std::string_view path) override { return target_.IsOrdinaryFile(path); }
  std::optional<FileStamp> Stat(std::string_view path) override { return target_.Stat(path); }
  std::optional<std::string> ReadWholeFile(std::string_view path) override {
    return target_.ReadWholeFile(path);
  }
  void ReplaceWholeFile(std::string_view path, std::string_view bytes) override {
    target_.ReplaceWholeFile(path, bytes);
  }
  void AppendToFile(std::string_view path, std::string_view bytes) override {
    target_.AppendToFile(path, bytes);
  }
  std::unique_ptr<File> OpenFile(std::string_view path, OpenMode mode) override {
    return target_.OpenFile(path, mode);
  }
  std::unique_ptr<File> CreateFile(std::string_view path) override {
    return target_.CreateFile(path);
  }
  void CopyFileReplacing(std::string_view source, std::string_view target) override {
    target_.CopyFileReplacing(source, target);
  }
  void RemoveFile(std::string_view path) override { target_.RemoveFile(path); }
  std::vector<std::string> ListFiles(std::string_view folder) override {
    return target_.ListFiles(folder);
  }
  std::optional<FileTimes> GetFileTimes(std::string_view path) override {
    return target_.GetFileTimes(path);
  }
  bool SetFileTimes(std::string_view path, const FileTimes& times) override {
    return target_.SetFileTimes(path, times);
  }
  std::string CommandLine() override { return target_.CommandLine(); }
  std::string ProgramFolder() override { return target_.ProgramFolder(); }
  std::string ExecutableName() override { return target_.ExecutableName(); }
  std::string ExecutableFileName() override { return target_.ExecutableFileName(); }
  std::optional<std::string> FirstEnvironmentEntry() override {
    return target_.FirstEnvironmentEntry();
  }
  std::optional<std::string> GetVariable(std::string_view name) override {
    return target_.GetVariable(name);
  }
  std::string ServicePackLogPath() override { return target_.ServicePackLogPath(); }
  void WriteStandardError(std::string_view text) override { target_.WriteStandardError(text); }
  bool StandardErrorIsTerminal() override { return target_.StandardErrorIsTerminal(); }
  // Abort runs only if the target returns, which keeps the noreturn promise; a target that throws,
  // as MemoryEnv::ExitProcess does with ProcessExit, sends its exception straight through before
  // abort is reached.
  [[noreturn]] void ExitProcess(int status) override {
    target_.ExitProcess(status);
    std::abort();  // not reached: the target ends the process
  }
  int MessageBox(std::string_view text, std::string_view title, int flags) override {
    return target_.MessageBox(text, title, flags);
  }
  bool PollCloseRequest() override { return target_.PollCloseRequest(); }
  std::chrono::system_clock::time_point Now() override { return target_.Now(); }

 private:
  // Declared before target_ so it is initialized first, because the owning constructor binds
  // target_ to *owned_; with the order swapped that would read a null pointer. Stays null when the
  // borrowing constructor is used.
  std::unique_ptr<Env> owned_;
  // Refers to the owned Env or the borrowed one, and every override forwards through it.
  Env& target_;
};

}  // namespace platform
