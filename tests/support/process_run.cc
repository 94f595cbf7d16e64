/*
 * Blocking helpers on top of ChildProcess: RunProcess starts a child and waits for it,
 * RunProcessForOutput sends standard output to a file and reads it back; ExecutablePath and
 * SplitAtBlanks build paths and argument lists.
 */
#include "support/process_run.h"

#include <fstream>
#include <iterator>

namespace testsupport {

int RunProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const ProcessOptions& options) {
  std::optional<ChildProcess> child = ChildProcess::Start(program, arguments, options);
  // A failed start gives -1, the same status as a child that did not end by exiting.
  return child ? child->Wait() : -1;
}

ProcessOutput RunProcessForOutput(const std::filesystem::path& program,
                                  const std::vector<std::string>& arguments,
                                  const std::filesystem::path& output_file) {
  ProcessOptions options;
  options.output_file = output_file;
  ProcessOutput run;
  run.status = RunProcess(program, arguments, options);
  std::ifstream in(output_file, std::ios::binary);
  // If the output file was never created, the stream fails and the output stays empty.
  run.output.assign(std::istreambuf_iterator<char>(in), {});
  return run;
}

std::filesystem::path ExecutablePath(const std::filesystem::path& folder, std::string_view name) {
#ifdef _WIN32
  return folder / (std::string(name) + ".exe");
#else
  return folder / std::string(name);
#endif
}

std::vector<std::string> SplitAtBlanks(std::string_view text) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t begin = text.find_first_not_of(" \t", pos);
    if (begin == std::string_view::npos) break;
    // No blank after the word gives npos, which min turns into the text's end. "/A  /B" splits
    // into "/A" and "/B"; a text of blanks only gives no word.
    const std::size_t end = std::min(text.find_first_of(" \t", begin), text.size());
    words.emplace_back(text.substr(begin, end - begin));
    pos = end;
  }
  return words;
}

}  // namespace testsupport
